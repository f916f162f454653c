/*
 * Keeps one current sink pointer per thread and routes indexed triangle lists by it. A scoped
 * object swaps the pointer in and puts the earlier one back, so nested scopes unwind to the outer
 * sink. The free draw_indexed_triangles tries the thread's sink first and falls back to OpenGL,
 * while the member of that name unrolls a list into plain draw_arrays calls.
 */
#include "holder/vertex_sink.h"

#include "holder/vertex_array_holder.h"

namespace meshpanel {

namespace {
thread_local vertex_sink* installed_sink = nullptr;
}

// Only the sink's address is kept, so the sink must outlive this object.
scoped_vertex_sink::scoped_vertex_sink(vertex_sink& sink) : previous_(installed_sink) {
    installed_sink = &sink;
}

scoped_vertex_sink::~scoped_vertex_sink() { installed_sink = previous_; }

vertex_sink* current_vertex_sink() { return installed_sink; }

// Expanded through a small buffer of whole triangles, so a sink that knows only vertex
// arrays sees what OpenGL would draw from the indexed list.
void vertex_sink::draw_indexed_triangles(const float* xy, const float* rgba, int count,
                                         const std::uint32_t* indices, int index_count) {
    if (!xy || !rgba || !indices || count <= 0) return;
    // A multiple of three, so the buffer fills exactly at a triangle's end and the n == most test
    // cannot be stepped over.
    constexpr int most = 85 * 3;
    float pxy[2 * most], prgba[4 * most];
    int n = 0;
    const std::uint32_t limit = static_cast<std::uint32_t>(count);
    // One or two leftover indices are dropped: with 8, t takes 0 and 3, and indices 6 and 7 go
    // unread.
    for (int t = 0; t + 2 < index_count; t += 3) {
        if (indices[t] >= limit || indices[t + 1] >= limit || indices[t + 2] >= limit) continue;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t v = indices[t + k];
            pxy[2 * n] = xy[2 * v];
            pxy[2 * n + 1] = xy[2 * v + 1];
            for (int c = 0; c < 4; ++c) prgba[4 * n + c] = rgba[4 * v + c];
            ++n;
        }
        if (n == most) {
            draw_arrays(draw_triangles, pxy, prgba, n);
            n = 0;
        }
    }
    if (n > 0) draw_arrays(draw_triangles, pxy, prgba, n);
}

void draw_indexed_triangles(const float* xy, const float* rgba, int count, const std::uint32_t* indices,
                            int index_count) {
    if (count <= 0 || index_count < 3) return;
    if (vertex_sink* sink = current_vertex_sink()) {
        sink->draw_indexed_triangles(xy, rgba, count, indices, index_count);
        return;
    }
    draw_indexed_with_gl(xy, rgba, count, indices, index_count);
}

}  // namespace meshpanel
