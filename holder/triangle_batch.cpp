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
std::uint32_t hash_of(const float* xy, const float* rgba) {
    std::uint32_t w[3];
    std::memcpy(w, xy, 2 * sizeof(float));
    std::memcpy(w + 2, rgba + 3, sizeof(float));
    std::uint32_t h = 0x811C9DC5u;
    for (const std::uint32_t x : w) {
        h = (h ^ x) * 0x9E3779B1u;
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
    positions_.push_back(xy[0]);
    positions_.push_back(xy[1]);
    for (int k = 0; k < 4; ++k) {
        colors_.push_back(rgba[k]);
        colors8_.push_back(to_unorm8(rgba[k]));
    }
    return static_cast<std::uint32_t>(n);
}

std::uint32_t triangle_batch::index_of(int i, const float* xy, const float* rgba) {
    if (local_[i] != no_index) return local_[i];
    const float* p = xy + 2 * i;
    const float* c = rgba + 4 * i;
    // Bits, not values: a vertex is shared only when OpenGL could not tell the two apart.
    std::uint32_t& cached = cache_[hash_of(p, c) & (cache_size - 1)];
    if (cached < vertex_count() && std::memcmp(&positions_[2 * std::size_t(cached)], p, 2 * sizeof(float)) == 0 &&
        std::memcmp(&colors_[4 * std::size_t(cached)], c, 4 * sizeof(float)) == 0)
        return local_[i] = cached;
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
