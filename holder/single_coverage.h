/// @file
/// Drawing a translucent mesh so that each pixel is blended once. A line's own triangles
/// overlap where it turns, doubles back or passes over a pixel twice; blended one after the
/// other, those pixels come out darker than the rest of the line. Drawn here, each pixel the
/// mesh covers takes the largest alpha any of its triangles gives it, once, the way a
/// translucent stroke filled as one shape looks.
///
/// How: three passes of the same triangles, in the fixed-function state a holder draws in.
/// The first clears the destination alpha under the mesh, the second keeps the largest
/// source alpha there (glBlendEquation(GL_MAX)), the third blends the colour with that alpha
/// and sets the alpha to 0 again, so that any later fragment of the mesh at the pixel blends
/// with weight 0. The colour a pixel takes is that of the first triangle drawn over it.
/// This needs a framebuffer with an alpha channel (GL_ALPHA_BITS > 0; with FLTK, a window
/// mode with FL_ALPHA); without one, the mesh is drawn as a plain glDrawElements would and
/// the functions return false. The destination alpha under the mesh is left at 0.
///
/// The same three passes in a core-profile renderer: examples/gl3_batch.cpp (--single-coverage).
/// @ingroup public_api
#pragma once

#include <cstddef>
#include <cstdint>

#include "holder/export.h"
#include "holder/triangle_batch.h"

namespace meshpanel {

/// Whether the current OpenGL framebuffer has the alpha channel single coverage needs.
MESHPANEL_HOLDER_EXPORT
bool single_coverage_available();

/// Draws `index_count` indices (whole triangles: a remainder is left out) of an indexed
/// triangle list through the vertex and colour arrays, each pixel blended once with the
/// largest alpha the triangles give it. Returns false when the framebuffer has no alpha
/// channel and the triangles were drawn plainly instead.
MESHPANEL_HOLDER_EXPORT
bool draw_single_coverage(const float* xy, const float* rgba, const std::uint32_t* indices, std::size_t index_count);

/// The same for a batch's triangles from index `first_index` on, `index_count` of them
/// (clamped to what the batch holds): one line of it, when the caller notes index_count()
/// before and after recording the line, so that the line's own overlaps blend once and
/// other lines still blend over it as usual.
MESHPANEL_HOLDER_EXPORT
bool draw_single_coverage(const triangle_batch& batch, std::size_t first_index, std::size_t index_count);

/// The whole batch as one layer: where its lines overlap one another, too, each pixel blends
/// once (with the largest alpha, in the colour of the first line drawn there).
MESHPANEL_HOLDER_EXPORT
bool draw_single_coverage(const triangle_batch& batch);

}  // namespace meshpanel
