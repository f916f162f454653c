// The compact stroker's way into a triangle batch. Not installed (no detail folder is): a
// program hands its meshes to draw_indexed_triangles, which checks what it is given.
#pragma once

#include <cstdint>

#include "holder/export.h"
#include "holder/vertex_sink.h"

namespace meshpanel {
namespace detail {

// The colours of a mesh whose every vertex has one of two, which differ in alpha if at all
// (a line of one colour: its core's and its rims', whose alpha is 0): a vertex whose alpha
// has the bits `alpha_bits` takes `with_alpha` in 8 bits, any other `other`, each as
// rgba8_of() converts the colour.
struct two_colors {
    std::uint32_t alpha_bits;
    std::uint32_t with_alpha;
    std::uint32_t other;
};

// A colour's four channels as a triangle batch keeps them in 8 bits (0..1 clamped, NaN as 0,
// nearest), in memory order.
MESHPANEL_HOLDER_EXPORT
std::uint32_t rgba8_of(const float* rgba);

// When `sink` is exactly a triangle_batch (not a class derived from one, whose own
// draw_indexed_triangles must be called), records the mesh and returns true; else false and
// nothing happens. The caller vouches for the mesh: every index below `count`, every
// triangle counter-clockwise on screen and of nonzero area as the batch measures it (the
// cross product in double of the float positions), and, unless `colors` is null, every
// vertex's colour one of those two. The batch then only copies it, with the same vertex
// limit as draw_indexed_triangles.
MESHPANEL_HOLDER_EXPORT
bool append_oriented_mesh(vertex_sink* sink, const float* xy, const float* rgba, const two_colors* colors,
                          int count, const std::uint32_t* indices, int index_count);

}  // namespace detail
}  // namespace meshpanel
