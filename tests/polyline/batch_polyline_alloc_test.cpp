// A triangle batch that is big enough records polylines without touching the heap: after a
// clear() as after a reserve(). The global allocation functions are replaced here to count,
// which is why this test is a binary of its own.
#include "tests/support/counting_allocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "polyline/batch_polyline.h"

using namespace meshpanel;

namespace {

// Fifty polylines of 200 points, every joint style, some with round caps.
void draw_scene(triangle_batch& batch, const std::vector<Vec2>& points, const std::vector<Color>& colors,
                const std::vector<double>& widths, signed char geometry = LG_pieces) {
    const signed char joints[] = {LJ_miter, LJ_bevel, LJ_round};
    for (int k = 0; k < 50; ++k) {
        polyline_opt opt{};
        opt.joint_style = joints[k % 3];
        opt.cap = k % 4 == 0 ? LC_round : LC_fade;
        opt.geometry = geometry;
        polyline(batch, points.data() + k, colors.data(), widths.data(), 200, &opt);
    }
}

class BatchPolylineAlloc : public testing::TestWithParam<signed char> {};

TEST_P(BatchPolylineAlloc, AFullEnoughBatchAllocatesNothing) {
    std::vector<Vec2> points;
    std::vector<Color> colors;
    std::vector<double> widths;
    for (int i = 0; i < 250; ++i) {
        points.push_back(Vec2{10.0 + 3.7 * i, 300 + 80 * std::sin(i * 0.7)});
        colors.push_back(Color{0.2f, float(i % 7) / 7, 0.8f, 0.5f + float(i % 3) / 6});
        widths.push_back(1 + (i % 9));
    }
    const signed char geometry = GetParam();

    triangle_batch batch;
    draw_scene(batch, points, colors, widths, geometry);
    const size_t vertices = batch.vertex_count(), indices = batch.index_count();
    ASSERT_GT(indices, 0u);

    batch.clear();
    allocations = 0;
    counting = true;
    draw_scene(batch, points, colors, widths, geometry);
    counting = false;
    EXPECT_EQ(allocations, 0) << "after clear()";
    EXPECT_EQ(batch.vertex_count(), vertices);

    triangle_batch reserved;
    reserved.reserve(vertices, indices);
    allocations = 0;
    counting = true;
    draw_scene(reserved, points, colors, widths, geometry);
    counting = false;
    EXPECT_EQ(allocations, 0) << "after reserve()";
    EXPECT_EQ(reserved.index_count(), indices);
}

INSTANTIATE_TEST_SUITE_P(Geometries, BatchPolylineAlloc, testing::Values(LG_pieces, LG_compact));

// A caller's own strip, longer than any holder's draw, fits a batch reserved for it as well.
TEST(BatchPolylineAllocStrip, AReservedBatchTakesALongStripWithoutAllocating) {
    const int n = 1000;
    std::vector<float> xy, rgba;
    for (int i = 0; i < n; ++i) {
        xy.insert(xy.end(), {float(i), float(i % 2 == 0 ? 0 : 10)});
        rgba.insert(rgba.end(), {1, 0, 0, 1});
    }
    triangle_batch batch;
    batch.reserve(n, 3 * n);
    allocations = 0;
    counting = true;
    batch.draw_arrays(draw_triangle_strip, xy.data(), rgba.data(), n);
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(batch.index_count(), 3u * (n - 2));
}

}  // namespace
