#include "holder/triangle_batch.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "holder/messages.h"
#include "holder/vertex_array_holder.h"

namespace meshpanel {

namespace {

// Where a vertex is looked for in the cache: its position and alpha say enough, as the
// colour rarely changes along a line. Equal vertices have equal bits, so an equal hash.
inline std::uint32_t mix(std::uint32_t h, std::uint32_t x) {
    h = (h ^ x) * 0x9E3779B1u;
    return h ^ (h >> 15);
}

inline std::uint32_t bits_of(const float* f) {
    std::uint32_t w;
    std::memcpy(&w, f, sizeof w);
    return w;
}

inline std::uint32_t hash_of(const float* xy, const float* rgba) {
    return mix(mix(mix(0x811C9DC5u, bits_of(xy)), bits_of(xy + 1)), bits_of(rgba + 3));
}

inline std::uint64_t pair_bits(const float* f) {
    std::uint64_t w;
    std::memcpy(&w, f, sizeof w);
    return w;
}

// Whether two vertices, position and colour, are the same bits.
inline bool same_vertex(const float* xy_a, const float* rgba_a, const float* xy_b, const float* rgba_b) {
    return pair_bits(xy_a) == pair_bits(xy_b) && pair_bits(rgba_a) == pair_bits(rgba_b) &&
           pair_bits(rgba_a + 2) == pair_bits(rgba_b + 2);
}

// Clamped to 0..1 first (NaN to 0): 1 gives 255.5, which truncates to 255 as well.
std::uint8_t to_unorm8(float c) {
    const float k = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
    return static_cast<std::uint8_t>(k * 255.0f + 0.5f);
}

// Twice the signed area of triangle (a, b, c), in window pixels with y down: negative is
// counter-clockwise on screen. Differences of floats and their products are formed in
// double, so only truly flat or coincident corners come out as 0 in practice.
double cross_of(const float* xy, int a, int b, int c) {
    const double abx = double(xy[2 * b]) - xy[2 * a], aby = double(xy[2 * b + 1]) - xy[2 * a + 1];
    const double acx = double(xy[2 * c]) - xy[2 * a], acy = double(xy[2 * c + 1]) - xy[2 * a + 1];
    return abx * acy - aby * acx;
}

bool is_triangle_mode(int mode) {
    return mode == draw_triangles || mode == draw_triangle_strip || mode == draw_triangle_fan;
}

}  // namespace

triangle_batch::triangle_batch(std::size_t vertex_limit)
    : limit_(std::min(vertex_limit, max_vertices)), cache_(cache_size, no_index), local_(holder_capacity) {}

void triangle_batch::reserve(std::size_t vertices, std::size_t indices) {
    if (positions_.size() < 2 * vertices) {
        positions_.resize(2 * vertices);
        colors_.resize(4 * vertices);
        colors8_.resize(4 * vertices);
    }
    if (indices_.size() < indices) indices_.resize(indices);
}

void triangle_batch::grow_vertices() {
    reserve(std::max<std::size_t>(2 * vertices_, 256), 0);
}

void triangle_batch::grow_indices() {
    indices_.resize(std::max<std::size_t>(2 * indices_.size(), 3 * 256));
}

void triangle_batch::clear() {
    vertices_ = 0;
    indices_count_ = 0;
    refused_ = 0;
    skipped_ = 0;
    // The cache may keep its entries: one is used only after its vertex compares equal.
}

std::uint32_t triangle_batch::add_vertex(const float* xy, const float* rgba) {
    const std::size_t n = vertices_;
    if (n >= limit_) return no_index;
    if (2 * n == positions_.size()) grow_vertices();
    std::memcpy(&positions_[2 * n], xy, 2 * sizeof(float));
    std::memcpy(&colors_[4 * n], rgba, 4 * sizeof(float));
    std::uint8_t* c8 = &colors8_[4 * n];
    for (int k = 0; k < 4; ++k) c8[k] = to_unorm8(rgba[k]);
    vertices_ = n + 1;
    return static_cast<std::uint32_t>(n);
}

inline std::uint32_t triangle_batch::index_of(int i, const float* xy, const float* rgba) {
    if (local_[i] != no_index) return local_[i];
    return local_[i] = shared_index(i, xy, rgba);
}

inline std::uint32_t triangle_batch::shared_index(int i, const float* xy, const float* rgba) {
    const float* p = xy + 2 * i;
    const float* c = rgba + 4 * i;
    // Bits, not values: a vertex is shared only when OpenGL could not tell the two apart.
    std::uint32_t& cached = cache_[hash_of(p, c) & (cache_size - 1)];
    if (cached < vertices_ && same_vertex(&positions_[2 * std::size_t(cached)], &colors_[4 * std::size_t(cached)], p, c))
        return cached;
    const std::uint32_t added = add_vertex(p, c);
    if (added != no_index) cached = added;
    return added;
}

template <bool each_vertex_once>
inline bool triangle_batch::add_triangle(int a, int b, int c, const float* xy, const float* rgba) {
    const double cross = cross_of(xy, a, b, c);
    if (!(cross < 0) && !(cross > 0)) return true;  // flat, coincident or not a number
    if (cross > 0) std::swap(a, b);
    // A triangle list names each vertex in one triangle only: nothing to remember of it.
    const std::uint32_t ia = each_vertex_once ? shared_index(a, xy, rgba) : index_of(a, xy, rgba);
    const std::uint32_t ib = each_vertex_once ? shared_index(b, xy, rgba) : index_of(b, xy, rgba);
    const std::uint32_t ic = each_vertex_once ? shared_index(c, xy, rgba) : index_of(c, xy, rgba);
    if (ia == no_index || ib == no_index || ic == no_index) return false;
    if (indices_count_ + 3 > indices_.size()) grow_indices();
    std::uint32_t* out = &indices_[indices_count_];
    out[0] = ia;
    out[1] = ib;
    out[2] = ic;
    indices_count_ += 3;
    return true;
}

// Walks the triangles in OpenGL's order: a list three by three (a short tail is drawn by
// no one), a strip with every second triangle's first two corners swapped as OpenGL does,
// a fan around its first vertex.
bool triangle_batch::add_triangles(int mode, const float* xy, const float* rgba, int count) {
    if (mode == draw_triangles) {
        for (int t = 0; t + 2 < count; t += 3)
            if (!add_triangle<true>(t, t + 1, t + 2, xy, rgba)) return false;
        return true;
    }
    for (int t = 0; t + 2 < count; ++t) {
        const bool ok = mode == draw_triangle_fan ? add_triangle<false>(0, t + 1, t + 2, xy, rgba)
                        : t % 2 == 0              ? add_triangle<false>(t, t + 1, t + 2, xy, rgba)
                                                  : add_triangle<false>(t + 1, t, t + 2, xy, rgba);
        if (!ok) return false;
    }
    return true;
}

void triangle_batch::draw_arrays(int mode, const float* xy, const float* rgba, int count) {
    if (count <= 0 || !xy || !rgba) return;
    if (!is_triangle_mode(mode)) {
        ++skipped_;
        return;
    }
    const std::size_t vertices_before = vertices_;
    const std::size_t indices_before = indices_count_;
    if (mode != draw_triangles) {
        if (local_.size() < static_cast<std::size_t>(count)) local_.resize(static_cast<std::size_t>(count));
        std::fill_n(local_.begin(), count, no_index);
    }
    if (add_triangles(mode, xy, rgba, count)) return;

    // Cache entries past the end are ignored until their slots hold vertices again.
    vertices_ = vertices_before;
    indices_count_ = indices_before;
    ++refused_;
    report_messagef("triangle_batch: draw of %d vertices refused: the batch holds %zu of at most %zu vertices.",
                    count, vertices_before, limit_);
}

void triangle_batch::draw() const {
    if (indices_count_ == 0) return;
    glVertexPointer(2, GL_FLOAT, 0, positions_.data());
    glColorPointer(4, GL_FLOAT, 0, colors_.data());
    // glDrawElements takes an int count: a larger batch goes in whole triangles at a time.
    constexpr std::size_t most = INT_MAX - INT_MAX % 3;
    for (std::size_t first = 0; first < indices_count_; first += most) {
        const std::size_t n = std::min(most, indices_count_ - first);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT, indices_.data() + first);
    }
}

}  // namespace meshpanel
