#include "holder/single_coverage.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "holder/detail/draw_elements.h"

namespace meshpanel {

bool single_coverage_available() {
    GLint alpha_bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha_bits);
    return alpha_bits > 0;
}

bool draw_single_coverage(const float* xy, const float* rgba, const std::uint32_t* indices, std::size_t index_count) {
    index_count -= index_count % 3;
    const bool single = single_coverage_available();
    if (index_count == 0 || !xy || !rgba || !indices) return single;
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glColorPointer(4, GL_FLOAT, 0, rgba);
    if (!single) {
        detail::draw_triangle_elements(indices, index_count);
        return false;
    }
    // The blend function and equation, the colour mask and GL_BLEND are all colour-buffer
    // state: the caller's come back as they were.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Each pass rasterises the same triangles, so each reaches exactly the same pixels.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ZERO, GL_ZERO);
    detail::draw_triangle_elements(indices, index_count);
    glBlendEquation(GL_MAX);
    detail::draw_triangle_elements(indices, index_count);
    // The first fragment at a pixel blends with the largest alpha and leaves 0 behind, so
    // every later one there blends with weight 0.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ZERO, GL_ZERO);
    detail::draw_triangle_elements(indices, index_count);
    glPopAttrib();
    return true;
}

bool draw_single_coverage(const triangle_batch& batch, std::size_t first_index, std::size_t index_count) {
    const std::size_t recorded = batch.index_count();
    first_index = std::min(first_index, recorded);
    index_count = std::min(index_count, recorded - first_index);
    return draw_single_coverage(batch.positions(), batch.colors(), batch.indices() + first_index, index_count);
}

bool draw_single_coverage(const triangle_batch& batch) { return draw_single_coverage(batch, 0, batch.index_count()); }

}  // namespace meshpanel
