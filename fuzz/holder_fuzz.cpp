// Sequences of holder operations and knife cuts, in every draw mode, against a reference
// buffer that never fills. The reference keeps the whole vertex stream; what the holder
// draws, flush by flush, must be the stream's primitives in order, as one unbroken draw of
// the stream would give them. Line loops, quad strips and polygons are the exception the
// holder documents: they restart at every flush, so for them the stream restarts too.
// Beside that the holder's slots must hold, after every operation, exactly the vertices the
// reference says it holds, and every knife cut must keep the far-side area.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "holder/knife_cut.h"
#include "holder/messages.h"
#include "holder/vertex_array_holder.h"
#include "holder/vertex_sink.h"

using namespace meshpanel;

namespace {

// A vertex as the holder stores it: position and colour words.
struct vertex {
    float w[6];
};

bool same(const vertex& a, const vertex& b) { return std::memcmp(a.w, b.w, sizeof a.w) == 0; }

vertex stored(const Point& P, const Color& C, bool transparent) {
    return vertex{{static_cast<float>(P.x), static_cast<float>(P.y), C.r, C.g, C.b,
                   transparent ? 0.0f : C.a}};
}

Point position(const vertex& v) { return Point(v.w[0], v.w[1]); }
Color colour(const vertex& v) { return Color{v.w[2], v.w[3], v.w[4], v.w[5]}; }

vertex slot_of(const vertex_array_holder& h, int i) {
    return stored(h.get(i), h.get_color(i), false);
}

[[noreturn]] void fail(const char* what, long a = 0, long b = 0) {
    std::fprintf(stderr, "holder_fuzz: %s (%ld, %ld)\n", what, a, b);
    std::abort();
}

// ---- primitives of a vertex sequence, as OpenGL assembles them

bool continues_across_flushes(int mode) {
    return mode != draw_line_loop && mode != draw_quad_strip && mode != draw_polygon;
}

size_t primitive_count(int mode, size_t n) {
    switch (mode) {
    case draw_points: return n;
    case draw_lines: return n / 2;
    case draw_line_loop: return n >= 2 ? n : 0;
    case draw_line_strip: return n >= 2 ? n - 1 : 0;
    case draw_triangles: return n / 3;
    case draw_triangle_strip:
    case draw_triangle_fan: return n >= 3 ? n - 2 : 0;
    case draw_quads: return n / 4;
    case draw_quad_strip: return n >= 4 ? (n - 2) / 2 : 0;
    case draw_polygon: return n >= 3 ? 1 : 0;
    default: return 0;
    }
}

// The indices of primitive k of a sequence of n vertices.
std::vector<size_t> primitive(int mode, size_t n, size_t k) {
    switch (mode) {
    case draw_points: return {k};
    case draw_lines: return {2 * k, 2 * k + 1};
    case draw_line_loop: return {k, (k + 1) % n};
    case draw_line_strip: return {k, k + 1};
    case draw_triangles: return {3 * k, 3 * k + 1, 3 * k + 2};
    case draw_triangle_strip: return {k, k + 1, k + 2};
    case draw_triangle_fan: return {0, k + 1, k + 2};
    case draw_quads: return {4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3};
    case draw_quad_strip: return {2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 3};
    default: {
        std::vector<size_t> all(n);
        for (size_t i = 0; i < n; ++i) all[i] = i;
        return all;
    }
    }
}

using primitive_list = std::vector<std::vector<vertex>>;

primitive_list primitives_from(int mode, const std::vector<vertex>& v, size_t first) {
    primitive_list out;
    const size_t count = primitive_count(mode, v.size());
    for (size_t k = first; k < count; ++k) {
        std::vector<vertex> p;
        for (size_t i : primitive(mode, v.size(), k)) p.push_back(v[i]);
        out.push_back(p);
    }
    return out;
}

bool same(const primitive_list& a, const primitive_list& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() != b[k].size()) return false;
        for (size_t i = 0; i < a[k].size(); ++i)
            if (!same(a[k][i], b[k][i])) return false;
    }
    return true;
}

// ---- what the holder hands on, and the lines it prints

struct batch_sink : vertex_sink {
    std::vector<primitive_list> batches;
    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        std::vector<vertex> v(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            v[i] = vertex{{xy[2 * i], xy[2 * i + 1], rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2],
                           rgba[4 * i + 3]}};
        batches.push_back(primitives_from(mode, v, 0));
    }
};

struct null_sink : vertex_sink {
    void draw_arrays(int, const float*, const float*, int) override {}
};

long refusals = 0;
void count_refusal(const char*) { ++refusals; }

// ---- the reference

struct reference {
    int mode = draw_triangles;
    bool repeat = false;
    std::vector<vertex> stream;   // every vertex since the run (re)started
    size_t emitted = 0;           // primitives of the stream that flushes have drawn
    std::vector<size_t> held;     // holder slot -> stream index
    std::vector<primitive_list> batches;  // what the holder should have drawn
    long refusals = 0;

    void push(const vertex v) {  // by value: v may be one of the stream's own
        stream.push_back(v);
        held.push_back(stream.size() - 1);
        const bool twice = repeat;
        repeat = false;
        if (held.size() == holder_capacity) flush();
        if (twice) push(v);
    }

    void draw() {
        if (!held.empty()) batches.push_back(primitives_from(mode, stream, emitted));
    }

    void flush() {
        draw();
        carry_over();
        if (!continues_across_flushes(mode)) {
            restart();
            return;
        }
        emitted = primitive_count(mode, stream.size());
        // A quad that the flush drops unfinished is no part of the stream that goes on.
        if (mode == draw_quads) stream.resize(stream.size() - stream.size() % 4);
    }

    void keep_last(size_t n) {
        if (n > held.size()) n = held.size();
        held.erase(held.begin(), held.end() - static_cast<long>(n));
    }

    // The holder's documented rule: what the primitive in progress still needs.
    void carry_over() {
        const size_t n = held.size();
        switch (mode) {
        case draw_lines: keep_last(n % 2); break;
        case draw_line_loop:
        case draw_line_strip: keep_last(1); break;
        case draw_triangles: keep_last(n % 3); break;
        case draw_triangle_strip: keep_last(2); break;
        case draw_triangle_fan:
            if (n > 2) held = {held.front(), held.back()};
            break;
        default: held.clear(); break;
        }
    }

    void restart() {
        std::vector<vertex> kept;
        for (size_t i : held) kept.push_back(stream[i]);
        stream = kept;
        emitted = 0;
        for (size_t i = 0; i < held.size(); ++i) held[i] = i;
    }

    vertex& at(size_t slot) { return stream[held[slot]]; }

    // A triangle in front of the held slot `slot` (the trailing partial triangle).
    void insert_triangle(size_t slot, const Point* T, const Color* C) {
        const size_t p = slot < held.size() ? held[slot] : stream.size();
        for (size_t& i : held)
            if (i >= p) i += 3;
        for (int k = 0; k < 3; ++k) {
            stream.insert(stream.begin() + static_cast<long>(p) + k, stored(T[k], C[k], false));
            held.insert(held.begin() + static_cast<long>(slot) + k, p + k);
        }
    }
};

// ---- the checks

void expect_same_state(const vertex_array_holder& h, reference& ref) {
    if (h.get_count() != static_cast<int>(ref.held.size()))
        fail("count", h.get_count(), static_cast<long>(ref.held.size()));
    for (int i = 0; i < h.get_count(); ++i)
        if (!same(slot_of(h, i), ref.at(i))) fail("slot differs", i);
    if (h.repeat_next_push != ref.repeat) fail("repeat flag");
    if (refusals != ref.refusals) fail("refusals", refusals, ref.refusals);
}

void expect_same_draws(batch_sink& sink, reference& ref) {
    if (sink.batches.size() != ref.batches.size())
        fail("draw calls", static_cast<long>(sink.batches.size()), static_cast<long>(ref.batches.size()));
    for (size_t b = 0; b < sink.batches.size(); ++b)
        if (!same(sink.batches[b], ref.batches[b])) fail("primitives of draw", static_cast<long>(b));
    sink.batches.clear();
    ref.batches.clear();
}

double area_of_whole_triangles(const std::vector<vertex>& v) {
    double sum = 0;
    for (size_t i = 0; i + 3 <= v.size(); i += 3)
        sum += std::fabs(Point::signed_area(position(v[i]), position(v[i + 1]), position(v[i + 2])));
    return sum;
}

// How far the area of these triangles may move when their corners move by a float's
// rounding: each corner by at most 2^-24 of its largest coordinate, each triangle's double
// area by its perimeter times that. With a margin of 8.
double area_rounding(const std::vector<vertex>& v) {
    double perimeter = 0, largest = 1;
    for (size_t i = 0; i + 3 <= v.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            const Point a = position(v[i + c]), b = position(v[i + (c + 1) % 3]);
            perimeter += std::sqrt(Point::distance_squared(a, b));
            largest = std::fmax(largest, std::fmax(std::fabs(a.x), std::fabs(a.y)));
        }
    }
    return 8 * 2 * perimeter * largest * std::ldexp(1.0, -24);
}

// ---- inputs

Point coordinate_point(FuzzedDataProvider& in) {
    const double x = in.ConsumeIntegralInRange<int32_t>(-32768, 32767) / 16.0;
    const double y = in.ConsumeIntegralInRange<int32_t>(-32768, 32767) / 16.0;
    return Point(x, y);
}

Color any_colour(FuzzedDataProvider& in) {
    Color c;
    c.r = in.ConsumeIntegral<uint8_t>() / 255.0f;
    c.g = in.ConsumeIntegral<uint8_t>() / 255.0f;
    c.b = in.ConsumeIntegral<uint8_t>() / 255.0f;
    c.a = in.ConsumeIntegral<uint8_t>() / 255.0f;
    return c;
}

// Vertex k of a burst: spread over the plane, every one different.
vertex burst_vertex(int seed, int k) {
    const double x = ((seed * 131 + k * 37) % 1999) - 999.5;
    const double y = ((seed * 71 + k * 53) % 1499) - 749.25;
    const Color c{(k % 7) / 7.0f, (k % 11) / 11.0f, (seed % 5) / 5.0f, (k % 3) / 2.0f};
    return stored(Point(x, y), c, k % 5 == 0);
}

// A knife: two points and a reference point; sometimes very short, as a cap's knife is.
struct knife {
    Point K0, K1, Kref;
};

knife any_knife(FuzzedDataProvider& in) {
    static const double lengths[] = {1, 1, 1e-1, 6e-3, 1e-4, 1e-6};
    knife k;
    k.K0 = coordinate_point(in);
    const Point d = coordinate_point(in);
    k.K1 = k.K0 + d * lengths[in.ConsumeIntegralInRange<int>(0, 5)];
    k.Kref = coordinate_point(in);
    return k;
}

// A knife through a held vertex, or a point on the line of a held edge, and running along
// that edge turned by a hair: where intersect is worst conditioned.
knife knife_along_an_edge(FuzzedDataProvider& in, const std::vector<Point>& held) {
    static const double turns[] = {0, 1e-16, 1e-14, 1e-12, 1e-9, 1e-6};
    static const double lengths[] = {1, 1e-2, 6e-3, 1e-5, 10};
    const int last = static_cast<int>(held.size()) - 1;
    const Point P = held[in.ConsumeIntegralInRange<int>(0, last)];
    const Point Q = held[in.ConsumeIntegralInRange<int>(0, last)];
    const double along = in.ConsumeIntegralInRange<int>(-8, 8) / 4.0;
    const double turn = turns[in.ConsumeIntegralInRange<int>(0, 5)] * (in.ConsumeBool() ? 1 : -1);
    Point d = Q - P;
    d = Point(d.x * std::cos(turn) - d.y * std::sin(turn), d.x * std::sin(turn) + d.y * std::cos(turn));
    knife k;
    k.K0 = P + (Q - P) * along;
    k.K1 = k.K0 + d * lengths[in.ConsumeIntegralInRange<int>(0, 4)];
    k.Kref = coordinate_point(in);
    return k;
}

void fill_triangles(FuzzedDataProvider& in, vertex_array_holder& source, int most) {
    const int triangles = in.ConsumeIntegralInRange<int>(0, most);
    for (int t = 0; t < 3 * triangles; ++t) source.push(coordinate_point(in), any_colour(in), false);
}

// ---- the operations, each done on the holder and on the reference

struct run {
    vertex_array_holder h;
    reference ref;
    batch_sink sink;
};

void op_push(run& r, const Point& P, const Color& C, bool transparent) {
    r.h.push(P, C, transparent);
    r.ref.push(stored(P, C, transparent));
}

void op_burst(run& r, FuzzedDataProvider& in) {
    const int seed = in.ConsumeIntegralInRange<int>(0, 1000);
    const int n = in.ConsumeIntegralInRange<int>(1, 300);
    for (int k = 0; k < n; ++k) {
        const vertex v = burst_vertex(seed, k);
        r.h.push(position(v), colour(v), false);
        r.ref.push(v);
    }
}

void op_repeat_last(run& r) {
    r.h.repeat_last_push();
    if (!r.ref.held.empty()) r.ref.push(r.ref.at(r.ref.held.size() - 1));
}

void op_replace(run& r, FuzzedDataProvider& in) {
    if (r.ref.held.empty()) return;
    const int slot = in.ConsumeIntegralInRange<int>(0, static_cast<int>(r.ref.held.size()) - 1);
    const Point P = coordinate_point(in);
    const Color C = any_colour(in);
    r.h.replace(slot, P, C);
    r.ref.at(slot) = stored(P, C, false);
}

void op_move(run& r, FuzzedDataProvider& in) {
    if (r.ref.held.empty()) return;
    const int last = static_cast<int>(r.ref.held.size()) - 1;
    const int to = in.ConsumeIntegralInRange<int>(0, last);
    const int from = in.ConsumeIntegralInRange<int>(0, last);
    r.h.move(to, from);
    r.ref.at(to) = r.ref.at(from);
}

void op_relative_end(run& r, FuzzedDataProvider& in) {
    const int count = static_cast<int>(r.ref.held.size());
    if (count == 0) return;
    const int d = -in.ConsumeIntegralInRange<int>(1, count);
    const Point p = r.h.get_relative_end(d);
    const vertex& e = r.ref.at(static_cast<size_t>(count + d));
    if (static_cast<float>(p.x) != e.w[0] || static_cast<float>(p.y) != e.w[1]) fail("relative end", d);
}

void op_append(run& r, FuzzedDataProvider& in) {
    vertex_array_holder other;
    const int n = in.ConsumeIntegralInRange<int>(0, 80);
    std::vector<vertex> added;
    for (int k = 0; k < n; ++k) {
        const Point P = coordinate_point(in);
        const Color C = any_colour(in);
        const bool transparent = in.ConsumeBool();
        other.push(P, C, transparent);
        added.push_back(stored(P, C, transparent));
    }
    r.h.push(other);
    if (r.ref.held.size() + added.size() > holder_capacity - 5) {
        ++r.ref.refusals;
        return;
    }
    // Stored words, no flush, no repeat.
    for (const vertex& v : added) {
        r.ref.stream.push_back(v);
        r.ref.held.push_back(r.ref.stream.size() - 1);
    }
}

double distance_to_segment(const Point& X, const Point& P, const Point& Q) {
    const Point d = Q - P;
    const double length_squared = d.x * d.x + d.y * d.y;
    double t = length_squared > 0 ? ((X.x - P.x) * d.x + (X.y - P.y) * d.y) / length_squared : 0;
    t = std::fmin(1, std::fmax(0, t));
    return std::sqrt(Point::distance_squared(X, P + d * t));
}

// Every corner of both pieces lies in the triangle that was cut: a cut point on the edge it
// cuts, up to the float rounding with which the holder stores coordinates of this size.
void expect_pieces_inside(const Point* tri, const _st_knife_cut& cut, const Point& K0,
                          const Point& K1, const Point& Kref) {
    double largest = 1;
    for (int c = 0; c < 3; ++c) largest = std::fmax(largest, std::fmax(std::fabs(tri[c].x), std::fabs(tri[c].y)));
    const double tolerance = std::ldexp(largest, -24);
    const bool inward = Point::signed_area(tri[0], tri[1], tri[2]) > 0;
    auto inside = [&](const Point& X) {
        bool in = true;
        for (int c = 0; c < 3; ++c)
            if ((Point::signed_area(tri[c], tri[(c + 1) % 3], X) > 0) != inward) in = false;
        if (in) return true;
        double d = distance_to_segment(X, tri[0], tri[1]);
        d = std::fmin(d, distance_to_segment(X, tri[1], tri[2]));
        d = std::fmin(d, distance_to_segment(X, tri[2], tri[0]));
        return d <= tolerance;
    };
    auto report = [&](const Point& X) {
        std::fprintf(stderr, "triangle (%.17g, %.17g) (%.17g, %.17g) (%.17g, %.17g), corner (%.17g, %.17g)\n",
                     tri[0].x, tri[0].y, tri[1].x, tri[1].y, tri[2].x, tri[2].y, X.x, X.y);
        std::fprintf(stderr, "knife (%.17g, %.17g) (%.17g, %.17g) ref (%.17g, %.17g)\n",
                     K0.x, K0.y, K1.x, K1.y, Kref.x, Kref.y);
    };
    for (int c = 0; c < cut.T1c; ++c)
        if (!inside(cut.T1[c])) report(cut.T1[c]), fail("far piece outside the triangle", c);
    for (int c = 0; c < cut.T2c; ++c)
        if (!inside(cut.T2[c])) report(cut.T2[c]), fail("reference piece outside the triangle", c);
}

// How far a channel of a cut point's colour may lie from the blend of its edge's ends at
// the point's place along the edge: the place is known only up to the float rounding of the
// coordinates (a short edge leaves it open), the parameter is rounded to float, and the
// blend is computed in float.
bool blended_along(const Color& got, const Point& X, const Point& P, const Color& CP, const Point& Q,
                   const Color& CQ) {
    const Point d = Q - P;
    const double length_squared = d.x * d.x + d.y * d.y;
    if (!(length_squared > 0)) return true;
    double largest = 1;
    for (const Point& V : {P, Q}) largest = std::fmax(largest, std::fmax(std::fabs(V.x), std::fabs(V.y)));
    const double t = std::fmin(1, std::fmax(0, ((X.x - P.x) * d.x + (X.y - P.y) * d.y) / length_squared));
    const double spread = 4 * std::ldexp(largest, -24) / std::sqrt(length_squared) + std::ldexp(1.0, -22);
    const float from[4] = {CP.r, CP.g, CP.b, CP.a}, to[4] = {CQ.r, CQ.g, CQ.b, CQ.a};
    const float have[4] = {got.r, got.g, got.b, got.a};
    for (int c = 0; c < 4; ++c) {
        const double expected = from[c] + (static_cast<double>(to[c]) - from[c]) * t;
        if (std::fabs(have[c] - expected) > std::fabs(to[c] - from[c]) * spread + std::ldexp(1.0, -21))
            return false;
    }
    return true;
}

bool same_vertex(const Point& P, const Color& C, const Point& Q, const Color& D) {
    return P.x == Q.x && P.y == Q.y && std::memcmp(&C, &D, sizeof C) == 0;
}

// The pieces of a split, told from the input alone: the lone vertex L (alone on its side),
// A and B the other two in slot order; the quadrilateral (A, B, E, F) and the triangle
// (L, E, F), the quadrilateral on the far side when L is on the reference side. E lies on
// the edge from A to L and F on the one from B to L, and each takes its colour from those
// two ends, blended as far along as it lies.
void expect_split_pieces(const Point* tri, const Color* colours, const knife& k, const _st_knife_cut& cut,
                         int result) {
    if (result != 1 && result != 2) return;
    const bool reference_positive = Point::signed_area(k.K0, k.K1, k.Kref) > 0;
    int lone = -1;
    for (int c = 0; c < 3; ++c) {
        const bool on_reference = (Point::signed_area(k.K0, k.K1, tri[c]) > 0) == reference_positive;
        if (on_reference == (result == 1)) lone = c;
    }
    const int a = lone == 0 ? 1 : 0, b = lone == 2 ? 1 : 2;
    const bool quad_far = result == 1;
    const Point* quad = quad_far ? cut.T1 : cut.T2;
    const Color* quad_colour = quad_far ? cut.C1 : cut.C2;
    const Point* piece = quad_far ? cut.T2 : cut.T1;
    const Color* piece_colour = quad_far ? cut.C2 : cut.C1;
    if ((quad_far ? cut.T1c : cut.T2c) != 4 || (quad_far ? cut.T2c : cut.T1c) != 3) fail("piece counts", result);
    if (!same_vertex(quad[0], quad_colour[0], tri[a], colours[a]) ||
        !same_vertex(quad[1], quad_colour[1], tri[b], colours[b]) ||
        !same_vertex(piece[0], piece_colour[0], tri[lone], colours[lone]))
        fail("a corner of the triangle moved or changed colour", result, lone);
    if (!same_vertex(quad[2], quad_colour[2], piece[1], piece_colour[1]) ||
        !same_vertex(quad[3], quad_colour[3], piece[2], piece_colour[2]))
        fail("the pieces do not share their cut points", result);
    const Point& E = quad[2];
    const Point& F = quad[3];
    const bool e_blended = blended_along(quad_colour[2], E, tri[a], colours[a], tri[lone], colours[lone]);
    const bool f_blended = blended_along(quad_colour[3], F, tri[b], colours[b], tri[lone], colours[lone]);
    if (e_blended && f_blended) return;
    std::fprintf(stderr, "triangle (%.17g, %.17g) (%.17g, %.17g) (%.17g, %.17g), lone corner %d\n",
                 tri[0].x, tri[0].y, tri[1].x, tri[1].y, tri[2].x, tri[2].y, lone);
    for (int c = 0; c < 3; ++c)
        std::fprintf(stderr, "colour %d: %.9g %.9g %.9g %.9g\n", c, colours[c].r, colours[c].g, colours[c].b,
                     colours[c].a);
    const Color& CE = quad_colour[2];
    const Color& CF = quad_colour[3];
    std::fprintf(stderr, "E (%.17g, %.17g) colour %.9g %.9g %.9g %.9g\n", E.x, E.y, CE.r, CE.g, CE.b, CE.a);
    std::fprintf(stderr, "F (%.17g, %.17g) colour %.9g %.9g %.9g %.9g\n", F.x, F.y, CF.r, CF.g, CF.b, CF.a);
    fail(e_blended ? "cut point F's colour is not its edge's blend" : "cut point E's colour is not its edge's blend",
         result);
}

// The in-place cut on the reference, and the far-side area the holder must keep (-1 when a
// split was refused).
double knife_reference(reference& ref, const knife& k) {
    const size_t whole_before = ref.held.size() - ref.held.size() % 3;
    double far_area = 0;
    bool refused = false;
    _st_knife_cut cut;
    size_t whole = whole_before;
    for (size_t i = 0; i + 3 <= whole; i += 3) {
        for (int c = 0; c < 3; ++c) {
            cut.T1[c] = position(ref.at(i + c));
            cut.C1[c] = colour(ref.at(i + c));
        }
        const Point tri[3] = {cut.T1[0], cut.T1[1], cut.T1[2]};
        const Color colours[3] = {cut.C1[0], cut.C1[1], cut.C1[2]};
        const int result = triangle_knife_cut(k.K0, k.K1, k.Kref, cut);
        expect_pieces_inside(tri, cut, k.K0, k.K1, k.Kref);
        expect_split_pieces(tri, colours, k, cut, result);
        if (i < whole_before && cut.T1c >= 3) {
            far_area += std::fabs(Point::signed_area(cut.T1[0], cut.T1[1], cut.T1[2]));
            if (cut.T1c == 4) far_area += std::fabs(Point::signed_area(cut.T1[1], cut.T1[2], cut.T1[3]));
        }
        if (result == 0) continue;
        if (result == 3) {
            ref.at(i + 1) = ref.at(i);
            ref.at(i + 2) = ref.at(i);
            continue;
        }
        for (int c = 0; c < 3; ++c) ref.at(i + c) = stored(cut.T1[c], cut.C1[c], false);
        if (result != 1) continue;
        if (ref.held.size() + 3 >= holder_capacity) {
            ++ref.refusals;
            refused = true;
            continue;
        }
        ref.insert_triangle(whole, cut.T1 + 1, cut.C1 + 1);
        whole += 3;
    }
    return refused ? -1 : far_area;  // a refused half leaves less than the far side
}

std::vector<vertex> whole_triangles(reference& ref) {
    std::vector<vertex> v;
    const size_t whole = ref.held.size() - ref.held.size() % 3;
    for (size_t i = 0; i < whole; ++i) v.push_back(ref.at(i));
    return v;
}

void op_knife(run& r, FuzzedDataProvider& in) {
    std::vector<Point> held;
    for (size_t i = 0; i < r.ref.held.size(); ++i) held.push_back(position(r.ref.at(i)));
    const knife k = held.size() >= 2 && in.ConsumeBool() ? knife_along_an_edge(in, held) : any_knife(in);
    const std::vector<vertex> before = whole_triangles(r.ref);
    vah_knife_cut(r.h, k.K0, k.K1, k.Kref);
    const double far_area = knife_reference(r.ref, k);
    if (far_area < 0) return;
    const std::vector<vertex> after = whole_triangles(r.ref);
    const double kept = area_of_whole_triangles(after);
    const double tolerance = area_rounding(before) + area_rounding(after);
    if (std::fabs(kept - far_area) > tolerance) {
        std::fprintf(stderr, "kept %.17g, far side %.17g, tolerance %.3g\n", kept, far_area, tolerance);
        std::fprintf(stderr, "knife (%.17g, %.17g) (%.17g, %.17g) ref (%.17g, %.17g)\n",
                     k.K0.x, k.K0.y, k.K1.x, k.K1.y, k.Kref.x, k.Kref.y);
        for (const vertex& v : before) std::fprintf(stderr, "before %.9g %.9g\n", v.w[0], v.w[1]);
        for (const vertex& v : after) std::fprintf(stderr, "after %.9g %.9g\n", v.w[0], v.w[1]);
        fail("far-side area");
    }
}

void op_dual_into(run& r, FuzzedDataProvider& in) {
    vertex_array_holder source, pieces;
    fill_triangles(in, source, 12);
    const knife k = any_knife(in);
    vah_dual_knife_cut(source, r.h, k.K0, k.K1, k.Kref);
    {
        null_sink quiet;
        scoped_vertex_sink scope(quiet);
        vah_dual_knife_cut(source, pieces, k.K0, k.K1, k.Kref);  // 12 triangles never fill it
    }
    for (int i = 0; i < pieces.get_count(); ++i) r.ref.push(slot_of(pieces, i));
}

void op_dual_from(run& r, FuzzedDataProvider& in) {
    vertex_array_holder target;
    const knife k = any_knife(in);
    null_sink quiet;
    scoped_vertex_sink scope(quiet);
    vah_dual_knife_cut(r.h, target, k.K0, k.K1, k.Kref);  // the source is left as it is
}

void step(run& r, FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 13)) {
    case 0: op_push(r, coordinate_point(in), any_colour(in), in.ConsumeBool()); break;
    case 1:
        for (int c = 0; c < 3; ++c) op_push(r, coordinate_point(in), any_colour(in), in.ConsumeBool());
        break;
    case 2: r.h.repeat_next_push = r.ref.repeat = true; break;
    case 3: op_repeat_last(r); break;
    case 4: r.h.draw(); r.ref.draw(); break;
    case 5: r.h.draw_and_flush(); r.ref.flush(); break;
    case 6: op_replace(r, in); break;
    case 7: op_move(r, in); break;
    case 8: op_knife(r, in); break;
    case 9: op_append(r, in); break;
    case 10: op_dual_into(r, in); break;
    case 11: op_dual_from(r, in); break;
    case 12: op_burst(r, in); break;
    default: op_relative_end(r, in); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int modes[] = {draw_points, draw_lines, draw_line_loop, draw_line_strip,
                                draw_triangles, draw_triangle_strip, draw_triangle_fan,
                                draw_quads, draw_quad_strip, draw_polygon};
    FuzzedDataProvider in(data, size);
    run r;
    const int mode = modes[in.ConsumeIntegralInRange<int>(0, 9)];
    r.h.set_gl_draw_mode(mode);
    r.ref.mode = mode;
    refusals = 0;
    set_message_handler(count_refusal);
    scoped_vertex_sink scope(r.sink);
    for (int ops = 0; ops < 2000 && in.remaining_bytes() > 0; ++ops) {
        step(r, in);
        expect_same_draws(r.sink, r.ref);
        expect_same_state(r.h, r.ref);
    }
    r.h.draw();
    r.ref.draw();
    expect_same_draws(r.sink, r.ref);
    return 0;
}
