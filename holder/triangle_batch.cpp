#include "holder/triangle_batch.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "holder/messages.h"
#include "holder/vertex_array_holder.h"

namespace meshpanel {

namespace {

// The bits of one vertex, position then colour, for hashing and exact comparison: two
// vertices share an index only when OpenGL could not tell them apart.
struct vertex_bits {
    std::uint32_t w[6];
};

vertex_bits bits_of(const float* xy, const float* rgba) {
    vertex_bits v;
    std::memcpy(v.w, xy, 2 * sizeof(float));
    std::memcpy(v.w + 2, rgba, 4 * sizeof(float));
    return v;
}

std::uint32_t hash_of(const vertex_bits& v) {
    std::uint32_t h = 0x811C9DC5u;
    for (const std::uint32_t w : v.w) {
        h = (h ^ w) * 0x9E3779B1u;
        h ^= h >> 15;
    }
    return h;
}

std::uint8_t to_unorm8(float c) {
    if (!(c > 0.0f)) return 0;  // also NaN
    if (c >= 1.0f) return 255;
    return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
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
    : limit_(std::min(vertex_limit, max_vertices)), cache_(cache_size, no_index) {
    local_.reserve(holder_capacity);
}

void triangle_batch::reserve(std::size_t vertices, std::size_t indices) {
    positions_.reserve(2 * vertices);
    colors_.reserve(4 * vertices);
    colors8_.reserve(4 * vertices);
    indices_.reserve(indices);
}

void triangle_batch::clear() {
    positions_.clear();
    colors_.clear();
    colors8_.clear();
    indices_.clear();
    refused_ = 0;
    skipped_ = 0;
    // The cache may keep its entries: one is used only after its vertex compares equal.
}

std::uint32_t triangle_batch::add_vertex(const float* xy, const float* rgba) {
    const std::size_t n = vertex_count();
    if (n >= limit_) return no_index;
    positions_.insert(positions_.end(), xy, xy + 2);
    colors_.insert(colors_.end(), rgba, rgba + 4);
    for (int k = 0; k < 4; ++k) colors8_.push_back(to_unorm8(rgba[k]));
    return static_cast<std::uint32_t>(n);
}

std::uint32_t triangle_batch::index_of(int i, const float* xy, const float* rgba) {
    if (local_[i] != no_index) return local_[i];
    const float* p = xy + 2 * i;
    const float* c = rgba + 4 * i;
    const vertex_bits bits = bits_of(p, c);
    std::uint32_t& cached = cache_[hash_of(bits) & (cache_size - 1)];
    if (cached < vertex_count()) {
        const vertex_bits there = bits_of(&positions_[2 * std::size_t(cached)], &colors_[4 * std::size_t(cached)]);
        if (std::memcmp(&there, &bits, sizeof bits) == 0) return local_[i] = cached;
    }
    const std::uint32_t added = add_vertex(p, c);
    if (added != no_index) cached = added;
    return local_[i] = added;
}

bool triangle_batch::add_triangle(int a, int b, int c, const float* xy, const float* rgba) {
    const double cross = cross_of(xy, a, b, c);
    if (!(cross < 0) && !(cross > 0)) return true;  // flat, coincident or not a number
    if (cross > 0) std::swap(a, b);
    const std::uint32_t ia = index_of(a, xy, rgba);
    const std::uint32_t ib = index_of(b, xy, rgba);
    const std::uint32_t ic = index_of(c, xy, rgba);
    if (ia == no_index || ib == no_index || ic == no_index) return false;
    indices_.insert(indices_.end(), {ia, ib, ic});
    return true;
}

// Walks the triangles in OpenGL's order: a list three by three (a short tail is drawn by
// no one), a strip with every second triangle's first two corners swapped as OpenGL does,
// a fan around its first vertex.
bool triangle_batch::add_triangles(int mode, const float* xy, const float* rgba, int count) {
    if (mode == draw_triangles) {
        for (int t = 0; t + 2 < count; t += 3)
            if (!add_triangle(t, t + 1, t + 2, xy, rgba)) return false;
        return true;
    }
    for (int t = 0; t + 2 < count; ++t) {
        const bool ok = mode == draw_triangle_fan ? add_triangle(0, t + 1, t + 2, xy, rgba)
                        : t % 2 == 0              ? add_triangle(t, t + 1, t + 2, xy, rgba)
                                                  : add_triangle(t + 1, t, t + 2, xy, rgba);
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
    const std::size_t vertices_before = vertex_count();
    const std::size_t indices_before = indices_.size();
    local_.assign(static_cast<std::size_t>(count), no_index);
    if (add_triangles(mode, xy, rgba, count)) return;

    // Shrinking never allocates, and cache entries past the end are ignored until their
    // slots hold vertices again.
    positions_.resize(2 * vertices_before);
    colors_.resize(4 * vertices_before);
    colors8_.resize(4 * vertices_before);
    indices_.resize(indices_before);
    ++refused_;
    report_messagef("triangle_batch: draw of %d vertices refused: the batch holds %zu of at most %zu vertices.",
                    count, vertices_before, limit_);
}

void triangle_batch::draw() const {
    if (indices_.empty()) return;
    glVertexPointer(2, GL_FLOAT, 0, positions_.data());
    glColorPointer(4, GL_FLOAT, 0, colors_.data());
    // glDrawElements takes an int count: a larger batch goes in whole triangles at a time.
    constexpr std::size_t most = INT_MAX - INT_MAX % 3;
    for (std::size_t first = 0; first < indices_.size(); first += most) {
        const std::size_t n = std::min(most, indices_.size() - first);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT, indices_.data() + first);
    }
}

}  // namespace meshpanel
