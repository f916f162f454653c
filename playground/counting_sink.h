// A vertex sink that draws what it is handed, exactly as a holder without a sink does, and
// counts it: the playground shows how many vertices and draw calls a line costs.
#pragma once

#include "holder/vertex_array_holder.h"
#include "holder/vertex_sink.h"

namespace meshpanel {

struct counting_gl_sink : vertex_sink {
    int vertices = 0;
    int draws = 0;

    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        draw_arrays_with_gl(mode, xy, rgba, count);
        vertices += count;
        ++draws;
    }
    // The compact geometry's lists, drawn as they come.
    void draw_indexed_triangles(const float* xy, const float* rgba, int count, const std::uint32_t* indices,
                                int index_count) override {
        draw_indexed_with_gl(xy, rgba, count, indices, index_count);
        vertices += count;
        ++draws;
    }
};

}  // namespace meshpanel
