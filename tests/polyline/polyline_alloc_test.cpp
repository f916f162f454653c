// The tessellator draws from the stack alone: no heap allocation while polyline runs, and
// every vertex it emits for finite input is finite. The global allocation functions are
// replaced here to count, which is why this test is a binary of its own.
#include "polyline/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "holder/vertex_sink.h"
#include "tests/support/counting_allocator.h"

using namespace meshpanel;

namespace {

// Takes every vertex without storing it: counts, and checks that each is a number.
struct checking_sink : vertex_sink {
    long vertices = 0;
    long non_finite = 0;
    void draw_arrays(int, const float* xy, const float* rgba, int count) override {
        vertices += count;
        for (int i = 0; i < count; ++i) {
            if (!std::isfinite(xy[2 * i]) || !std::isfinite(xy[2 * i + 1])) ++non_finite;
            for (int k = 0; k < 4; ++k)
                if (!std::isfinite(rgba[4 * i + k])) ++non_finite;
        }
    }
};

TEST(PolylineAlloc, CountingSeesAllocations) {
    counting = true;
    allocations = 0;
    std::vector<int>* v = new std::vector<int>(3);
    void* m = std::malloc(16);
    counting = false;
    EXPECT_GE(allocations, counts_malloc ? 3 : 2);
    std::free(m);
    delete v;
}

// Random polylines of 2 to 60 points with every joint style and fade option: repeated
// points, straight runs, reversals and needle-sharp turns among them, widths from nothing
// to 400 pixels.
TEST(PolylineAlloc, RandomPolylinesAllocateNothingAndStayFinite) {
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const signed char styles[] = {LJ_miter, LJ_bevel, LJ_round, 9};

    std::vector<Vec2> points(60);
    std::vector<Color> colors(60);
    std::vector<double> widths(60);
    checking_sink sink;
    scoped_vertex_sink scope(sink);
    long calls_drawn = 0, calls_with_a_segment = 0;
    allocations = 0;

    std::fflush(stdout);
    testing::internal::CaptureStdout();  // reversals report their parallel edges
    for (int n = 0; n < 3000; ++n) {
        const int count = 2 + static_cast<int>(rng() % 59);
        const bool thin = rng() % 4 == 0;
        for (int i = 0; i < count; ++i) {
            const unsigned kind = rng() % 10;
            Point p(400 * unit(rng), 400 * unit(rng));
            if (i > 0 && kind == 0) p = Point(points[i - 1]);  // repeated point
            if (i > 1 && kind == 1) p = Point(points[i - 2]);  // full reversal
            if (i > 1 && kind == 2)                            // straight on
                p = Point(points[i - 1]) * 2 - Point(points[i - 2]);
            if (i > 0 && kind == 3)                            // a short step
                p = Point(points[i - 1]) + Point(unit(rng) - 0.5, unit(rng) - 0.5) * 3;
            points[i] = p.vec();
            colors[i] = Color{float(unit(rng)), float(unit(rng)), float(unit(rng)), float(unit(rng))};
            widths[i] = thin ? 2 * unit(rng) : 400 * unit(rng) * unit(rng);
            if (rng() % 20 == 0) widths[i] = std::floor(widths[i]);
        }
        // A line whose points all repeat its first has no segment, and draws nothing.
        bool has_segment = false;
        for (int i = 1; i < count; ++i)
            has_segment = has_segment || points[i].x != points[0].x || points[i].y != points[0].y;
        calls_with_a_segment += has_segment;
        polyline_opt opt{};
        opt.joint_style = styles[rng() % 4];
        opt.fade_scaled = rng() % 2;
        opt.fade_scale = 4 * unit(rng);
        opt.cap_fade_unscaled = rng() % 2;
        opt.side_fade_unscaled = rng() % 2;
        polyline_opt* options = rng() % 8 ? &opt : nullptr;

        const long before = sink.vertices;
        counting = true;
        polyline(points.data(), colors.data(), widths.data(), count, options);
        counting = false;
        calls_drawn += sink.vertices > before;
    }
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(sink.non_finite, 0);
    EXPECT_EQ(calls_drawn, calls_with_a_segment);
    EXPECT_GT(calls_with_a_segment, 2900);
}

}  // namespace
