// The compact geometry: a ring of vertices a point, shared by the segments on either side,
// written into one indexed mesh piece on the stack and handed on whenever it fills.
#include "polyline/compact_stroke.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "holder/detail/oriented_mesh.h"
#include "holder/triangle_batch.h"
#include "holder/vertex_sink.h"
#include "polyline/detail/drawable.h"

namespace meshpanel {

namespace {

using detail::drawable;
using detail::drawable_limit;

// Room for one piece of output. A group (a joint or a cap with its segment) needs at most 68
// vertices and 102 triangles, a round one; a miter line fills a piece every 60 points or so.
constexpr int mesh_vertex_room = compact_mesh_vertices;
constexpr int mesh_triangle_room = 400;

// Arcs (round joints and caps) are cut until the middle of each step is within this many
// pixels of the true circle, into at most most_arc_steps steps a half turn.
constexpr double arc_tolerance = 0.125;
constexpr int most_arc_steps = 32;

// Two points this close (relative to their size, for far coordinates) are one point: a
// segment between them has no direction worth drawing.
constexpr double repeat_distance = 1e-6;
constexpr double repeat_relative = 1e-12;

// A turn whose outer corner sticks out of the miter less than this is drawn as a miter
// whatever the joint style: no bevel or arc there would change a pixel.
constexpr double flat_turn_excess = 0.025;

// Whether a turn of cosine c is flat enough for a line whose outer edge is `outer` from its
// centre to take the miter in any style. The corner sticks out beyond the bevel by outer times
// (1 - c) / (2 cos(half turn)): (1 - c) alone bounds it only while the half turn's cosine
// stays clear of 0, so turns of 120 degrees or more never count as flat. (A line far thinner
// than a pixel, with no ramp to widen it, would else take a near reversal's miter, hundreds of
// pixels long, where its style asks for a bevel.)
inline bool flat_turn(double outer, double c) {
    return outer * (1.0 - c) < 4.0 * flat_turn_excess && 1.0 + c > 0.5;
}

struct v2 {
    double x, y;
};
inline v2 operator+(v2 a, v2 b) { return {a.x + b.x, a.y + b.y}; }
inline v2 operator-(v2 a, v2 b) { return {a.x - b.x, a.y - b.y}; }
inline v2 operator-(v2 a) { return {-a.x, -a.y}; }
inline v2 operator*(v2 a, double k) { return {a.x * k, a.y * k}; }
inline double dot(v2 a, v2 b) { return a.x * b.x + a.y * b.y; }
inline double cross(v2 a, v2 b) { return a.x * b.y - a.y * b.x; }
// The left normal in the plane's own orientation: cross(d, left_of(d)) is 1.
inline v2 left_of(v2 d) { return {-d.y, d.x}; }
// For numbers that are never NaN here; std::fmax would be a call into libm.
inline double larger(double a, double b) { return a > b ? a : b; }
inline double smaller(double a, double b) { return a < b ? a : b; }

// How wide one point draws: the core's half width, the ramp's outer edge, and the factor
// of alpha for lines thinner than the ramp, which keep its shape and fade instead.
struct band {
    double half;  // the ideal half width
    double core;
    double outer;
    float alpha_scale;
};

band band_of(double width, double ramp) {
    const double half = width * 0.5;
    if (!(ramp > 0)) return {half, half, half, 1.0f};
    if (half >= ramp * 0.5) return {half, half - ramp * 0.5, half + ramp * 0.5, 1.0f};
    return {half, 0.0, ramp, static_cast<float>(width / ramp)};
}

// A point as the stroke uses it.
struct stroke_point {
    v2 p;
    band b;
    Color core;  // the point's colour, alpha scaled for thin lines
    Color rim;   // the same with alpha 0
};

// Where a point is along a run: wider than int, as the run of a closed line that goes on
// through its first point counts on past the last.
using point_index = long long;

// The caller's arrays; point k beyond the count is point k - count, for the run of a
// closed line that goes on through its first point.
struct reader {
    const compact_line& line;
    int count;
    double side_ramp;
    // Where the line has one colour and one width, every point's band and colours, made once.
    stroke_point uniform;
    bool is_uniform;

    reader(const compact_line& l, int n, double ramp)
        : line(l), count(n), side_ramp(ramp), uniform(), is_uniform(!l.colors && !l.widths && !l.float_widths) {
        if (is_uniform) uniform = made(v2{0, 0}, drawable(l.one_width), drawable(l.one_color));
    }

    int at(point_index k) const { return static_cast<int>(k >= count ? k - count : k); }
    v2 point(point_index k) const {
        const int i = at(k);
        if (line.vec2) return {line.vec2[i].x, line.vec2[i].y};
        if (line.doubles) return {line.doubles[2 * i], line.doubles[2 * i + 1]};
        return {line.floats[2 * i], line.floats[2 * i + 1]};
    }
    bool finite(point_index k) const {
        const v2 p = point(k);
        return std::fabs(p.x) <= drawable_limit && std::fabs(p.y) <= drawable_limit;
    }
    stroke_point made(v2 p, double w, Color c) const {
        stroke_point s{p, band_of(w, side_ramp), c, c};
        s.core.a = c.a * s.b.alpha_scale;
        s.rim.a = 0.0f;
        return s;
    }
    stroke_point stroke(point_index k) const {
        stroke_point s = uniform;
        load(k, s);
        return s;
    }
    // Point k into s; on a uniform line s already holds everything else (from stroke()).
    void load(point_index k, stroke_point& s) const {
        if (is_uniform) {
            s.p = point(k);
            return;
        }
        const int i = at(k);
        const double w = line.widths         ? drawable(line.widths[i])
                         : line.float_widths ? drawable(static_cast<double>(line.float_widths[i]))
                                             : drawable(line.one_width);
        s = made(point(k), w, drawable(line.colors ? line.colors[i] : line.one_color));
    }
};

// The caller's points read without asking which array holds them, for the loops that
// read one array from end to end.
struct vec2_points {
    const Vec2* p;
    v2 operator[](point_index k) const { return {p[k].x, p[k].y}; }
};
template <class T>
struct pair_points {
    const T* p;
    v2 operator[](point_index k) const { return {p[2 * k], p[2 * k + 1]}; }
};

bool is_repeat(v2 a, v2 b) {
    const double size = larger(std::fabs(a.x), std::fabs(a.y));
    const double near = repeat_distance + repeat_relative * size;
    return std::fabs(a.x - b.x) <= near && std::fabs(a.y - b.y) <= near;
}

// A direction and the length it was made from.
struct heading {
    v2 d;
    double length;
};
heading heading_of(v2 from, v2 to) {
    const v2 v = to - from;
    const double length = std::sqrt(dot(v, v));
    return {v * (1.0 / length), length};
}

// The four vertices of a point, left and right of the segment's direction.
// What a segment needs to know of a ring to vouch for its triangles' orientation: every
// vertex sits exactly its core or outer offset to the side of the segment, moved along it by
// at most `reach` into the segment (or any distance out of it), within `extent` of the point,
// whose larger coordinate is at most `size` in magnitude. An unknown reach checks each one.
struct ring_shape {
    double reach = HUGE_VAL;
    double extent = HUGE_VAL;
    double size = HUGE_VAL;
    double core = 0, outer = 0;
};

struct ring {
    std::uint32_t left_outer, left_core, right_core, right_outer;
    ring_shape shape;
};

// The same vertices seen from a segment going the other way.
ring reversed(const ring& r) { return {r.right_outer, r.right_core, r.left_core, r.left_outer, r.shape}; }

ring_shape shape_of(const stroke_point& s, double reach, double extent) {
    return {reach, extent, larger(std::fabs(s.p.x), std::fabs(s.p.y)), s.b.core, s.b.outer};
}

// Whether the six triangles between rings a and b, a segment of `length` apart, are sure to
// be counter-clockwise with their float corners, and of nonzero area: each side's edge goes
// forward at least length - a.reach - b.reach, the rim is outer - core across and the core
// twice core, and no rounding to float (at most 2^-24 of the largest coordinate a corner)
// moves a cross product that far. Same widths at both ends only: that is where the edges'
// offsets are the same.
bool surely_counter_clockwise(const ring_shape& a, const ring_shape& b, double length, bool with_core) {
    if (!(a.core == b.core && a.outer == b.outer)) return false;
    const double advance = length - a.reach - b.reach;
    const double rim = a.outer - a.core;
    const double height = with_core ? smaller(rim, 2.0 * a.core) : rim;
    const double delta = 0x1p-21 * (larger(a.size, b.size) + larger(a.extent, b.extent));
    const double span = length + a.extent + b.extent;
    return advance > 0 && height > 0 && advance * height > 16.0 * delta * span + 8.0 * delta * delta;
}

// A rotation that cuts a turn into equal steps, each short enough for its radius.
struct arc_step {
    double c, s;  // the step's cosine and sine (s >= 0)
    int steps;
};

// The turn's cosine and sine in, halved until a step's chord keeps within arc_tolerance of
// the circle: square roots only, so every machine cuts the same steps to the same bits.
arc_step arc_steps(double c, double s, double radius, int most_steps) {
    arc_step a{c, s, 1};
    const double flat_enough = 4.0 * arc_tolerance / radius;
    while (a.steps < most_steps && 1.0 - a.c > flat_enough) {
        const double hc = std::sqrt((1.0 + a.c) * 0.5), hs = std::sqrt(larger(0.0, (1.0 - a.c) * 0.5));
        a.c = hc;
        a.s = hs;
        a.steps *= 2;
    }
    return a;
}

// u turned by one step; `sense` +1 turns it toward left_of(u).
inline v2 rotated(v2 u, const arc_step& a, double sense) {
    const double s = a.s * sense;
    return {u.x * a.c - u.y * s, u.x * s + u.y * a.c};
}

enum class joint_kind { miter, bevel, round, reversal };

// The one place that decides how a joint is drawn, from the turn's cosine c.
joint_kind joint_of(signed char style, double miter_limit, double c, double outer) {
    // A reversal to within about 1e-6 radians, the turn's cosine -1 or a hair above it: an
    // exact one, as its miter and inner corner (over 1 + c) would be out of all proportion.
    if (1.0 + c <= 1e-12) return joint_kind::reversal;
    // The outer corner's miter reaches outer * (1 / cos(half turn)); a bevel's chord,
    // outer * cos(half turn): nearly straight joints take the miter in every style.
    const double one_plus_c = 1.0 + c;
    if (flat_turn(outer, c)) return joint_kind::miter;
    if (style == LJ_round) return joint_kind::round;
    // The miter over the width is 1 / cos(half turn), sqrt(2 / (1 + c)): past the limit,
    // or with a limit of 1 or less or NaN, a bevel.
    if (style == LJ_miter && miter_limit > 1 && one_plus_c * miter_limit * miter_limit > 2.0)
        return joint_kind::miter;
    return joint_kind::bevel;
}

// Whether the two segments can share the joint's inner corner, where their inner edges
// cross: only if it lies within half of either segment, so that it never folds back past a
// short one. Where it cannot, each segment keeps its whole inner half and the joint splits.
bool inner_corner_shared(v2 d0, v2 d1, double len0, double len1, double outer) {
    const double twist = std::fabs(cross(d0, d1)), one_plus_c = 1.0 + dot(d0, d1);
    const double room = 0.5 * smaller(len0, len1);
    // Well within the room however the division below would round: the common case,
    // without a division.
    if (outer * twist <= 0.5 * room * one_plus_c) return true;
    return outer * (twist / one_plus_c) <= room;
}

// How far out the outer miter corner goes, as a factor of the miter vector (which reaches
// one unit across each segment): the outer offset, where the ramp runs parallel to the ideal
// kite's edges. But at a sharp turn that puts the ramp's far end ratio * (outer - half)
// beyond the ideal tip, pixels out for a line thinner than its ramp; there the corner is
// held 1.25 ramps beyond the ideal tip (short of where a pixel shows as spilt; nearer, the
// thin spike loses its ink), never nearer the point than the sides' own edges.
double miter_tip(const band& b, double one_plus_c, double ramp) {
    const double excess = b.outer - b.half, slack = 0.25 + 1.25 * ramp;
    if (excess * excess * 2.0 <= slack * slack * one_plus_c) return b.outer;
    const double ratio = std::sqrt(2.0 / one_plus_c);
    return larger(b.outer / ratio, smaller(b.outer, b.half + 1.25 * ramp / ratio));
}

enum class end_kind { fade, butt, round, square };

end_kind end_of(signed char cap) {
    if (cap == LC_butt) return end_kind::butt;
    if (cap == LC_round) return end_kind::round;
    if (cap == LC_square) return end_kind::square;
    return end_kind::fade;
}

// One piece of output: vertices and triangles, handed on when the next group would not fit.
// Into a triangle batch whose arrays have room for a whole piece already, the piece is
// written straight into them and recorded as it is handed on; else (and into any other
// sink) it is made on the stack and handed on to be copied, which grows the batch by what
// the piece takes. Either way the batch records the same bits. A vertex's number is its
// index in the arrays written to, the batch's own or the piece's.
struct mesh {
    std::size_t vertices = 0;
    std::size_t indices = 0;
    std::size_t vertex_end = mesh_vertex_room;  // room up to here
    std::size_t index_end = 3 * mesh_triangle_room;
    float* xy = own_xy;
    float* rgba = own_rgba;
    std::uint32_t* index = own_index;
    triangle_batch* batch = nullptr;  // written in place
    float own_xy[2 * mesh_vertex_room];
    float own_rgba[4 * mesh_vertex_room];
    std::uint32_t own_index[3 * mesh_triangle_room];

    mesh() = default;
    mesh(const mesh&) = delete;
    mesh& operator=(const mesh&) = delete;

    // The next piece written into `b` itself from its recorded end on, where it has room
    // for a whole one; else on the stack.
    void start(triangle_batch* b) {
        const detail::batch_room room = b ? detail::room_of(*b) : detail::batch_room{};
        const std::size_t v = b ? b->vertex_count() : 0, i = b ? b->index_count() : 0;
        if (b && room.vertex_end >= v && room.vertex_end - v >= mesh_vertex_room && room.index_end >= i &&
            room.index_end - i >= 3 * mesh_triangle_room) {
            batch = b;
            vertices = v;
            indices = i;
            xy = room.xy;
            rgba = room.rgba;
            index = room.index;
            vertex_end = v + mesh_vertex_room;
            index_end = i + 3 * mesh_triangle_room;
            return;
        }
        batch = nullptr;
        vertices = 0;
        indices = 0;
        xy = own_xy;
        rgba = own_rgba;
        index = own_index;
        vertex_end = mesh_vertex_room;
        index_end = 3 * mesh_triangle_room;
    }

    std::uint32_t add(v2 p, const Color& c) {
        const std::size_t n = vertices++;
        xy[2 * n] = static_cast<float>(p.x);
        xy[2 * n + 1] = static_cast<float>(p.y);
        std::memcpy(rgba + 4 * n, &c, sizeof c);
        return static_cast<std::uint32_t>(n);
    }
    // Four vertices in a row, a ring's from left to right: rim, core, core, rim colours.
    std::uint32_t add4(v2 a, v2 b, v2 c, v2 d, const Color& rim, const Color& core) {
        const std::size_t n = vertices;
        float* p = xy + 2 * n;
        p[0] = static_cast<float>(a.x);
        p[1] = static_cast<float>(a.y);
        p[2] = static_cast<float>(b.x);
        p[3] = static_cast<float>(b.y);
        p[4] = static_cast<float>(c.x);
        p[5] = static_cast<float>(c.y);
        p[6] = static_cast<float>(d.x);
        p[7] = static_cast<float>(d.y);
        float* q = rgba + 4 * n;
        std::memcpy(q, &rim, sizeof rim);
        std::memcpy(q + 4, &core, sizeof core);
        std::memcpy(q + 8, &core, sizeof core);
        std::memcpy(q + 12, &rim, sizeof rim);
        vertices = n + 4;
        return static_cast<std::uint32_t>(n);
    }
    // Twice the signed area of (a, b, c) as a triangle batch measures it: in double, from the
    // float positions, where the differences and their products are exact and the sign is
    // therefore the true one of the float corners. Negative is counter-clockwise on screen.
    double cross_of(std::uint32_t a, std::uint32_t b, std::uint32_t c) const {
        const double ax = xy[2 * a], ay = xy[2 * a + 1];
        return (xy[2 * b] - ax) * (xy[2 * c + 1] - ay) - (xy[2 * b + 1] - ay) * (xy[2 * c] - ax);
    }
    void put(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        std::uint32_t* out = index + indices;
        out[0] = a;
        out[1] = b;
        out[2] = c;
        indices += 3;
    }
    // Every triangle leaves counter-clockwise, and one that covers no pixel not at all: a
    // batch takes the piece as it is, and any sink sees one orientation.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const double k = cross_of(a, b, c);
        if (!(k < 0) && !(k > 0)) return;  // flat, coincident or not a number
        if (k > 0) std::swap(a, b);
        put(a, b, c);
    }
    // `two`: for a line of one colour and width, whose vertices have its core's colour or its
    // rims', those two.
    // A piece without triangles records nothing, its vertices neither, as a batch takes it.
    void hand_on(const detail::two_colors* two) {
        if (batch) {
            if (indices > index_end - 3 * mesh_triangle_room) detail::batch_commit(*batch, vertices, indices, two);
            start(batch);
            return;
        }
        const int n = static_cast<int>(vertices), m = static_cast<int>(indices);
        if (!detail::append_oriented_mesh(current_vertex_sink(), xy, rgba, two, n, index, m))
            draw_indexed_triangles(xy, rgba, n, index, m);
        start(detail::exact_batch(current_vertex_sink()));
    }
    // A vertex of the piece handed on, copied into the new one.
    std::uint32_t carry(const float* old_xy, const float* old_rgba, std::uint32_t v) {
        const std::size_t n = vertices++;
        std::memcpy(xy + 2 * n, old_xy + 2 * v, 2 * sizeof(float));
        std::memcpy(rgba + 4 * n, old_rgba + 4 * v, 4 * sizeof(float));
        return static_cast<std::uint32_t>(n);
    }
};

static_assert(sizeof(Color) == 4 * sizeof(float), "a colour is four floats");

// A line's core colour and its rims', which is the same with alpha 0: two colours that
// differ in alpha if at all. Out of line, so that its floats take no room in the frame that
// draws the line.
[[gnu::noinline]] detail::two_colors two_colors_of(const Color& core, const Color& rim) {
    float c[4], r[4];
    std::memcpy(c, &core, sizeof c);
    std::memcpy(r, &rim, sizeof r);
    detail::two_colors two;
    std::memcpy(&two.alpha_bits, c + 3, sizeof two.alpha_bits);
    two.with_alpha = detail::rgba8_of(c);
    two.other = detail::rgba8_of(r);
    return two;
}

// A ring's two colours, ready to be stored.
struct ring_colors {
#if defined(__SSE2__)
    __m128 rim, core;
    ring_colors(const Color& r, const Color& c) : rim(_mm_loadu_ps(&r.r)), core(_mm_loadu_ps(&c.r)) {}
#else
    Color rim, core;
    ring_colors(const Color& r, const Color& c) : rim(r), core(c) {}
#endif
};

static_assert(offsetof(Color, r) == 0 && offsetof(Color, a) == 3 * sizeof(float), "a colour is r, g, b, a");

// A miter ring of a line of one band at p, its corners outer and core times the miter vector
// to either side (without a core, the point itself between them), from left to right. The
// same sums and the same rounding to float either way: two lanes of SSE2 are two doubles.
inline void write_miter_ring(float* xy, float* rgba, v2 p, v2 miter, double core, double outer, bool with_core,
                             const ring_colors& colors) {
#if defined(__SSE2__)
    const __m128d at = _mm_set_pd(p.y, p.x), m = _mm_set_pd(miter.y, miter.x);
    const __m128d to_outer = _mm_mul_pd(m, _mm_set1_pd(outer));
    const __m128 left_outer = _mm_cvtpd_ps(_mm_add_pd(at, to_outer));
    const __m128 right_outer = _mm_cvtpd_ps(_mm_sub_pd(at, to_outer));
    _mm_storeu_ps(rgba, colors.rim);
    _mm_storeu_ps(rgba + 4, colors.core);
    if (with_core) {
        const __m128d to_core = _mm_mul_pd(m, _mm_set1_pd(core));
        const __m128 left_core = _mm_cvtpd_ps(_mm_add_pd(at, to_core));
        const __m128 right_core = _mm_cvtpd_ps(_mm_sub_pd(at, to_core));
        _mm_storeu_ps(xy, _mm_movelh_ps(left_outer, left_core));
        _mm_storeu_ps(xy + 4, _mm_movelh_ps(right_core, right_outer));
        _mm_storeu_ps(rgba + 8, colors.core);
        _mm_storeu_ps(rgba + 12, colors.rim);
    } else {
        _mm_storeu_ps(xy, _mm_movelh_ps(left_outer, _mm_cvtpd_ps(at)));
        _mm_storel_pi(reinterpret_cast<__m64*>(xy + 4), right_outer);
        _mm_storeu_ps(rgba + 8, colors.rim);
    }
#else
    const v2 to_outer = miter * outer;
    xy[0] = static_cast<float>(p.x + to_outer.x);
    xy[1] = static_cast<float>(p.y + to_outer.y);
    std::memcpy(rgba, &colors.rim, sizeof colors.rim);
    std::memcpy(rgba + 4, &colors.core, sizeof colors.core);
    if (with_core) {
        const v2 to_core = miter * core;
        xy[2] = static_cast<float>(p.x + to_core.x);
        xy[3] = static_cast<float>(p.y + to_core.y);
        xy[4] = static_cast<float>(p.x - to_core.x);
        xy[5] = static_cast<float>(p.y - to_core.y);
        xy[6] = static_cast<float>(p.x - to_outer.x);
        xy[7] = static_cast<float>(p.y - to_outer.y);
        std::memcpy(rgba + 8, &colors.core, sizeof colors.core);
        std::memcpy(rgba + 12, &colors.rim, sizeof colors.rim);
    } else {
        xy[2] = static_cast<float>(p.x);
        xy[3] = static_cast<float>(p.y);
        xy[4] = static_cast<float>(p.x - to_outer.x);
        xy[5] = static_cast<float>(p.y - to_outer.y);
        std::memcpy(rgba + 8, &colors.rim, sizeof colors.rim);
    }
#endif
}

// The segment between two miter rings written one after the other, the second from vertex
// k on: the same indices, in the same order, as segment()'s quads, as offsets from k.
inline std::size_t chained_segment(std::uint32_t* out, std::uint32_t k, bool with_core) {
    // Left rim, core, right rim; the ring before is k - 4 .. k - 1.
    alignas(16) static constexpr std::int32_t cored[20] = {-4, 0, 1, -4, 1, -3, -3, 1, 2, -3,
                                                           2,  -2, -2, 2, 3, -2, 3, -1, 0, 0};
    // Left rim, right rim; the ring before is k - 3, k - 2 (its one core vertex), k - 1.
    alignas(16) static constexpr std::int32_t coreless[12] = {-3, 0, 1, -3, 1, -2, -2, 1, 2, -2, 2, -1};
#if defined(__SSE2__)
    const __m128i base = _mm_set1_epi32(static_cast<int>(k));
    const auto put4 = [&](int at, const std::int32_t* from) {
        const __m128i v = _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(from)), base);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), v);
    };
    if (with_core) {
        put4(0, cored);
        put4(4, cored + 4);
        put4(8, cored + 8);
        put4(12, cored + 12);
        const __m128i v = _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(cored + 16)), base);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), v);
        return 18;
    }
    put4(0, coreless);
    put4(4, coreless + 4);
    put4(8, coreless + 8);
    return 12;
#else
    const std::int32_t* from = with_core ? cored : coreless;
    const int n = with_core ? 18 : 12;
    for (int t = 0; t < n; ++t) out[t] = k + static_cast<std::uint32_t>(from[t]);
    return static_cast<std::size_t>(n);
#endif
}

class stroker {
public:
    stroker(const reader& in, const polyline_opt& opt, double cap_ramp)
        : in_(in), opt_(opt), cap_ramp_(cap_ramp), cap_(end_of(opt.cap)), miter_style_(opt.joint_style == LJ_miter && opt.miter_limit > 1) {
        m_.start(detail::exact_batch(current_vertex_sink()));
        if (!in.is_uniform) return;
        const band& b = in.uniform.b;
        const double excess = b.outer - b.half, slack = 0.25 + 1.25 * in.side_ramp;
        const double rim = b.outer - b.core;
        u_ = {b.core, b.outer, excess * excess * 2.0, slack * slack, b.core > 0 ? smaller(rim, 2.0 * b.core) : rim,
              b.core > 0};
    }
    // Hands on what the last piece holds. Not a destructor's work: a sink may throw.
    void finish() { hand_on(); }

    void open_run(point_index first, point_index end);
    // The piece handed on; on a line of one colour and width, told that its vertices have
    // two colours.
    void hand_on() {
        if (!in_.is_uniform) return m_.hand_on(nullptr);
        const detail::two_colors two = two_colors_of(in_.uniform.core, in_.uniform.rim);
        m_.hand_on(&two);
    }
    void closed_loop(int count);

private:
    // The next point from `from` on (before `end`) that is not a repeat of `last`, or end.
    point_index next_kept(point_index from, point_index end, v2 last) const {
        while (from < end && is_repeat(in_.point(from), last)) ++from;
        return from;
    }

    // `shift` is how far `at` is from s.p along the segment, into it where positive.
    ring ring_at(const stroke_point& s, v2 at, v2 n, double shift) {
        const v2 outer = n * s.b.outer, core = n * s.b.core;
        const std::uint32_t k = m_.add4(at + outer, at + core, at - core, at - outer, s.rim, s.core);
        return {k, k + 1, k + 2, k + 3, shape_of(s, larger(shift, 0.0), s.b.outer + std::fabs(shift))};
    }
    // A miter joint's one ring, left to right, its outer corners `left` and `right` times the
    // miter vector out from the point. Without a core its two core corners are the point
    // itself, one vertex.
    ring miter_ring(const stroke_point& s, v2 miter, double left, double right, const ring_shape& shape) {
        const std::uint32_t lo = m_.add(s.p + miter * left, s.rim);
        if (!(s.b.core > 0)) {
            const std::uint32_t c = m_.add(s.p, s.core);
            return {lo, c, c, m_.add(s.p - miter * right, s.rim), shape};
        }
        const std::uint32_t lc = m_.add(s.p + miter * s.b.core, s.core);
        const std::uint32_t rc = m_.add(s.p - miter * s.b.core, s.core);
        return {lo, lc, rc, m_.add(s.p - miter * right, s.rim), shape};
    }
    // The six triangles between two rings; with no core (a line thinner than its ramp,
    // whose core vertices coincide) its two cover nothing and are left out.
    void segment(const ring& a, const ring& b, double length) {
        const std::uint32_t v0[4] = {a.left_outer, a.left_core, a.right_core, a.right_outer};
        const std::uint32_t v1[4] = {b.left_outer, b.left_core, b.right_core, b.right_outer};
        const bool with_core = a.shape.core > 0 || b.shape.core > 0;
        if (!surely_counter_clockwise(a.shape, b.shape, length, with_core)) {
            for (int k = 0; k < 3; ++k) {
                m_.triangle(v0[k], v1[k], v1[k + 1]);
                m_.triangle(v0[k], v1[k + 1], v0[k + 1]);
            }
            return;
        }
        std::uint32_t* out = m_.index + m_.indices;
        quad(out, a.left_outer, a.left_core, b.left_outer, b.left_core);
        if (with_core) quad(out += 6, a.left_core, a.right_core, b.left_core, b.right_core);
        quad(out + 6, a.right_core, a.right_outer, b.right_core, b.right_outer);
        m_.indices = static_cast<std::size_t>(out + 12 - m_.index);
    }
    // The two triangles between edge a0-a1 of one ring and b0-b1 of the next.
    static void quad(std::uint32_t* out, std::uint32_t a0, std::uint32_t a1, std::uint32_t b0, std::uint32_t b1) {
        out[0] = a0;
        out[1] = b0;
        out[2] = b1;
        out[3] = a0;
        out[4] = b1;
        out[5] = a1;
    }

    // Makes room for a group of this many vertices and triangles, carrying the rings still
    // to be joined into the next piece.
    void make_room(int vertices, int triangles) {
        const std::size_t v = static_cast<std::size_t>(vertices), i = 3 * static_cast<std::size_t>(triangles);
        if (m_.vertices + v <= m_.vertex_end && m_.indices + i <= m_.index_end) return;
        start_piece();
    }
    void start_piece();

    // An arc of `steps` around s.p from u0 (whose core and outer vertices are c0, o0) to u1
    // (c1, o1), its core fanned from `hub`.
    void arc(const stroke_point& s, v2 u0, const arc_step& a, double sense, std::uint32_t hub,
             std::uint32_t c0, std::uint32_t o0, std::uint32_t c1, std::uint32_t o1);
    int arc_vertices(const arc_step& a) const { return 2 * (a.steps - 1); }
    int arc_triangles(const arc_step& a) const { return 3 * a.steps; }

    // The end of a line, or of an arm at an exact reversal, beyond the ring r at `at`: n is
    // the segment's left normal, e points out of the line, and a flat end's outer edge is
    // `reach` beyond the ring.
    void end_beyond(const stroke_point& s, const ring& r, v2 at, v2 n, v2 e, end_kind kind, double reach);
    int end_vertices(const stroke_point& s, end_kind kind) const;
    int end_triangles(const stroke_point& s, end_kind kind) const;
    arc_step half_disc_steps(const stroke_point& s) const {
        return arc_steps(0.0, 1.0, s.b.outer, most_arc_steps / 2);
    }

    // The ring that starts (or ends) a line at s, e pointing out of it along a segment of
    // `length` whose left normal is n.
    ring line_end(const stroke_point& s, v2 n, v2 e, double length);

    // A joint at s between headings h0 and h1: the ring the incoming segment ends on, and the
    // ring the outgoing one starts from.
    // Room for it, and the segment before it, is made first.
    void joint(const stroke_point& s, const heading& h0, const heading& h1, ring& incoming, ring& outgoing);
    // The commonest joint, decided and drawn in one place: a miter (the style's within its
    // limit, or any style's too flat to differ) whose inner corner is shared and whose outer
    // corner sits at its offset, with room in the piece. The vertices joint() would make, bit
    // for bit; false, with nothing drawn, leaves any other joint to it.
    bool common_miter(const stroke_point& s, const heading& h0, const heading& h1, ring& r);
    // The joints of a line of one width and colour, each with the segment before it, from
    // point i (at p, reached along h0) on until a repeated point or the end: common_miter's
    // corners drawn in place without its per-point bookkeeping (three where the line has no
    // core, whose two core corners are one), and every other joint handed to joint(). Returns the point it stopped on, with p and h0 moved there; the
    // general path goes on from it.
    point_index uniform_run(point_index i, point_index end, v2& p, heading& h0);
    template <class Points>
    point_index uniform_miters(Points points, point_index i, point_index end, v2& p, heading& h0);
    // A joint whose segments cannot share its inner corner: each its own square end there.
    void split_joint(const stroke_point& s, joint_kind kind, const arc_step& a, v2 n0, v2 n1, double turn,
                     ring& incoming, ring& outgoing);
    // How both arms end at an exact reversal: a half disc for round joints, else flat.
    end_kind reversal_end() const { return opt_.joint_style == LJ_round ? end_kind::round : end_kind::butt; }

    const reader& in_;
    const polyline_opt& opt_;
    double cap_ramp_;
    end_kind cap_;
    bool miter_style_;  // miter joints with a limit that leaves any
    // A uniform line's tests and offsets that uniform_miters would otherwise make each point.
    struct uniform_terms {
        double core, outer;
        double tip_excess;  // miter_tip keeps the corner at outer where this is at most
        double tip_slack;   // this times 1 + c
        double height;      // the narrowest band a segment's triangles span
        bool with_core;
    } u_{};
    mesh m_;
    ring current_{};      // the ring the next segment starts from
    ring loop_start_{};   // a closed line's first ring, which its last segment ends on
    int carried_ = 0;     // how many of those two are live
};

void stroker::start_piece() {
    float old_xy[2 * 8], old_rgba[4 * 8];
    ring* const live[2] = {&current_, &loop_start_};
    std::uint32_t* slots[8];
    int n = 0;
    for (int r = 0; r < carried_; ++r)
        for (std::uint32_t* v : {&live[r]->left_outer, &live[r]->left_core, &live[r]->right_core, &live[r]->right_outer})
            slots[n++] = v;
    for (int k = 0; k < n; ++k) {
        std::memcpy(old_xy + 2 * k, m_.xy + 2 * *slots[k], 2 * sizeof(float));
        std::memcpy(old_rgba + 4 * k, m_.rgba + 4 * *slots[k], 4 * sizeof(float));
    }
    hand_on();
    for (int k = 0; k < n; ++k) *slots[k] = m_.carry(old_xy, old_rgba, static_cast<std::uint32_t>(k));
}

void stroker::arc(const stroke_point& s, v2 u0, const arc_step& a, double sense, std::uint32_t hub,
                  std::uint32_t c0, std::uint32_t o0, std::uint32_t c1, std::uint32_t o1) {
    v2 u = u0;
    std::uint32_t pc = c0, po = o0;
    for (int k = 1; k <= a.steps; ++k) {
        std::uint32_t cc = c1, co = o1;
        if (k < a.steps) {
            u = rotated(u, a, sense);
            cc = m_.add(s.p + u * s.b.core, s.core);
            co = m_.add(s.p + u * s.b.outer, s.rim);
        }
        if (pc != hub) m_.triangle(hub, pc, cc);
        m_.triangle(pc, po, co);
        m_.triangle(pc, co, cc);
        pc = cc;
        po = co;
    }
}

int stroker::end_vertices(const stroke_point& s, end_kind kind) const {
    return kind == end_kind::round ? 2 * arc_vertices(half_disc_steps(s)) + 2 : 4;
}
int stroker::end_triangles(const stroke_point& s, end_kind kind) const {
    return kind == end_kind::round ? 2 * arc_triangles(half_disc_steps(s)) : 6;
}

void stroker::end_beyond(const stroke_point& s, const ring& r, v2 at, v2 n, v2 e, end_kind kind, double reach) {
    if (kind == end_kind::round) {
        // Two quarter turns, n to e to -n, fanned from the left core vertex.
        const arc_step a = half_disc_steps(s);
        const double sense = cross(n, e) > 0 ? 1.0 : -1.0;
        const std::uint32_t tip_core = m_.add(s.p + e * s.b.core, s.core);
        const std::uint32_t tip_outer = m_.add(s.p + e * s.b.outer, s.rim);
        arc(s, n, a, sense, r.left_core, r.left_core, r.left_outer, tip_core, tip_outer);
        arc(s, e, a, sense, r.left_core, tip_core, tip_outer, r.right_core, r.right_outer);
        return;
    }
    // The ramp across the end, and a corner on each side where it meets the side's ramp.
    const v2 beyond = at + e * reach;
    const std::uint32_t left = m_.add(beyond + n * s.b.outer, s.rim);
    const std::uint32_t right = m_.add(beyond - n * s.b.outer, s.rim);
    if (!(s.b.core > 0)) {
        // No core: the corners from the point, the end as full as it can be.
        m_.triangle(r.left_core, right, left);
        m_.triangle(r.left_outer, r.left_core, left);
        m_.triangle(r.right_core, r.right_outer, right);
        return;
    }
    // Each corner is split along its diagonal from the side's outer edge to the end's, so
    // that its alpha (1 - u - v across the two ramps) never passes the exact coverage of the
    // corner, (1 - u)(1 - v); the other diagonal would give 1 - max(u, v), never less.
    const std::uint32_t end_left = m_.add(beyond + n * s.b.core, s.rim);
    const std::uint32_t end_right = m_.add(beyond - n * s.b.core, s.rim);
    m_.triangle(r.left_core, r.right_core, end_right);
    m_.triangle(r.left_core, end_right, end_left);
    m_.triangle(r.left_outer, r.left_core, end_left);
    m_.triangle(r.left_outer, end_left, left);
    m_.triangle(r.right_core, r.right_outer, end_right);
    m_.triangle(end_right, r.right_outer, right);
}

// Where an end's ring goes, out of the line from the end point, before a short segment
// limits it: half a ramp inside the ideal end, whose ramp is centred there. The fading cap's
// ideal end is half a ramp short of the end point, the butt's on it, the square's half a
// width beyond; a round end keeps the ring on the end point, its half disc beyond.
double end_shift(end_kind kind, double half, double ramp) {
    switch (kind) {
        case end_kind::fade: return -ramp;
        case end_kind::butt: return -0.5 * ramp;
        case end_kind::square: return half - 0.5 * ramp;
        case end_kind::round: break;
    }
    return 0.0;
}

ring stroker::line_end(const stroke_point& s, v2 n, v2 e, double length) {
    // The segment to the ring is drawn in the same piece.
    make_room(4 + end_vertices(s, cap_), end_triangles(s, cap_) + 6);
    // The ring may not go back further than half the segment.
    const double shift = larger(end_shift(cap_, s.b.half, cap_ramp_), -0.5 * length);
    const v2 at = s.p + e * shift;
    const ring r = ring_at(s, at, n, -shift);
    end_beyond(s, r, at, n, e, cap_, cap_ramp_);
    return r;
}

void stroker::joint(const stroke_point& s, const heading& h0, const heading& h1, ring& incoming, ring& outgoing) {
    const double c = dot(h0.d, h1.d), turn = cross(h0.d, h1.d);
    const joint_kind kind = joint_of(opt_.joint_style, opt_.miter_limit, c, s.b.outer);
    const v2 n0 = left_of(h0.d), n1 = left_of(h1.d);
    if (kind == joint_kind::miter) {
        make_room(4, 6);
    } else if (kind == joint_kind::reversal) {
        make_room(4 + end_vertices(s, reversal_end()), end_triangles(s, reversal_end()) + 6);
        // Both arms end here, on the same four vertices seen from either side.
        // The ideal stroke ends on the joint point, so a butt's ring stands half a ramp back
        // along both arms (no further than half the shorter one) and its ramp is centred on
        // the point; a half disc's ring stays on the point, the disc's centre.
        // The arms' directions differ from opposite by up to about 1.5e-6 radians, which
        // moves the ring's corners along the outgoing one by as much of the outer offset.
        const end_kind end = reversal_end();
        const double back =
            end == end_kind::round ? 0.0 : smaller(0.5 * in_.side_ramp, 0.5 * smaller(h0.length, h1.length));
        const v2 at = s.p - h0.d * back;
        incoming = ring_at(s, at, n0, back);
        incoming.shape.reach = back + 2e-6 * s.b.outer;
        outgoing = reversed(incoming);
        end_beyond(s, incoming, at, n0, h0.d, end, back + 0.5 * in_.side_ramp);
        return;
    }
    arc_step a{};
    if (kind == joint_kind::round) a = arc_steps(c, std::fabs(turn), s.b.outer, most_arc_steps);
    if (!inner_corner_shared(h0.d, h1.d, h0.length, h1.length, s.b.outer)) {
        split_joint(s, kind, a, n0, n1, turn, incoming, outgoing);
        return;
    }
    if (kind == joint_kind::round) {
        make_room(6 + arc_vertices(a), arc_triangles(a) + 6);
    } else if (kind == joint_kind::bevel) {
        make_room(6, 3 + 6);
    }
    // The miter offset: one unit along both normals at once.
    const double over_one_plus_c = 1.0 / (1.0 + c);
    const v2 miter = (n0 + n1) * over_one_plus_c;
    const double inner_side = turn > 0 ? 1.0 : -1.0;  // the turn's inside: left when turning left
    const v2 inner_core = s.p + miter * (inner_side * s.b.core);
    const v2 inner_outer = s.p + miter * (inner_side * s.b.outer);
    // The inner corner goes outer * tan(half turn) along each segment, into it, and the outer
    // miter corner lies outer / cos(half turn) from the point, at most outer * (1 + tan).
    const double tan_half = std::fabs(turn) * over_one_plus_c;
    const ring_shape shape = shape_of(s, s.b.outer * tan_half, s.b.outer * (1.0 + tan_half));
    if (kind == joint_kind::miter) {
        const double tip = miter_tip(s.b, 1.0 + c, in_.side_ramp);
        // A corner held in is no longer its offset to the side: checked triangle by triangle.
        const ring_shape miter_shape = tip == s.b.outer ? shape : shape_of(s, HUGE_VAL, HUGE_VAL);
        incoming = miter_ring(s, miter, turn > 0 ? s.b.outer : tip, turn > 0 ? tip : s.b.outer, miter_shape);
        outgoing = incoming;
        return;
    }
    // Bevel and round: the inside shared, the outside split between the two segments' own
    // edges, and the gap between them filled.
    const v2 u0 = n0 * -inner_side, u1 = n1 * -inner_side;
    const std::uint32_t ic = m_.add(inner_core, s.core), io = m_.add(inner_outer, s.rim);
    const std::uint32_t ac = m_.add(s.p + u0 * s.b.core, s.core), ao = m_.add(s.p + u0 * s.b.outer, s.rim);
    const std::uint32_t bc = m_.add(s.p + u1 * s.b.core, s.core), bo = m_.add(s.p + u1 * s.b.outer, s.rim);
    incoming = turn > 0 ? ring{io, ic, ac, ao, shape} : ring{ao, ac, ic, io, shape};
    outgoing = turn > 0 ? ring{io, ic, bc, bo, shape} : ring{bo, bc, ic, io, shape};
    if (kind == joint_kind::round) {
        arc(s, u0, a, turn > 0 ? 1.0 : -1.0, ic, ac, ao, bc, bo);
        return;
    }
    m_.triangle(ic, ac, bc);
    m_.triangle(ac, ao, bo);
    m_.triangle(ac, bo, bc);
}

// Whether a split miter joint's six fill triangles (from the point, its two ends' outer-side
// corners and the miter corners at core and `tip`) keep their turn and a nonzero area with
// their float corners. Each one's cross product is tan(half turn) times one of core^2,
// core (tip - core), core (outer - core), (tip - core) outer, (outer - core) tip; every
// corner lies within reach of the point (the miter is at most 1 + tan(half turn) long), and
// rounding to float moves one by at most 2^-24 of its largest coordinate, which the bound
// below takes eight times over, as surely_counter_clockwise does.
bool split_fill_surely_turns(const stroke_point& s, double tip, double one_plus_c, double turn) {
    const double core = s.b.core, outer = s.b.outer;
    if (!(core > 0)) return false;
    const double tan_half = std::fabs(turn) / one_plus_c;
    const double least = smaller(smaller(core * core, core * (tip - core)), smaller(core * (outer - core), (tip - core) * outer));
    const double reach = larger(outer, tip * (1.0 + tan_half));
    const double delta = 0x1p-21 * (larger(std::fabs(s.p.x), std::fabs(s.p.y)) + reach);
    return tip > core && tan_half * least > 16.0 * delta * reach + 8.0 * delta * delta;
}

void stroker::split_joint(const stroke_point& s, joint_kind kind, const arc_step& a, v2 n0, v2 n1, double turn,
                          ring& incoming, ring& outgoing) {
    const int fill_vertices = kind == joint_kind::round ? arc_vertices(a) : kind == joint_kind::miter ? 2 : 0;
    const int fill_triangles = kind == joint_kind::round ? arc_triangles(a) : kind == joint_kind::miter ? 6 : 3;
    make_room(9 + fill_vertices, fill_triangles + 6);
    // Each segment ends square on the joint point, its inner half whole; inside the turn the
    // two overlap, and outside it the wedge between their ends is filled from the point.
    incoming = ring_at(s, s.p, n0, 0.0);
    outgoing = ring_at(s, s.p, n1, 0.0);
    const bool left_turn = turn > 0;
    const std::uint32_t ac = left_turn ? incoming.right_core : incoming.left_core;
    const std::uint32_t ao = left_turn ? incoming.right_outer : incoming.left_outer;
    const std::uint32_t bc = left_turn ? outgoing.right_core : outgoing.left_core;
    const std::uint32_t bo = left_turn ? outgoing.right_outer : outgoing.left_outer;
    const std::uint32_t hub = m_.add(s.p, s.core);
    const double inner_side = left_turn ? 1.0 : -1.0;
    const v2 u0 = n0 * -inner_side;
    if (kind == joint_kind::round) {
        arc(s, u0, a, inner_side, hub, ac, ao, bc, bo);
        return;
    }
    if (kind == joint_kind::miter) {
        const double one_plus_c = 1.0 + dot(n0, n1);
        const v2 miter = (n0 + n1) * (1.0 / one_plus_c);
        const double tip = miter_tip(s.b, one_plus_c, in_.side_ramp);
        const std::uint32_t mc = m_.add(s.p - miter * (inner_side * s.b.core), s.core);
        const std::uint32_t mo = m_.add(s.p - miter * (inner_side * tip), s.rim);
        if (split_fill_surely_turns(s, tip, one_plus_c, turn)) {
            // All six turn as the wedge does, from the incoming end to the outgoing one:
            // clockwise as written here for a left turn, so their first two corners swap.
            if (left_turn) {
                m_.put(ac, hub, mc);
                m_.put(mc, hub, bc);
                m_.put(ao, ac, mo);
                m_.put(mo, ac, mc);
                m_.put(mo, mc, bo);
                m_.put(bo, mc, bc);
            } else {
                m_.put(hub, ac, mc);
                m_.put(hub, mc, bc);
                m_.put(ac, ao, mo);
                m_.put(ac, mo, mc);
                m_.put(mc, mo, bo);
                m_.put(mc, bo, bc);
            }
            return;
        }
        m_.triangle(hub, ac, mc);
        m_.triangle(hub, mc, bc);
        m_.triangle(ac, ao, mo);
        m_.triangle(ac, mo, mc);
        m_.triangle(mc, mo, bo);
        m_.triangle(mc, bo, bc);
        return;
    }
    m_.triangle(hub, ac, bc);
    m_.triangle(ac, ao, bo);
    m_.triangle(ac, bo, bc);
}

bool stroker::common_miter(const stroke_point& s, const heading& h0, const heading& h1, ring& r) {
    if (m_.vertices + 4 > m_.vertex_end || m_.indices + 18 > m_.index_end) return false;
    const double c = dot(h0.d, h1.d), turn = cross(h0.d, h1.d);
    const double one_plus_c = 1.0 + c;
    if (one_plus_c <= 1e-12) return false;
    const bool flat = flat_turn(s.b.outer, c);
    if (!flat && !(miter_style_ && one_plus_c * opt_.miter_limit * opt_.miter_limit > 2.0)) return false;
    if (!inner_corner_shared(h0.d, h1.d, h0.length, h1.length, s.b.outer)) return false;
    if (miter_tip(s.b, one_plus_c, in_.side_ramp) != s.b.outer) return false;
    const double over_one_plus_c = 1.0 / (1.0 + c);
    const v2 miter = (left_of(h0.d) + left_of(h1.d)) * over_one_plus_c;
    const double tan_half = std::fabs(turn) * over_one_plus_c;
    r = miter_ring(s, miter, s.b.outer, s.b.outer, shape_of(s, s.b.outer * tan_half, s.b.outer * (1.0 + tan_half)));
    return true;
}

point_index stroker::uniform_run(point_index i, point_index end, v2& p, heading& h0) {
    const compact_line& l = in_.line;
    if (l.vec2) return uniform_miters(vec2_points{l.vec2}, i, end, p, h0);
    if (l.doubles) return uniform_miters(pair_points<double>{l.doubles}, i, end, p, h0);
    return uniform_miters(pair_points<float>{l.floats}, i, end, p, h0);
}

template <class Points>
point_index stroker::uniform_miters(Points points, point_index i, point_index end, v2& p_at, heading& h0_at) {
    // A closed line's run that goes on through its first point reads it again from 0: up
    // to the count directly, and from there on shifted back by it.
    const point_index shift = i >= in_.count ? in_.count : 0;
    const point_index stop = shift == 0 && end > in_.count ? point_index{in_.count} : end;
    const Color core_color = in_.uniform.core, rim_color = in_.uniform.rim;
    const double core = u_.core, outer = u_.outer, limit = opt_.miter_limit, height = u_.height;
    const double tip_excess = u_.tip_excess, tip_slack = u_.tip_slack;
    const bool miter_style = miter_style_, with_core = u_.with_core;
    v2 p = p_at, d0 = h0_at.d;
    double len0 = h0_at.length;
    double size_p = larger(std::fabs(p.x), std::fabs(p.y));
    // The ring the next segment starts from, and its shape, as plain numbers.
    std::uint32_t lo = current_.left_outer, lc = current_.left_core, rc = current_.right_core,
                  ro = current_.right_outer;
    double reach_a = current_.shape.reach, extent_a = current_.shape.extent, size_a = current_.shape.size;
    // The joint point as the general path takes it: all but its place is the line's.
    stroke_point here = in_.uniform;
    const ring_colors colors(rim_color, core_color);
    // The piece's state in locals, written back around the general path's joints: its
    // stores through the arrays would else have it read again.
    std::size_t nv = m_.vertices, ni = m_.indices, v_end = m_.vertex_end, i_end = m_.index_end;
    float* mxy = m_.xy;
    float* mrgba = m_.rgba;
    std::uint32_t* mindex = m_.index;
    // Whether the ring the next segment starts from is the last one written here, just
    // before the next.
    bool chained = false;
    for (; i + 1 < stop; ++i) {
        const v2 q = points[i + 1 - shift];
        // is_repeat(q, p), whose size of q is also its ring's once q is the joint point.
        const double size_q = larger(std::fabs(q.x), std::fabs(q.y));
        const double near = repeat_distance + repeat_relative * size_q;
        if (std::fabs(q.x - p.x) <= near && std::fabs(q.y - p.y) <= near) break;
        const v2 v = q - p;
        const double len1 = std::sqrt(dot(v, v));
        const v2 d1 = v * (1.0 / len1);
        const double c = dot(d0, d1), turn = cross(d0, d1);
        const double one_plus_c = 1.0 + c;
        const bool flat = flat_turn(outer, c);
        if (nv + 4 > v_end || ni + 18 > i_end || one_plus_c <= 1e-12 ||
            (!flat && !(miter_style && one_plus_c * limit * limit > 2.0)) ||
            !(tip_excess <= tip_slack * one_plus_c) || !inner_corner_shared(d0, d1, len0, len1, outer)) {
            // Any other joint as the general path draws it, which may start a new piece.
            here.p = p;
            ring incoming, outgoing;
            current_ = ring{lo, lc, rc, ro, ring_shape{reach_a, extent_a, size_a, core, outer}};
            m_.vertices = nv;
            m_.indices = ni;
            joint(here, heading{d0, len0}, heading{d1, len1}, incoming, outgoing);
            segment(current_, incoming, len0);
            nv = m_.vertices;
            ni = m_.indices;
            v_end = m_.vertex_end;
            i_end = m_.index_end;
            mxy = m_.xy;
            mrgba = m_.rgba;
            mindex = m_.index;
            chained = false;
            lo = outgoing.left_outer;
            lc = outgoing.left_core;
            rc = outgoing.right_core;
            ro = outgoing.right_outer;
            reach_a = outgoing.shape.reach;
            extent_a = outgoing.shape.extent;
            size_a = outgoing.shape.size;
        } else {
            // common_miter's corners, written left to right: outer, core, core, outer. A line
            // thinner than its ramp has no core, and its two core corners are the point
            // itself, one vertex.
            const double over_one_plus_c = 1.0 / (1.0 + c);
            const v2 miter = (left_of(d0) + left_of(d1)) * over_one_plus_c;
            const std::size_t n = nv;
            float* xy = mxy + 2 * n;
            float* rgba = mrgba + 4 * n;
            const std::uint32_t k = static_cast<std::uint32_t>(n);
            const int ring_size = with_core ? 4 : 3;
            write_miter_ring(xy, rgba, p, miter, core, outer, with_core, colors);
            const std::uint32_t blo = k, blc = k + 1, brc = with_core ? k + 2 : k + 1, bro = brc + 1;
            nv = n + static_cast<std::size_t>(ring_size);
            const double tan_half = std::fabs(turn) * over_one_plus_c;
            const double reach_b = outer * tan_half, extent_b = outer * (1.0 + tan_half);

            // segment() from the last ring to this one, both of this line's one band.
            const double advance = len0 - reach_a - reach_b;
            const double delta = 0x1p-21 * (larger(size_a, size_p) + larger(extent_a, extent_b));
            const double span = len0 + extent_a + extent_b;
            if (advance > 0 && height > 0 && advance * height > 16.0 * delta * span + 8.0 * delta * delta) {
                std::uint32_t* out = mindex + ni;
                if (chained) {
                    ni += chained_segment(out, k, with_core);
                } else {
                    quad(out, lo, lc, blo, blc);
                    if (with_core) {
                        quad(out + 6, lc, rc, blc, brc);
                        out += 6;
                    }
                    quad(out + 6, rc, ro, brc, bro);
                    ni = static_cast<std::size_t>(out + 12 - mindex);
                }
            } else {
                m_.vertices = nv;
                m_.indices = ni;
                const ring_shape shape_b{reach_b, extent_b, size_p, core, outer};
                segment(ring{lo, lc, rc, ro, ring_shape{reach_a, extent_a, size_a, core, outer}},
                        ring{blo, blc, brc, bro, shape_b}, len0);
                ni = m_.indices;
            }
            chained = true;
            lo = blo;
            lc = blc;
            rc = brc;
            ro = bro;
            reach_a = reach_b;
            extent_a = extent_b;
            size_a = size_p;
        }
        p = q;
        d0 = d1;
        len0 = len1;
        size_p = size_q;
    }
    m_.vertices = nv;
    m_.indices = ni;
    current_ = ring{lo, lc, rc, ro, ring_shape{reach_a, extent_a, size_a, core, outer}};
    p_at = p;
    h0_at = heading{d0, len0};
    return i;
}

void stroker::open_run(point_index first, point_index end) {
    // Two points in turn, swapped rather than copied.
    stroke_point points[2] = {in_.stroke(first), in_.stroke(first)};
    stroke_point* here = &points[0];
    stroke_point* next = &points[1];
    point_index i = next_kept(first + 1, end, here->p);
    if (i >= end) return;  // one point, however often repeated: no direction to draw
    in_.load(i, *next);
    heading h0 = heading_of(here->p, next->p);
    current_ = line_end(*here, left_of(h0.d), -h0.d, h0.length);
    carried_ = 1;
    for (;;) {
        std::swap(here, next);
        if (in_.is_uniform) i = uniform_run(i, end, here->p, h0);
        i = next_kept(i + 1, end, here->p);
        if (i >= end) break;
        in_.load(i, *next);
        const heading h1 = heading_of(here->p, next->p);
        ring incoming, outgoing;
        if (common_miter(*here, h0, h1, incoming))
            outgoing = incoming;
        else
            joint(*here, h0, h1, incoming, outgoing);
        segment(current_, incoming, h0.length);
        current_ = outgoing;
        h0 = h1;
    }
    const ring last = line_end(*here, left_of(h0.d), h0.d, h0.length);
    segment(current_, last, h0.length);
    carried_ = 0;
}

void stroker::closed_loop(int count) {
    const stroke_point start = in_.stroke(0);
    // Points at the end that repeat the first only close the line by hand.
    point_index end = count;
    while (end > 1 && is_repeat(in_.point(end - 1), start.p)) --end;
    const point_index second = next_kept(1, end, start.p);
    const point_index third = second < end ? next_kept(second + 1, end, in_.point(second)) : end;
    if (third >= end) {
        open_run(0, end);  // two points: an open line with its caps
        return;
    }
    // The closing segment runs from the last point the loop below keeps, which the points
    // after it that repeat it (to within the repeat distance, not bit for bit) leave where it is.
    point_index last = third;
    for (point_index k = third; k < end; k = next_kept(k + 1, end, in_.point(k))) last = k;
    // (A last point kept that repeats the first leaves the closing segment without a
    // direction of its own: that one is taken from the last point given, as ever.)
    const v2 closing_from = is_repeat(in_.point(last), start.p) ? in_.point(end - 1) : in_.point(last);
    const heading closing = heading_of(closing_from, start.p);
    stroke_point next = in_.stroke(second);
    heading h0 = heading_of(start.p, next.p);
    joint(start, closing, h0, loop_start_, current_);
    carried_ = 2;
    point_index i = second;
    for (;;) {
        const stroke_point here = next;
        i = next_kept(i + 1, end, here.p);
        const bool closes = i >= end;
        next = closes ? start : in_.stroke(i);
        const heading h1 = heading_of(here.p, next.p);
        ring incoming, outgoing;
        joint(here, h0, h1, incoming, outgoing);
        segment(current_, incoming, h0.length);
        current_ = outgoing;
        h0 = h1;
        if (closes) break;
    }
    make_room(0, 6);
    segment(current_, loop_start_, closing.length);
    carried_ = 0;
}

// Each run of finite points: the whole line, closed or open, when there is no gap; else the
// open runs between gaps, where in a closed line the run through the last point goes on
// through the first, along the closing segment.
template <class Points>
int finite_from_start(Points points, int count) {
    int k = 0;
    for (; k < count; ++k) {
        const v2 p = points[k];
        if (!(std::fabs(p.x) <= drawable_limit && std::fabs(p.y) <= drawable_limit)) break;
    }
    return k;
}

#if defined(__SSE2__)
// The same for points that are two doubles side by side, both coordinates at once: the
// comparison is false for NaN, as above.
int finite_pairs_from_start(const double* xy, int count) {
    const __m128d limit = _mm_set1_pd(drawable_limit);
    // All but the sign bit of each double.
    const __m128d magnitude = _mm_castsi128_pd(_mm_set_epi32(0x7FFFFFFF, -1, 0x7FFFFFFF, -1));
    int k = 0;
    for (; k < count; ++k) {
        const __m128d p = _mm_and_pd(_mm_loadu_pd(xy + 2 * static_cast<std::size_t>(k)), magnitude);
        if (_mm_movemask_pd(_mm_cmple_pd(p, limit)) != 3) break;
    }
    return k;
}
static_assert(sizeof(Vec2) == 2 * sizeof(double) && offsetof(Vec2, y) == sizeof(double), "a point is x then y");
#endif

// How many points from the first on are finite (all of them on a line with no gap).
int first_gap(const compact_line& l, int count) {
#if defined(__SSE2__)
    if (l.vec2) return finite_pairs_from_start(&l.vec2[0].x, count);
    if (l.doubles) return finite_pairs_from_start(l.doubles, count);
#else
    if (l.vec2) return finite_from_start(vec2_points{l.vec2}, count);
    if (l.doubles) return finite_from_start(pair_points<double>{l.doubles}, count);
#endif
    return finite_from_start(pair_points<float>{l.floats}, count);
}

void draw_runs(stroker& s, const reader& in, int count, bool closed) {
    const int gap = first_gap(in.line, count);
    if (gap == count) {
        if (closed)
            s.closed_loop(count);
        else
            s.open_run(0, count);
        return;
    }

    int i = 0, end = count;
    if (closed && in.finite(0) && in.finite(count - 1)) {
        int tail = count;
        while (in.finite(tail - 1)) --tail;
        s.open_run(tail, point_index{count} + gap);
        i = gap;
        end = tail;
    }
    while (i < end) {
        while (i < end && !in.finite(i)) ++i;
        const int start = i;
        while (i < end && in.finite(i)) ++i;
        if (i - start >= 2) s.open_run(start, i);
    }
}

}  // namespace

void stroke_compact(const compact_line& line, int count, const polyline_opt& options) {
    if (count < 2 || !(line.vec2 || line.doubles || line.floats)) return;
    const bool scaled = options.fade_scaled;
    const double side_ramp = scaled && !options.side_fade_unscaled ? options.fade_scale : 1.0;
    const double cap_ramp = scaled && !options.cap_fade_unscaled ? options.fade_scale : 1.0;
    const reader in{line, count, side_ramp};
    stroker s(in, options, cap_ramp);
    draw_runs(s, in, count, options.closed);
    s.finish();
}

}  // namespace meshpanel
