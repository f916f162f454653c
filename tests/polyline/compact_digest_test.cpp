// Everything the compact geometry hands on, condensed into digests: the bits of every vertex
// and index of every indexed list a sink receives, and the triangles a batch records, for
// seeded random lines of every joint style and cap, open and closed, with colours and widths
// per point, fade options, miter limits, repeated points, exact reversals and gaps. The
// geometry uses square roots and arithmetic only, and so does this generator, so the values
// are the same on x86-64 and 32-bit x86. When the geometry is changed on purpose,
// MESHPANEL_PRINT_DIGESTS=1 prints the new values.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "holder/triangle_batch.h"
#include "holder/vertex_sink.h"
#include "polyline/batch_polyline.h"
#include "tests/support/digest.h"

using namespace meshpanel;

namespace {

struct digest_sink : vertex_sink {
    digest d;
    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        d.word(static_cast<std::uint64_t>(mode));
        d.word(static_cast<std::uint64_t>(count));
        d.bytes(xy, sizeof(float) * 2 * static_cast<std::size_t>(count));
        d.bytes(rgba, sizeof(float) * 4 * static_cast<std::size_t>(count));
    }
    void draw_indexed_triangles(const float* xy, const float* rgba, int count, const std::uint32_t* indices,
                                int index_count) override {
        draw_arrays(draw_triangles, xy, rgba, count);
        d.word(static_cast<std::uint64_t>(index_count));
        d.bytes(indices, sizeof(std::uint32_t) * static_cast<std::size_t>(index_count));
    }
};

struct line {
    std::vector<Vec2> points;
    std::vector<Color> colors;
    std::vector<double> widths;
    polyline_opt opt;
};

// A family's lines: a walk of steps in random directions (whole pixels for some, as mouse
// input is), with the features each family plants.
enum family { plain, thin, pressure, ragged, closed_shapes, faded, uniform, family_count };
const char* const family_names[] = {"plain", "thin", "pressure", "ragged", "closed", "faded", "uniform"};

line make_line(generator& g, family f) {
    line l;
    l.opt.geometry = LG_compact;
    l.opt.joint_style = static_cast<signed char>(g.below(3));
    l.opt.cap = static_cast<signed char>(g.below(4));
    const int n = 2 + g.below(40);
    const bool whole = g.chance(0.3);
    Vec2 p{g.uniform(0, 400), g.uniform(0, 400)};
    for (int i = 0; i < n; ++i) {
        l.points.push_back(whole ? Vec2{std::floor(p.x), std::floor(p.y)} : p);
        p.x += g.uniform(-30, 30);
        p.y += g.uniform(-30, 30);
    }
    const double w = f == thin || (f == uniform && g.chance(0.4)) ? g.uniform(0.2, 1.2) : g.uniform(1, 24);
    for (int i = 0; i < n; ++i) {
        l.widths.push_back(f == pressure ? w * g.uniform(0.2, 1.5) : w);
        l.colors.push_back(Color{float(g.unit()), float(g.unit()), float(g.unit()),
                                 f == pressure ? float(g.uniform(0.3, 1)) : 0.8f});
    }
    if (f == ragged) {
        for (int k = 0; k < 4 && n > 3; ++k) {
            const int i = 1 + g.below(n - 2);
            const int kind = g.below(3);
            if (kind == 0) l.points[i] = l.points[i - 1];                                      // repeat
            if (kind == 1 && i + 1 < n) l.points[i + 1] = l.points[i - 1];                     // reversal
            if (kind == 2) l.points[i].x = std::numeric_limits<double>::quiet_NaN();           // gap
        }
        l.opt.miter_limit = g.chance(0.5) ? std::numeric_limits<double>::infinity() : g.uniform(0.5, 20);
    }
    if (f == closed_shapes) l.opt.closed = true;
    if (f == uniform) {
        // One colour and one width, drawn with the forms that take them: lines of long
        // segments and gentle turns as well as the random ones, some with a gap or a repeat.
        if (g.chance(0.5)) {
            const double step = g.uniform(8, 40), turn = g.uniform(-0.3, 0.3);
            double a = g.uniform(0, 6.3);
            for (int i = 1; i < n; ++i, a += turn)
                l.points[i] = Vec2{l.points[i - 1].x + step * std::cos(a), l.points[i - 1].y + step * std::sin(a)};
        }
        if (n > 3 && g.chance(0.2)) l.points[1 + g.below(n - 2)].y = std::numeric_limits<double>::quiet_NaN();
        if (n > 3 && g.chance(0.2)) {
            const int i = 1 + g.below(n - 2);
            l.points[i] = l.points[i - 1];
        }
        l.widths.assign(1, w);
        l.colors.assign(1, l.colors[0]);
        l.opt.closed = g.chance(0.3);
    }
    if (f == faded) {
        l.opt.fade_scaled = true;
        l.opt.fade_scale = g.uniform(0, 4);
        l.opt.cap_fade_unscaled = g.chance(0.5);
        l.opt.side_fade_unscaled = g.chance(0.5);
        l.opt.closed = g.chance(0.3);
    }
    return l;
}

struct family_digest {
    std::uint64_t sink, batch;
};

family_digest digest_family(family f) {
    generator g(0x5EED0000u + static_cast<std::uint64_t>(f));
    digest_sink sink;
    digest batch_digest;
    triangle_batch batch;
    for (int k = 0; k < 150; ++k) {
        const line l = make_line(g, f);
        if (f == uniform) {
            // Each of the point arrays in turn.
            std::vector<double> xy;
            std::vector<float> xy_float;
            for (const Vec2& p : l.points) {
                xy.insert(xy.end(), {p.x, p.y});
                xy_float.insert(xy_float.end(), {float(p.x), float(p.y)});
            }
            const std::size_t n = l.points.size();
            const Color c = l.colors[0];
            const double w = l.widths[0];
            {
                const scoped_vertex_sink into(sink);
                if (k % 3 == 0) polyline(l.points.data(), n, c, w, &l.opt);
                if (k % 3 == 1) polyline(xy.data(), n, c, w, &l.opt);
                if (k % 3 == 2) polyline(xy_float.data(), n, c, w, &l.opt);
            }
            batch.clear();
            if (k % 3 == 0) polyline(batch, l.points.data(), n, c, w, &l.opt);
            if (k % 3 == 1) polyline(batch, xy.data(), n, c, w, &l.opt);
            if (k % 3 == 2) polyline(batch, xy_float.data(), n, c, w, &l.opt);
        } else {
            {
                const scoped_vertex_sink into(sink);
                polyline(l.points.data(), l.colors.data(), l.widths.data(), l.points.size(), &l.opt);
            }
            batch.clear();
            polyline(batch, l.points.data(), l.colors.data(), l.widths.data(), l.points.size(), &l.opt);
        }
        batch_digest.word(batch.vertex_count());
        batch_digest.bytes(batch.positions(), sizeof(float) * 2 * batch.vertex_count());
        batch_digest.bytes(batch.colors_rgba8(), 4 * batch.vertex_count());
        batch_digest.bytes(batch.indices(), sizeof(std::uint32_t) * batch.index_count());
    }
    return {sink.d.h, batch_digest.h};
}

// The values the geometry gives; the same on every architecture.
const family_digest expected[family_count] = {
    {0x9b8210e4adda6ae0u, 0x623a70f519f09f1cu},  // plain
    {0x40f1e0bca8f09438u, 0xb5e415b46cd6aeeau},  // thin
    {0xbdda9f59df2fc097u, 0x813c016f8d1e6223u},  // pressure
    {0x3c381b3860cfaa75u, 0xd198fb376bd51ddcu},  // ragged
    {0xfdd15fd93ef1bb41u, 0x304a48b71ff39b6bu},  // closed
    {0xe4e11fceca7f5c77u, 0x9e63bf9adef8e4acu},  // faded
    {0x1d2f220b6c913132u, 0xe6007eb1c747badeu},  // uniform
};

TEST(CompactDigest, EveryFamilyDrawsTheSameBits) {
    const bool print = std::getenv("MESHPANEL_PRINT_DIGESTS") != nullptr;
    for (int f = 0; f < family_count; ++f) {
        const family_digest d = digest_family(static_cast<family>(f));
        if (print) std::printf("    {0x%" PRIx64 "u, 0x%" PRIx64 "u},  // %s\n", d.sink, d.batch, family_names[f]);
        EXPECT_EQ(d.sink, expected[f].sink) << family_names[f];
        EXPECT_EQ(d.batch, expected[f].batch) << family_names[f];
    }
}

}  // namespace
