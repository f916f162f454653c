// A translucent mesh drawn with single coverage reaches the screen blended once per pixel,
// with the largest alpha its triangles give the pixel (Xvfb + Mesa).
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "geometry/color.h"
#include "holder/single_coverage.h"
#include "tests/support/gl_canvas.h"

using namespace meshpanel;

namespace {

constexpr int canvas = 64;

// A triangle that covers the square [x0, x1) x [y0, y1) of pixel centres and more, in one
// colour.
void add_cover(triangle_batch& batch, float x0, float y0, float x1, float y1, Color c) {
    const float xy[] = {x0, y0, x1 + (x1 - x0), y0, x0, y1 + (y1 - y0)};
    const float rgba[] = {c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a};
    batch.draw_arrays(draw_triangles, xy, rgba, 3);
}

// One channel of `c` at alpha a over white, in 8 bits.
int over_white(float channel, float a) { return static_cast<int>((channel * a + (1 - a)) * 255 + 0.5f); }

struct overlap_case {
    const char* name;
    float first_alpha, second_alpha;
    float expected_alpha;  // at the pixel both cover
};

TEST(SingleCoveragePixels, OverlapBlendsOnceWithTheLargestAlpha) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    const overlap_case cases[] = {
        {"equal", 0.5f, 0.5f, 0.5f},
        {"lighter first", 0.3f, 0.6f, 0.6f},
        {"darker first", 0.6f, 0.3f, 0.6f},
        {"opaque over faint", 0.2f, 1.0f, 1.0f},
    };
    for (const overlap_case& c : cases) {
        SCOPED_TRACE(c.name);
        triangle_batch batch;
        add_cover(batch, 8, 8, 40, 40, Color{0, 0, 1, c.first_alpha});
        add_cover(batch, 24, 24, 56, 56, Color{0, 0, 1, c.second_alpha});
        bool single = false;
        const pixel_image image = render_in_window(canvas, canvas, [&] { single = draw_single_coverage(batch); }, true);
        ASSERT_TRUE(single);
        // Only the first covers (10, 10), only the second (50, 30), both (30, 30).
        EXPECT_NEAR(image.at(10, 10).r, over_white(0, c.first_alpha), 1);
        EXPECT_NEAR(image.at(50, 30).r, over_white(0, c.second_alpha), 1);
        EXPECT_NEAR(image.at(30, 30).r, over_white(0, c.expected_alpha), 1);
        EXPECT_NEAR(image.at(30, 30).b, 255, 1);
        EXPECT_NEAR(image.at(2, 2).r, 255, 0) << "outside the mesh stays white";
    }
}

// Two lines recorded one after the other: drawn one range at a time, each blends once
// where it overlaps itself and the second still blends over the first.
TEST(SingleCoveragePixels, RangesBlendOverEachOther) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    triangle_batch batch;
    add_cover(batch, 8, 8, 40, 40, Color{1, 0, 0, 0.5f});
    add_cover(batch, 8, 8, 40, 40, Color{1, 0, 0, 0.5f});  // the first line over itself
    const std::size_t first_line = batch.index_count();
    add_cover(batch, 24, 24, 56, 56, Color{1, 0, 0, 0.5f});
    const pixel_image image = render_in_window(
        canvas, canvas,
        [&] {
            draw_single_coverage(batch, 0, first_line);
            draw_single_coverage(batch, first_line, batch.index_count() - first_line);
        },
        true);
    EXPECT_NEAR(image.at(10, 10).g, over_white(0, 0.5f), 1);
    EXPECT_NEAR(image.at(30, 30).g, over_white(0, 0.75f), 1);
    EXPECT_NEAR(image.at(50, 30).g, over_white(0, 0.5f), 1);
}

// The caller's blending comes back as it was, and a plain draw after it blends as usual.
TEST(SingleCoveragePixels, LeavesTheBlendStateAsItWas) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    triangle_batch first, after;
    add_cover(first, 8, 8, 40, 40, Color{0, 1, 0, 0.5f});
    add_cover(after, 24, 24, 56, 56, Color{0, 1, 0, 0.5f});
    GLint src = 0, dst = 0, equation = 0;
    GLboolean mask[4] = {};
    const pixel_image image = render_in_window(
        canvas, canvas,
        [&] {
            draw_single_coverage(first);
            glGetIntegerv(GL_BLEND_SRC, &src);
            glGetIntegerv(GL_BLEND_DST, &dst);
            glGetIntegerv(GL_BLEND_EQUATION, &equation);
            glGetBooleanv(GL_COLOR_WRITEMASK, mask);
            after.draw();
        },
        true);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(equation, GL_FUNC_ADD);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    EXPECT_NEAR(image.at(30, 30).r, over_white(0, 0.75f), 1);
}

// Without an alpha channel the mesh is drawn plainly, and the call says so.
TEST(SingleCoveragePixels, WithoutAnAlphaChannelDrawsPlainly) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    triangle_batch batch;
    add_cover(batch, 8, 8, 40, 40, Color{0, 0, 1, 0.5f});
    add_cover(batch, 24, 24, 56, 56, Color{0, 0, 1, 0.5f});
    bool single = true, available = true;
    const pixel_image image = render_in_window(canvas, canvas, [&] {
        available = single_coverage_available();
        single = draw_single_coverage(batch);
    });
    EXPECT_FALSE(available);
    EXPECT_FALSE(single);
    EXPECT_NEAR(image.at(30, 30).r, over_white(0, 0.75f), 1);
}

}  // namespace
