// libFuzzer target: one polyline, read as polyline_fuzz reads it, drawn in the compact
// geometry through a sink that takes its indexed meshes, and again into a reserved
// triangle_batch. A batch takes the compact meshes as they are, unchecked, so the stroker's
// own promises are checked here on every piece: at most compact_mesh_vertices vertices,
// indices in threes and each below the piece's count, every triangle counter-clockwise on
// screen and of nonzero area as the batch measures it (the cross product in double of the
// float positions), every position and colour finite, and, for a line within the band's
// domain, every vertex inside the band polyline_fuzz holds. Neither drawing allocates, and
// the batch must hold exactly the pieces the sink was handed, in order.
//
// The first byte picks the form of the call: points as Vec2, doubles or floats; colours per
// point or one; widths per point as doubles or floats, or one. The line follows.
#include <sanitizer/allocator_interface.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/polyline_input.h"
#include "holder/messages.h"
#include "holder/triangle_batch.h"
#include "holder/vertex_sink.h"
#include "polyline/batch_polyline.h"
#include "polyline/compact_stroke.h"
#include "polyline/polyline.h"
#include "tests/support/band_check.h"

using namespace meshpanel;

namespace {

// The line being drawn, printed with a finding.
const polyline_input::decoded* current = nullptr;

void describe(const polyline_input::decoded& line) {
    const polyline_opt& o = line.opt;
    std::fprintf(stderr, "joint %d cap %d closed %d miter limit %.17g fade scaled %d scale %.17g unscaled cap %d side %d\n",
                 o.joint_style, o.cap, o.closed, o.miter_limit, o.fade_scaled, o.fade_scale, o.cap_fade_unscaled,
                 o.side_fade_unscaled);
    for (std::size_t i = 0; i < line.points.size(); ++i)
        std::fprintf(stderr, "  (%.17g, %.17g) width %.17g alpha %g\n", line.points[i].x, line.points[i].y,
                     line.widths[i], static_cast<double>(line.colors[i].a));
}

[[noreturn]] void fail(const char* what, long a = 0, long b = 0) {
    std::fprintf(stderr, "compact_fuzz: %s (%ld, %ld)\n", what, a, b);
    if (current) describe(*current);
    std::abort();
}

// Heap use while a line is drawn, counted through the sanitizer's allocation hooks, which see
// malloc and operator new alike.
bool counting = false;
long allocations = 0;
void on_malloc(const volatile void*, std::size_t) {
    if (counting) ++allocations;
}
void on_free(const volatile void*) {}

#define ORACLE __attribute__((no_sanitize("coverage")))

// Twice the signed area, in double from the float positions: negative is counter-clockwise
// on screen (y down).
ORACLE double cross(const float* xy, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const double ax = xy[2 * a], ay = xy[2 * a + 1];
    return (xy[2 * b] - ax) * (xy[2 * c + 1] - ay) - (xy[2 * b + 1] - ay) * (xy[2 * c] - ax);
}

// The band's miter reach as the compact geometry sees its joints. The band takes a joint's
// angle from the midpoints of its segments, as the pieces do; the compact geometry takes it
// from the points themselves, the kept ones on either side. Where a segment is short and far
// from the origin the two differ: the rounding of a midpoint at 2.7e5 px turns a segment of
// 4e-5 px by some 2e-6 radians, which moves a near reversal's miter tip, thousands of widths
// out, by tens of pixels. A vertex outside the band is let off when it lies within the
// band's reach of a kept miter whose angle is taken as the compact geometry takes it.
struct compact_miters {
    std::vector<band::miter_disc> discs;

    compact_miters(const std::vector<Vec2>& points, const polyline_opt& opt, double h) {
        if (opt.joint_style != LJ_miter || !(opt.miter_limit > 1)) return;
        std::vector<Vec2> kept;
        for (const Vec2& p : points)
            if (kept.empty() || !band::band_shape::compact_repeats(kept.back(), p)) kept.push_back(p);
        if (opt.closed)
            while (kept.size() >= 2 && band::band_shape::compact_repeats(kept.front(), kept.back())) kept.pop_back();
        const int n = static_cast<int>(kept.size());
        const bool round = opt.closed && n >= 3;
        const double switch_cos = 1.0 - 2.0 / (opt.miter_limit * opt.miter_limit);
        for (int i = 0; i < n; ++i) {
            const int before = i > 0 ? i - 1 : round ? n - 1 : -1, after = i + 1 < n ? i + 1 : round ? 0 : -1;
            if (before < 0 || after < 0) continue;
            const Vec2 a = kept[before], j = kept[i], b = kept[after];
            if (!band::finite_point(a) || !band::finite_point(j) || !band::finite_point(b)) continue;
            const double ux = j.x - a.x, uy = j.y - a.y, wx = b.x - j.x, wy = b.y - j.y;
            const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
            if (!(lu > 0) || !(lw > 0)) continue;
            const double cos_theta = -(ux * wx + uy * wy) / (lu * lw);
            if (!(cos_theta < switch_cos)) continue;
            const double s = std::sin(std::acos(cos_theta > -1 ? cos_theta : -1) / 2);
            if (s > 0) discs.push_back({Point(j), h / s + 2});
        }
    }

    ORACLE bool within(const Point& v) const {
        for (const band::miter_disc& m : discs)
            if ((v - m.at).length() <= m.radius) return true;
        return false;
    }
};

// Checks each piece as it comes and keeps a copy for the comparison with the batch. The
// copies go into storage reserved beforehand, so that the sink allocates nothing itself.
struct checking_sink : vertex_sink {
    band::band_shape* shape = nullptr;
    const compact_miters* miters = nullptr;
    std::vector<float> xy, rgba;          // every piece's vertices, one after another
    std::vector<std::uint32_t> indices;   // every piece's indices, shifted past the pieces before
    long pieces = 0;

    checking_sink() {
        xy.reserve(2 * 1 << 16);
        rgba.reserve(4 * 1 << 16);
        indices.reserve(3 * 1 << 17);
    }

    void draw_arrays(int mode, const float*, const float*, int count) override {
        fail("the compact geometry drew arrays", mode, count);
    }

    ORACLE void draw_indexed_triangles(const float* p, const float* c, int count, const std::uint32_t* index,
                                       int index_count) override {
        ++pieces;
        if (count <= 0 || count > compact_mesh_vertices) fail("a piece's vertex count", count);
        if (index_count <= 0 || index_count % 3 != 0) fail("a piece's index count", index_count);
        for (int i = 0; i < index_count; ++i)
            if (index[i] >= static_cast<std::uint32_t>(count)) fail("an index past the piece", index[i], count);
        for (int t = 0; t < index_count; t += 3) {
            const double k = cross(p, index[t], index[t + 1], index[t + 2]);
            if (!(k < 0)) {
                std::fprintf(stderr, "triangle %d of piece %ld: twice its area %g\n", t / 3, pieces, k);
                fail(k > 0 ? "a clockwise triangle" : "a triangle of no area", t / 3);
            }
        }
        for (int v = 0; v < count; ++v) {
            bool finite = std::isfinite(p[2 * v]) && std::isfinite(p[2 * v + 1]);
            for (int k = 0; k < 4; ++k) finite = finite && std::isfinite(c[4 * v + k]);
            if (!finite) fail("a vertex not finite", v);
            if (!shape) continue;
            const double out = shape->outside(Point(p[2 * v], p[2 * v + 1]));
            if (out > 0 && !(miters && miters->within(Point(p[2 * v], p[2 * v + 1])))) {
                std::fprintf(stderr, "vertex (%.9g, %.9g) %g px outside the band\n", static_cast<double>(p[2 * v]),
                             static_cast<double>(p[2 * v + 1]), out);
                fail("a vertex outside the band", v);
            }
        }
        if (xy.size() / 2 + static_cast<std::size_t>(count) > xy.capacity() / 2 ||
            indices.size() + static_cast<std::size_t>(index_count) > indices.capacity())
            fail("more output than the sink reserved");
        const std::uint32_t base = static_cast<std::uint32_t>(xy.size() / 2);
        xy.insert(xy.end(), p, p + 2 * count);
        rgba.insert(rgba.end(), c, c + 4 * count);
        for (int i = 0; i < index_count; ++i) indices.push_back(base + index[i]);
    }
};

ORACLE void expect_batch_holds(const triangle_batch& batch, const checking_sink& sink) {
    if (batch.vertex_count() != sink.xy.size() / 2 || batch.index_count() != sink.indices.size())
        fail("the batch's sizes are not the pieces'", static_cast<long>(batch.vertex_count()),
             static_cast<long>(sink.xy.size() / 2));
    if (batch.refused_draws() != 0 || batch.skipped_draws() != 0) fail("the batch refused or skipped a draw");
    if (std::memcmp(batch.positions(), sink.xy.data(), sink.xy.size() * sizeof(float)) != 0 ||
        std::memcmp(batch.colors(), sink.rgba.data(), sink.rgba.size() * sizeof(float)) != 0 ||
        std::memcmp(batch.indices(), sink.indices.data(), sink.indices.size() * sizeof(std::uint32_t)) != 0)
        fail("the batch does not hold the pieces");
}

// The call's form, and the points and widths as the stroker reads them (a float form rounds
// them), for the band.
struct call {
    int points_form;  // 0 Vec2, 1 doubles, 2 floats
    bool one_color;
    int widths_form;  // 0 doubles, 1 floats, 2 one width
    std::vector<double> doubles;
    std::vector<float> floats, float_widths;
    std::vector<Vec2> band_points;
    std::vector<double> band_widths;
};

call make_call(std::uint8_t form, const polyline_input::decoded& line) {
    call c{};
    c.points_form = form % 3;
    c.one_color = form & 4;
    c.widths_form = (form >> 3) % 3;
    const std::size_t n = line.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = line.points[i];
        c.doubles.push_back(p.x);
        c.doubles.push_back(p.y);
        c.floats.push_back(static_cast<float>(p.x));
        c.floats.push_back(static_cast<float>(p.y));
        c.band_points.push_back(c.points_form == 2 ? Vec2{c.floats[2 * i], c.floats[2 * i + 1]} : p);
        c.float_widths.push_back(static_cast<float>(line.widths[i]));
        const double w = c.widths_form == 1 ? c.float_widths[i] : c.widths_form == 2 ? line.widths[0] : line.widths[i];
        c.band_widths.push_back(w);
    }
    return c;
}

void draw(const call& c, const polyline_input::decoded& line, const polyline_opt& opt) {
    const std::size_t n = line.points.size();
    const Color* colors = line.colors.data();
    if (c.widths_form == 2 || c.one_color) {
        // The single-value forms take one colour and one width together.
        const Color color = n ? line.colors[0] : Color{};
        const double width = n ? c.band_widths[0] : 0.0;
        if (c.points_form == 0) polyline(line.points.data(), n, color, width, &opt);
        else if (c.points_form == 1) polyline(c.doubles.data(), n, color, width, &opt);
        else polyline(c.floats.data(), n, color, width, &opt);
        return;
    }
    if (c.widths_form == 1) {
        if (c.points_form == 0) polyline_float_widths(line.points.data(), colors, c.float_widths.data(), n, &opt);
        else if (c.points_form == 1) polyline_float_widths(c.doubles.data(), colors, c.float_widths.data(), n, &opt);
        else polyline_float_widths(c.floats.data(), colors, c.float_widths.data(), n, &opt);
        return;
    }
    if (c.points_form == 0) polyline(line.points.data(), colors, line.widths.data(), n, &opt);
    else if (c.points_form == 1) polyline(c.doubles.data(), colors, line.widths.data(), n, &opt);
    else polyline(c.floats.data(), colors, line.widths.data(), n, &opt);
}

void ignore_message(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    set_message_handler(ignore_message);
    const polyline_input::decoded line = polyline_input::decode(data + 1, size - 1);
    call c = make_call(data[0], line);
    // One colour and one width go together in the single-value forms.
    if (c.one_color || c.widths_form == 2) {
        c.one_color = true;
        c.widths_form = 2;
        c.band_widths.assign(c.band_widths.size(), c.band_widths.empty() ? 0.0 : c.band_widths[0]);
    }
    current = &line;
    polyline_opt opt = line.opt;
    opt.geometry = LG_compact;

    band::band_shape shape(c.band_points.data(), c.band_widths.data(), static_cast<int>(c.band_points.size()), &opt);
    static checking_sink sink;
    sink.xy.clear();
    sink.rgba.clear();
    sink.indices.clear();
    sink.pieces = 0;
    sink.shape = line.in_domain ? &shape : nullptr;
    const compact_miters miters(c.band_points, opt, shape.half_reach());
    sink.miters = &miters;
    static triangle_batch batch;
    static const bool reserved = (batch.reserve(1 << 16, 3 << 17), true);
    (void)reserved;
    batch.clear();

    allocations = 0;
    counting = true;
    {
        const scoped_vertex_sink scope(sink);
        draw(c, line, opt);
    }
    {
        const scoped_vertex_sink scope(batch);
        draw(c, line, opt);
    }
    counting = false;
    sink.shape = nullptr;
    sink.miters = nullptr;
    if (allocations != 0) fail("the compact geometry allocated", allocations);
    expect_batch_holds(batch, sink);
    return 0;
}
