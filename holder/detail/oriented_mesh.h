// The compact stroker's way into a triangle batch. Not installed (no detail folder is): a
// program hands its meshes to draw_indexed_triangles, which checks what it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "holder/export.h"
#include "holder/vertex_sink.h"

namespace meshpanel {

class triangle_batch;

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

// A batch's own arrays, for a mesh written straight into them: vertex k's position at
// xy + 2k and colour at rgba + 4k, index i at index[i], for every k below vertex_end and i
// below index_end. Any write into the batch's arrays, a growth included, moves them.
struct batch_room {
    float* xy;
    float* rgba;
    std::uint32_t* index;
    std::size_t vertex_end;
    std::size_t index_end;
};

// `sink` as a triangle batch when it is exactly one (as for append_oriented_mesh), else null.
MESHPANEL_HOLDER_EXPORT
triangle_batch* exact_batch(vertex_sink* sink);

// The room the batch's arrays have now, within its vertex limit; nothing grows. A writer that
// needs more records what it has and goes on through append_oriented_mesh, which grows them
// by what each piece takes: a batch reserved for what a line records allocates nothing.
MESHPANEL_HOLDER_EXPORT
batch_room room_of(triangle_batch& batch);

// Records what was written in place (after room_of, and no other write into the batch) up to `vertices` vertices and `indices` indices in all,
// under the same promises as append_oriented_mesh (indices below `vertices`, triangles
// counter-clockwise and of nonzero area, and with `colors` each new vertex's colour one of
// them); the new vertices' 8-bit colours are worked out here.
MESHPANEL_HOLDER_EXPORT
void batch_commit(triangle_batch& batch, std::size_t vertices, std::size_t indices, const two_colors* colors);

}  // namespace detail
}  // namespace meshpanel
