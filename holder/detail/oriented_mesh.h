// The compact stroker's way into a triangle batch. Not installed (no detail folder is): a
// program hands its meshes to draw_indexed_triangles, which checks what it is given.
#pragma once

#include <cstdint>

#include "holder/export.h"
#include "holder/vertex_sink.h"

namespace meshpanel {
namespace detail {

// When `sink` is exactly a triangle_batch (not a class derived from one, whose own
// draw_indexed_triangles must be called), records the mesh and returns true; else false and
// nothing happens. The caller vouches for the mesh: every index below `count`, every
// triangle counter-clockwise on screen and of nonzero area as the batch measures it (the
// cross product in double of the float positions). The batch then only copies it, with the
// same vertex limit as draw_indexed_triangles.
MESHPANEL_HOLDER_EXPORT
bool append_oriented_mesh(vertex_sink* sink, const float* xy, const float* rgba, int count,
                          const std::uint32_t* indices, int index_count);

}  // namespace detail
}  // namespace meshpanel
