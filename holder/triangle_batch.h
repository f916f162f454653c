/// @file
/// A vertex sink that turns every holder draw made while it is installed into one indexed
/// triangle mesh: any number of polylines and other holder draws, handed on with one
/// glDrawElements, or read out for a renderer's own vertex buffers.
/// @ingroup public_api
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "holder/export.h"
#include "holder/vertex_sink.h"

namespace meshpanel {

/// @cond detail
// The compact stroker's own ways in (holder/detail/oriented_mesh.h).
class triangle_batch;
namespace detail {
struct two_colors;
struct batch_room;
bool append_oriented_mesh(vertex_sink*, const float*, const float*, const two_colors*, int, const std::uint32_t*,
                          int);
batch_room room_of(triangle_batch&);
void batch_commit(triangle_batch&, std::size_t, std::size_t, const two_colors*);
}
/// @endcond

/// What the batch keeps of each draw it is handed:
///  - triangles, triangle strips and fans: every triangle, in the order OpenGL rasterises
///    them, as three indices. All are counter-clockwise on screen with y pointing down (the
///    toolkit's window pixels); a triangle that arrives clockwise has its first two corners
///    swapped, so its last corner, the one flat shading takes its colour from, stays last.
///    Triangles of zero area (the cross product of two edges, in double from the float
///    positions, is 0 or not a number) cover no pixel and are dropped, and so are the
///    vertices only they used.
///  - points, lines, line strips and loops, quads, quad strips and polygons: nothing; such
///    a draw is counted in skipped_draws(). A triangle mesh has no place for lines, and the
///    toolkit fills areas with the three triangle modes only.
/// Vertices that are bit for bit equal, position and colour, share one index while they are
/// in a small cache of recent vertices: in practice every repeat within one polyline, where
/// joints, rims and strip restarts hand the same vertex over several times. Sharing never
/// changes what is drawn.
class MESHPANEL_HOLDER_EXPORT triangle_batch : public vertex_sink {
public:
    /// The most vertices 32-bit indices can address.
    static constexpr std::size_t max_vertices = 0xFFFFFFFFu;

    /// `vertex_limit` caps vertex_count() (at most max_vertices; 65535 suits 16-bit indices).
    explicit triangle_batch(std::size_t vertex_limit = max_vertices);

    ///@{
    /// A copy records on from where the original is.
    triangle_batch(const triangle_batch&) = default;
    triangle_batch& operator=(const triangle_batch&) = default;
    ///@}
    ///@{
    /// Hands the mesh, the counters and the limit over; the moved-from batch is left empty,
    /// as after clear(), and records again.
    triangle_batch(triangle_batch&& other) noexcept;
    triangle_batch& operator=(triangle_batch&& other) noexcept;
    ///@}

    /// Grows the arrays so that this many vertices and indices fit without allocating, and
    /// a single draw of up to that many vertices. Sizes beyond what the arrays can hold throw
    /// std::length_error, and a failed allocation std::bad_alloc; what is recorded stays.
    void reserve(std::size_t vertices, std::size_t indices);

    /// Records one draw. A draw that would take the batch past its vertex limit is refused
    /// as a whole, with a message: what was recorded before stays, and refused_draws() counts it.
    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override;
    /// Records an indexed triangle list with no cache search: its vertices are taken as
    /// they are, every one (the caller shares them already, as the compact geometry does),
    /// and its triangles as the list says, oriented and with those of zero area dropped as
    /// above. Once reserve() has made room, it allocates nothing. A list with an index out
    /// of range, or one that would pass the vertex limit, is refused as a whole.
    void draw_indexed_triangles(const float* xy, const float* rgba, int count, const std::uint32_t* indices,
                                int index_count) override;

    /// Vertices recorded so far.
    std::size_t vertex_count() const { return vertices_; }
    /// Indices recorded so far, three a triangle.
    std::size_t index_count() const { return indices_count_; }
    /// 2 floats a vertex, window pixels.
    const float* positions() const { return positions_.data(); }
    /// 4 floats a vertex, exactly the values the holder would have drawn.
    const float* colors() const { return colors_.data(); }
    /// The same colours rounded to 8 bits a channel (0..1 clamped, nearest), RGBA order.
    const std::uint8_t* colors_rgba8() const { return colors8_.data(); }
    /// Three a triangle, each below vertex_count().
    const std::uint32_t* indices() const { return indices_.data(); }

    /// The most vertices this batch takes.
    std::size_t vertex_limit() const { return limit_; }
    /// Draws refused because they would have passed the vertex limit.
    std::size_t refused_draws() const { return refused_; }
    /// Draws of modes other than triangles, strips and fans, which are not recorded.
    std::size_t skipped_draws() const { return skipped_; }
    /// Whether any draw was refused since the last clear().
    bool failed() const { return refused_ > 0; }

    /// Empties the batch and its counters; the capacity stays.
    void clear();

    /// Draws the whole batch as GL_TRIANGLES through the vertex and colour arrays of the
    /// current fixed-function state, as a holder does: one glDrawElements (one per 2^31 - 2
    /// indices beyond that). Always OpenGL, whatever sink is installed; empty draws nothing.
    void draw() const;

private:
    friend bool detail::append_oriented_mesh(vertex_sink*, const float*, const float*, const detail::two_colors*,
                                             int, const std::uint32_t*, int);
    friend detail::batch_room detail::room_of(triangle_batch&);
    friend void detail::batch_commit(triangle_batch&, std::size_t, std::size_t, const detail::two_colors*);
    // A mesh whose indices and orientation its maker vouches for, copied as it is; with
    // `colors`, its 8-bit colours picked from those two.
    void append_oriented(const float* xy, const float* rgba, const detail::two_colors* colors, int count,
                         const std::uint32_t* indices, int index_count);

    static constexpr std::uint32_t no_index = 0xFFFFFFFFu;
    static constexpr int cache_bits = 12;
    static constexpr std::size_t cache_size = std::size_t{1} << cache_bits;

    // One draw's recording, which keeps the arrays' ends and room in locals (cpp only).
    struct recording;
    template <bool room_known>
    bool add_triangle_list(recording& r, const float* xy, const float* rgba, int count);
    template <bool room_known>
    bool add_strip_or_fan(recording& r, int mode, const float* xy, const float* rgba, int count);
    bool add_triangles(int mode, const float* xy, const float* rgba, int count);
    void refuse(int count);
    bool room_for_block(std::size_t n, int count);
    void reserve_vertices(std::size_t vertices);
    // Room for one more vertex, or three more indices: the arrays grow by doubling.
    void grow_vertices();
    void grow_indices();

    std::size_t limit_;
    // The arrays are kept at their capacity, zero-filled beyond what is recorded, so that
    // recording writes in place; vertices_ and indices_count_ say how much is recorded.
    std::size_t vertices_ = 0;
    std::size_t indices_count_ = 0;
    std::vector<float> positions_;
    std::vector<float> colors_;
    std::vector<std::uint8_t> colors8_;
    std::vector<std::uint32_t> indices_;
    std::vector<std::uint32_t> cache_;  // hash of a vertex -> an index that may hold it
    std::vector<std::uint32_t> local_;  // vertex of the draw in progress -> batch index
    std::size_t refused_ = 0;
    std::size_t skipped_ = 0;
};

}  // namespace meshpanel
