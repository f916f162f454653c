/*
 * Keeps one sink pointer per thread; nested scopes each save the pointer they replace and restore
 * it on destruction.
 */
#include "holder/vertex_sink.h"

namespace meshpanel {

namespace {
thread_local vertex_sink* installed_sink = nullptr;
}

scoped_vertex_sink::scoped_vertex_sink(vertex_sink& sink) : previous_(installed_sink) {
    installed_sink = &sink;
}

scoped_vertex_sink::~scoped_vertex_sink() { installed_sink = previous_; }

vertex_sink* current_vertex_sink() { return installed_sink; }

}  // namespace meshpanel
