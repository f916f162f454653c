/*
 * Keeps one handler pointer for all threads in an atomic, swapped by the setter and loaded by each
 * report, so no lock is held while a handler runs.
 */
#include "holder/messages.h"
#include "holder/detail/messages.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace meshpanel {

namespace {
std::atomic<message_handler> installed_handler{&print_message_line};
}

void print_message_line(const char* text) { std::puts(text); }

message_handler set_message_handler(message_handler handler) {
    // A single atomic step, so two threads setting at once cannot both get the same predecessor
    // back.
    return installed_handler.exchange(handler);
}

message_handler current_message_handler() { return installed_handler.load(); }

void report_message(const char* text) {
    if (const message_handler handler = installed_handler.load()) handler(text);
}

void report_messagef(const char* format, ...) {
    // Loaded once: a concurrent change to null cannot slip between the test and the call.
    const message_handler handler = installed_handler.load();
    if (!handler) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    handler(text);
}

}  // namespace meshpanel
