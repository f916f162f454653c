// A vertex sink that draws what it is handed, exactly as a holder without a sink does, and
// counts it: the playground shows how many vertices and draw calls a line costs.
#pragma once

#include <FL/gl.h>

#include "holder/vertex_sink.h"

namespace meshpanel {

struct counting_gl_sink : vertex_sink {
    int vertices = 0;
    int draws = 0;

    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        glVertexPointer(2, GL_FLOAT, 0, xy);
        glColorPointer(4, GL_FLOAT, 0, rgba);
        glDrawArrays(static_cast<GLenum>(mode), 0, count);
        vertices += count;
        ++draws;
    }
};

}  // namespace meshpanel
