#include "holder/triangle_batch.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "holder/detail/draw_elements.h"
#include "holder/detail/oriented_mesh.h"
#include "holder/messages.h"
#include "holder/vertex_array_holder.h"

namespace meshpanel {

namespace {

// A vertex's place in one draw. Wider than the draw's int count: a draw of 2^29 vertices
// or more has colour offsets past what an int holds.
using vertex_number = std::ptrdiff_t;

inline std::uint64_t pair_bits(const float* f) {
    std::uint64_t w;
    std::memcpy(&w, f, sizeof w);
    return w;
}

inline std::uint32_t bits_of(const float* f) {
    std::uint32_t w;
    std::memcpy(&w, f, sizeof w);
    return w;
}

// Where a vertex is looked for in the cache: its position and alpha say enough, as the
// colour rarely changes along a line. Equal vertices have equal bits, so the same entry; one
// multiplication carries every bit of the position into the top bits, which pick it.
inline std::size_t cache_entry(const float* xy, const float* rgba, int entry_bits) {
    const std::uint64_t key = pair_bits(xy) ^ (std::uint64_t{bits_of(rgba + 3)} << 21);
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - entry_bits));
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

// The four channels of c as to_unorm8 rounds them, without a branch: max and min take NaN to
// 0 as the comparisons there do, and the same float operations give the same bits.
inline std::uint32_t rgba8_direct(const float* c) {
#if defined(__SSE2__)
    const __m128 k = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(c), _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i n = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(k, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(n, n), _mm_setzero_si128());
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
#else
    const std::uint8_t k[4] = {to_unorm8(c[0]), to_unorm8(c[1]), to_unorm8(c[2]), to_unorm8(c[3])};
    std::uint32_t w;
    std::memcpy(&w, k, sizeof w);
    return w;
#endif
}

// The 8-bit colours of n vertices whose colours are one of two, told apart by their alpha.
void two_colors_rgba8(const float* rgba, std::uint8_t* out, const detail::two_colors& two, std::size_t n) {
    std::size_t v = 0;
#if defined(__SSE2__)
    // Four vertices' alphas side by side, compared at once, pick four colours.
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(two.alpha_bits));
    const __m128i with = _mm_set1_epi32(static_cast<int>(two.with_alpha));
    const __m128i other = _mm_set1_epi32(static_cast<int>(two.other));
    for (; v + 4 <= n; v += 4) {
        const float* c = rgba + 4 * v;
        const __m128 a01 = _mm_shuffle_ps(_mm_loadu_ps(c), _mm_loadu_ps(c + 4), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128 a23 = _mm_shuffle_ps(_mm_loadu_ps(c + 8), _mm_loadu_ps(c + 12), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i a = _mm_castps_si128(_mm_shuffle_ps(a01, a23, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i is = _mm_cmpeq_epi32(a, alpha);
        const __m128i k = _mm_or_si128(_mm_and_si128(is, with), _mm_andnot_si128(is, other));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * v), k);
    }
#endif
    for (; v < n; ++v) {
        const std::uint32_t k = bits_of(rgba + 4 * v + 3) == two.alpha_bits ? two.with_alpha : two.other;
        std::memcpy(out + 4 * v, &k, sizeof k);
    }
}

// Twice the signed area of triangle (a, b, c), in window pixels with y down: negative is
// counter-clockwise on screen. Differences of floats and their products are formed in
// double, so only truly flat or coincident corners come out as 0 in practice.
inline double cross_of(const float* xy, vertex_number a, vertex_number b, vertex_number c) {
#if defined(__SSE2__)
    // x and y side by side: the same operations on each, so the same bits as below.
    const auto corner = [xy](vertex_number i) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(xy + 2 * i))));
    };
    const __m128d A = corner(a);
    const __m128d ab = _mm_sub_pd(corner(b), A), ac = _mm_sub_pd(corner(c), A);
    const __m128d products = _mm_mul_pd(ab, _mm_shuffle_pd(ac, ac, 1));  // abx * acy, aby * acx
    return _mm_cvtsd_f64(_mm_sub_sd(products, _mm_unpackhi_pd(products, products)));
#else
    const double abx = double(xy[2 * b]) - xy[2 * a], aby = double(xy[2 * b + 1]) - xy[2 * a + 1];
    const double acx = double(xy[2 * c]) - xy[2 * a], acy = double(xy[2 * c + 1]) - xy[2 * a + 1];
    return abx * acy - aby * acx;
#endif
}

bool is_triangle_mode(int mode) {
    return mode == draw_triangles || mode == draw_triangle_strip || mode == draw_triangle_fan;
}

}  // namespace

triangle_batch::triangle_batch(std::size_t vertex_limit)
    : limit_(std::min(vertex_limit, max_vertices)), cache_(cache_size, no_index), local_(holder_capacity) {}

// The moved-from batch's arrays are empty, its cache too: its next draw makes a new cache.
triangle_batch::triangle_batch(triangle_batch&& other) noexcept
    : limit_(other.limit_),
      vertices_(std::exchange(other.vertices_, 0)),
      indices_count_(std::exchange(other.indices_count_, 0)),
      positions_(std::move(other.positions_)),
      colors_(std::move(other.colors_)),
      colors8_(std::move(other.colors8_)),
      indices_(std::move(other.indices_)),
      cache_(std::move(other.cache_)),
      local_(std::move(other.local_)),
      refused_(std::exchange(other.refused_, 0)),
      skipped_(std::exchange(other.skipped_, 0)) {}

// Swapped and the other cleared: the moved-from batch keeps this one's arrays, whole and
// consistent with its counters, and no allocation is needed. The limit is copied, not
// swapped: the moved-from batch records on under its own, as after a move construction (a
// batch capped for 16-bit indices must not take this one's larger cap).
triangle_batch& triangle_batch::operator=(triangle_batch&& other) noexcept {
    limit_ = other.limit_;
    std::swap(vertices_, other.vertices_);
    std::swap(indices_count_, other.indices_count_);
    positions_.swap(other.positions_);
    colors_.swap(other.colors_);
    colors8_.swap(other.colors8_);
    indices_.swap(other.indices_);
    cache_.swap(other.cache_);
    local_.swap(other.local_);
    std::swap(refused_, other.refused_);
    std::swap(skipped_, other.skipped_);
    other.clear();
    return *this;
}

void triangle_batch::reserve(std::size_t vertices, std::size_t indices) {
    reserve_vertices(vertices);
    if (indices_.size() < indices) indices_.resize(indices);
    // A strip or fan remembers the index of each of its vertices while it is recorded: one
    // draw of that many vertices fits too.
    if (local_.size() < vertices) local_.resize(vertices);
}

void triangle_batch::reserve_vertices(std::size_t vertices) {
    if (positions_.size() / 2 >= vertices) return;
    // The size of positions_ is what a recording takes for the room it has, so it grows
    // last: when an allocation fails part way, the colour arrays are the larger ones, and no
    // vertex is written past their end. Four floats a vertex that would wrap round to a small
    // size ask for the most instead, which the first resize refuses before anything changes.
    const std::size_t colour_floats = vertices > SIZE_MAX / 4 ? SIZE_MAX : 4 * vertices;
    colors_.resize(colour_floats);
    colors8_.resize(colour_floats);
    positions_.resize(2 * vertices);
}

void triangle_batch::grow_vertices() {
    reserve_vertices(std::max<std::size_t>(2 * vertices_, 256));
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

// The recording keeps where the arrays end, and how far they may fill before they grow or
// the limit is reached, in locals of its own: the batch's members would be read again after
// every store, as the 8-bit colours may alias anything. The batch is brought up to date when
// an array grows and when the draw is done. Where the whole draw is known to fit (room_known),
// the checks for growth and the limit are left out.
struct triangle_batch::recording {
    triangle_batch& batch;
    std::uint32_t* const cache;
    float* positions;
    float* colors;
    std::uint8_t* colors8;
    std::uint32_t* indices;
    std::size_t vertices;
    std::size_t vertex_room;  // vertices that fit before a growth or the limit
    std::size_t index_count;
    std::size_t index_room;
    // The last two colours converted to 8 bits: along a line they are the core's and the
    // rims', which differ in alpha only.
    struct converted {
        std::uint64_t rg = 0, ba = 0;
        std::uint32_t rgba8 = 0;
        bool valid = false;
    };
    converted recent[2];

    explicit recording(triangle_batch& b)
        : batch(b), cache(b.cache_.data()), vertices(b.vertices_), index_count(b.indices_count_) {
        vertex_arrays_moved();
        index_array_moved();
    }

    void vertex_arrays_moved() {
        positions = batch.positions_.data();
        colors = batch.colors_.data();
        colors8 = batch.colors8_.data();
        vertex_room = std::min(batch.positions_.size() / 2, batch.limit_);
    }
    void index_array_moved() {
        indices = batch.indices_.data();
        index_room = batch.indices_.size();
    }

    // Whether that many more vertices and indices fit without growing or reaching the limit.
    bool has_room_for(std::size_t more_vertices, std::size_t more_indices) const {
        return vertex_room - vertices >= more_vertices && index_room - index_count >= more_indices;
    }

    void finish() const {
        batch.vertices_ = vertices;
        batch.indices_count_ = index_count;
    }

    // A block of vertices taken as they are, each colour converted on its own; returns the
    // batch index of the first.
    std::uint32_t append_block(const float* xy, const float* rgba, std::size_t n) {
        const std::size_t base = vertices;
        std::memcpy(positions + 2 * base, xy, 2 * n * sizeof(float));
        std::memcpy(colors + 4 * base, rgba, 4 * n * sizeof(float));
        for (std::size_t v = 0; v < n; ++v) {
            const std::uint32_t k = rgba8_direct(rgba + 4 * v);
            std::memcpy(colors8 + 4 * (base + v), &k, sizeof k);
        }
        vertices = base + n;
        return static_cast<std::uint32_t>(base);
    }
    // The same for vertices of two colours, told apart by their alpha alone.
    std::uint32_t append_block(const float* xy, const float* rgba, const detail::two_colors& two, std::size_t n) {
        const std::size_t base = vertices;
        std::memcpy(positions + 2 * base, xy, 2 * n * sizeof(float));
        std::memcpy(colors + 4 * base, rgba, 4 * n * sizeof(float));
        two_colors_rgba8(rgba, colors8 + 4 * base, two, n);
        vertices = base + n;
        return static_cast<std::uint32_t>(base);
    }

    std::uint32_t rgba8_of(const float* c) {
        const std::uint64_t rg = pair_bits(c), ba = pair_bits(c + 2);
        for (const converted& k : recent)
            if (k.valid && k.rg == rg && k.ba == ba) return k.rgba8;
        recent[1] = recent[0];
        const std::uint8_t k[4] = {to_unorm8(c[0]), to_unorm8(c[1]), to_unorm8(c[2]), to_unorm8(c[3])};
        recent[0].rg = rg;
        recent[0].ba = ba;
        std::memcpy(&recent[0].rgba8, k, sizeof k);
        recent[0].valid = true;
        return recent[0].rgba8;
    }

    // A new vertex, or no_index when the limit is reached.
    template <bool room_known>
    std::uint32_t add_vertex(const float* p, const float* c) {
        const std::size_t n = vertices;
        if (!room_known && n == vertex_room) {
            if (n >= batch.limit_) return no_index;
            batch.vertices_ = n;
            batch.grow_vertices();
            vertex_arrays_moved();
        }
        std::memcpy(positions + 2 * n, p, 2 * sizeof(float));
        std::memcpy(colors + 4 * n, c, 4 * sizeof(float));
        const std::uint32_t k = rgba8_of(c);
        std::memcpy(colors8 + 4 * n, &k, sizeof k);
        vertices = n + 1;
        return static_cast<std::uint32_t>(n);
    }

    // The batch index of the vertex at p, c: the cached one when it holds these very bits
    // (a vertex is shared only when OpenGL could not tell the two apart), else a new one
    // that takes over the cache entry.
    template <bool room_known>
    [[gnu::always_inline]] std::uint32_t shared_index(const float* p, const float* c) {
        std::uint32_t& cached = cache[cache_entry(p, c, cache_bits)];
        const std::size_t k = cached;
        if (k < vertices && same_vertex(positions + 2 * k, colors + 4 * k, p, c)) return cached;
        const std::uint32_t added = add_vertex<room_known>(p, c);
        if (room_known || added != no_index) cached = added;
        return added;
    }

    template <bool room_known>
    void add_indices(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (!room_known && index_count + 3 > index_room) {
            batch.grow_indices();
            index_array_moved();
        }
        std::uint32_t* out = indices + index_count;
        out[0] = a;
        out[1] = b;
        out[2] = c;
        index_count += 3;
    }
};

namespace {

// Whether triangle (a, b, c) covers any pixel; when it does, a and b are swapped if that is
// what makes it counter-clockwise.
inline bool orient(const float* xy, vertex_number& a, vertex_number& b, vertex_number c) {
    const double cross = cross_of(xy, a, b, c);
    if (!(cross < 0) && !(cross > 0)) return false;  // flat, coincident or not a number
    if (cross > 0) std::swap(a, b);
    return true;
}

}  // namespace

// A list names each vertex in one triangle only, so its vertices go straight to the cache;
// a short tail is drawn by no one.
template <bool room_known>
bool triangle_batch::add_triangle_list(recording& r, const float* xy, const float* rgba, int count) {
    for (vertex_number t = 0; t + 2 < count; t += 3) {
        vertex_number a = t, b = t + 1;
        const vertex_number c = t + 2;
        if (!orient(xy, a, b, c)) continue;
        const std::uint32_t ia = r.shared_index<room_known>(xy + 2 * a, rgba + 4 * a);
        const std::uint32_t ib = r.shared_index<room_known>(xy + 2 * b, rgba + 4 * b);
        const std::uint32_t ic = r.shared_index<room_known>(xy + 2 * c, rgba + 4 * c);
        if (!room_known && (ia == no_index || ib == no_index || ic == no_index)) return false;
        r.add_indices<room_known>(ia, ib, ic);
    }
    return true;
}

// A strip swaps every second triangle's first two corners as OpenGL does; a fan turns
// around its first vertex. Their vertices serve up to three triangles each, so the batch
// index of each is remembered for the draw.
template <bool room_known>
bool triangle_batch::add_strip_or_fan(recording& r, int mode, const float* xy, const float* rgba, int count) {
    std::uint32_t* const local = local_.data();
    std::fill_n(local, count, no_index);
    const auto index_of = [&](vertex_number i) {
        if (local[i] == no_index) local[i] = r.shared_index<room_known>(xy + 2 * i, rgba + 4 * i);
        return local[i];
    };
    for (vertex_number t = 0; t + 2 < count; ++t) {
        vertex_number a = mode == draw_triangle_fan ? 0 : t % 2 == 0 ? t : t + 1;
        vertex_number b = mode == draw_triangle_fan ? t + 1 : t % 2 == 0 ? t + 1 : t;
        const vertex_number c = t + 2;
        if (!orient(xy, a, b, c)) continue;
        const std::uint32_t ia = index_of(a);
        const std::uint32_t ib = index_of(b);
        const std::uint32_t ic = index_of(c);
        if (!room_known && (ia == no_index || ib == no_index || ic == no_index)) return false;
        r.add_indices<room_known>(ia, ib, ic);
    }
    return true;
}

// The triangles in OpenGL's order. A draw of count vertices adds at most count vertices, and
// at most count indices as a list or 3 (count - 2) as a strip or fan: when that much room is
// left, nothing can grow or reach the limit, and it is recorded without those checks.
bool triangle_batch::add_triangles(int mode, const float* xy, const float* rgba, int count) {
    recording r(*this);
    const std::size_t n = static_cast<std::size_t>(count);
    bool ok;
    if (mode == draw_triangles)
        ok = r.has_room_for(n, n) ? add_triangle_list<true>(r, xy, rgba, count)
                                  : add_triangle_list<false>(r, xy, rgba, count);
    else
        ok = r.has_room_for(n, 3 * n) ? add_strip_or_fan<true>(r, mode, xy, rgba, count)
                                      : add_strip_or_fan<false>(r, mode, xy, rgba, count);
    if (ok) r.finish();
    return ok;
}

// Flattened: the steps of a draw in one frame, which keeps the stack a batch adds beneath a
// polyline call small.
[[gnu::flatten]] void triangle_batch::draw_arrays(int mode, const float* xy, const float* rgba, int count) {
    if (count <= 0 || !xy || !rgba) return;
    if (!is_triangle_mode(mode)) {
        ++skipped_;
        return;
    }
    const std::size_t vertices_before = vertices_;
    const std::size_t indices_before = indices_count_;
    if (cache_.empty()) cache_.assign(cache_size, no_index);  // moved from
    if (mode != draw_triangles && local_.size() < static_cast<std::size_t>(count))
        local_.resize(static_cast<std::size_t>(count));
    if (add_triangles(mode, xy, rgba, count)) return;

    // Cache entries past the end are ignored until their slots hold vertices again.
    vertices_ = vertices_before;
    indices_count_ = indices_before;
    refuse(count);
}

// Room for a block of n vertices taken whole, or the draw refused.
bool triangle_batch::room_for_block(std::size_t n, int count) {
    if (vertices_ > limit_ || n > limit_ - vertices_) {
        refuse(count);
        return false;
    }
    reserve_vertices(vertices_ + n);
    return true;
}

void triangle_batch::refuse(int count) {
    ++refused_;
    report_messagef("triangle_batch: draw of %d vertices refused: the batch holds %zu of at most %zu vertices.",
                    count, vertices_, limit_);
}

// The vertices go in as one block; only the 8-bit colours are worked out one by one. Nothing
// counts until the whole list is in, so a bad index leaves the batch as it was.
void triangle_batch::draw_indexed_triangles(const float* xy, const float* rgba, int count,
                                            const std::uint32_t* indices, int index_count) {
    if (count <= 0 || !xy || !rgba || !indices || index_count < 3) return;
    const std::size_t n = static_cast<std::size_t>(count);
    const std::size_t triangle_indices = static_cast<std::size_t>(index_count - index_count % 3);
    if (!room_for_block(n, count)) return;

    recording r(*this);
    const std::uint32_t b = r.append_block(xy, rgba, n);
    // The indices grow only when a kept triangle needs the room: a batch reserved for what
    // is kept takes the list as it is, its dropped triangles included.
    std::uint32_t* out = r.indices + r.index_count;
    for (std::size_t t = 0; t < triangle_indices; t += 3) {
        vertex_number i0 = indices[t], i1 = indices[t + 1];
        const vertex_number i2 = indices[t + 2];
        if (std::max({indices[t], indices[t + 1], indices[t + 2]}) >= n) {
            refuse(count);
            return;
        }
        if (!orient(xy, i0, i1, i2)) continue;
        if (static_cast<std::size_t>(out - r.indices) + 3 > r.index_room) {
            const std::size_t kept = static_cast<std::size_t>(out - r.indices);
            grow_indices();
            r.index_array_moved();
            out = r.indices + kept;
        }
        out[0] = b + static_cast<std::uint32_t>(i0);
        out[1] = b + static_cast<std::uint32_t>(i1);
        out[2] = b + static_cast<std::uint32_t>(i2);
        out += 3;
    }
    r.index_count = static_cast<std::size_t>(out - r.indices);
    r.finish();
}

// Inlined into its one caller: a frame the fewer under the stroker's own, whose stack depth
// is stated.
[[gnu::always_inline]] inline void triangle_batch::append_oriented(const float* xy, const float* rgba,
                                                                   const detail::two_colors* colors, int count,
                                                                   const std::uint32_t* indices, int index_count) {
    if (count <= 0 || index_count < 3) return;
    const std::size_t n = static_cast<std::size_t>(count);
    const std::size_t m = static_cast<std::size_t>(index_count - index_count % 3);
    if (!room_for_block(n, count)) return;
    while (indices_.size() - indices_count_ < m) grow_indices();

    recording r(*this);
    const std::uint32_t b = colors ? r.append_block(xy, rgba, *colors, n) : r.append_block(xy, rgba, n);
    std::uint32_t* const out = r.indices + r.index_count;
    std::size_t t = 0;
#if defined(__SSE2__)
    const __m128i shift = _mm_set1_epi32(static_cast<int>(b));
    for (; t + 4 <= m; t += 4) {
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + t));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t), _mm_add_epi32(k, shift));
    }
#endif
    for (; t < m; ++t) out[t] = b + indices[t];
    r.index_count += m;
    r.finish();
}

namespace detail {

bool append_oriented_mesh(vertex_sink* sink, const float* xy, const float* rgba, const two_colors* colors,
                          int count, const std::uint32_t* indices, int index_count) {
    if (!sink || typeid(*sink) != typeid(triangle_batch)) return false;
    static_cast<triangle_batch*>(sink)->append_oriented(xy, rgba, colors, count, indices, index_count);
    return true;
}

std::uint32_t rgba8_of(const float* rgba) { return rgba8_direct(rgba); }

triangle_batch* exact_batch(vertex_sink* sink) {
    return sink && typeid(*sink) == typeid(triangle_batch) ? static_cast<triangle_batch*>(sink) : nullptr;
}

batch_room room_of(triangle_batch& batch) {
    return {batch.positions_.data(), batch.colors_.data(), batch.indices_.data(),
            std::min(batch.positions_.size() / 2, batch.limit_), batch.indices_.size()};
}

void batch_commit(triangle_batch& batch, std::size_t vertices, std::size_t indices, const two_colors* colors) {
    // Vertices that no triangle uses are left out, as from a piece of output with none.
    if (indices == batch.indices_count_) return;
    const std::size_t first = batch.vertices_;
    const float* rgba = batch.colors_.data() + 4 * first;
    std::uint8_t* out = batch.colors8_.data() + 4 * first;
    const std::size_t n = vertices - first;
    if (colors) {
        two_colors_rgba8(rgba, out, *colors, n);
    } else {
        for (std::size_t v = 0; v < n; ++v) {
            const std::uint32_t k = rgba8_direct(rgba + 4 * v);
            std::memcpy(out + 4 * v, &k, sizeof k);
        }
    }
    batch.vertices_ = vertices;
    batch.indices_count_ = indices;
}

}  // namespace detail

void triangle_batch::draw() const {
    if (indices_count_ == 0) return;
    glVertexPointer(2, GL_FLOAT, 0, positions_.data());
    glColorPointer(4, GL_FLOAT, 0, colors_.data());
    detail::draw_triangle_elements(indices_.data(), indices_count_);
}

}  // namespace meshpanel
