// The test scene as the holders hand it over during a real draw of the demo window.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/demo/scene_window.h"
#include "tests/support/gl_canvas.h"

using namespace meshpanel;

namespace {

// Indexed by parity throughout: an even column, triangle or rim vertex takes entry 0, an odd one
// entry 1. All components are exact in binary floating point, which lets most checks use a
// tolerance of 0.
const Color palette[2] = {{1.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}};

struct xy {
    double x, y;
};

// Corners stand in the order the vertices are handed over, since the test compares position by
// position; the same triangle starting at another corner would fail. The colour is an index into
// palette. Fractional corners lie on the knife's lines: its first segment (250, 50)-(205, 70),
// prolonged to y = 80, gives x = 250 - 45 * 30 / 20 = 182.5, and its second, (205, 70)-(220, 110),
// gives 205 + 15 * 10 / 40 = 208.75 there.
struct expected_triangle {
    xy corner[3];
    int colour;
};

// What the dual knife cut leaves of the row of ten triangles: the five leftmost whole,
// then the pieces of the two the knife runs through.
const expected_triangle knife_output[12] = {
    {{{10, 80}, {25, 60}, {40, 80}}, 0},
    {{{40, 80}, {55, 60}, {70, 80}}, 1},
    {{{70, 80}, {85, 60}, {100, 80}}, 0},
    {{{100, 80}, {115, 60}, {130, 80}}, 1},
    {{{130, 80}, {145, 60}, {160, 80}}, 0},
    {{{160, 80}, {175, 60}, {182.5, 80}}, 1},
    {{{175, 60}, {182.5, 80}, {188.125, 77.5}}, 1},
    {{{190, 80}, {182.5, 80}, {188.125, 77.5}}, 1},
    {{{205, 60}, {193.75, 75}, {210.625, 67.5}}, 0},
    {{{190, 80}, {193.75, 75}, {208.75, 80}}, 0},
    {{{193.75, 75}, {208.75, 80}, {207.885, 77.692}}, 0},
    {{{193.75, 75}, {207.885, 77.692}, {205, 70}}, 0},
};

// A tolerance of 0 demands equality. The checks are non-fatal, so one wrong colour reports all its
// bad components and the caller's loop goes on.
void expect_colour(const Color& got, const Color& want, float tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
    EXPECT_NEAR(got.a, want.a, tolerance) << where;
}

// Compares the stored bytes rather than the values, so even 0.0 against -0.0 counts as a
// difference. The sizes are compared first, which keeps the indexing into b within bounds.
bool same_bits(const std::vector<recorded_draw>& a, const std::vector<recorded_draw>& b) {
    if (a.size() != b.size()) return false;
    for (size_t d = 0; d < a.size(); ++d) {
        if (a[d].mode != b[d].mode || a[d].vertices.size() != b[d].vertices.size()) return false;
        for (size_t v = 0; v < a[d].vertices.size(); ++v)
            if (std::memcmp(&a[d].vertices[v], &b[d].vertices[v], sizeof(recorded_vertex)) != 0) return false;
    }
    return true;
}

class scene : public testing::Test {
protected:
    // Recording has to be switched on before the first draw, because the window looks at the flag
    // when a draw begins. A skip or fatal failure here keeps the test body from running, so each
    // body can rely on last_draws coming from a finished draw.
    void SetUp() override {
        if (!display_available()) GTEST_SKIP() << "no X display";
        window.record = true;
        ASSERT_TRUE(window.show_and_draw()) << "the window was never drawn";
    }

    scene_window window{400, 200};
};

TEST_F(scene, holders_draw_strip_line_strip_knife_output_and_fan_in_that_order) {
    const std::vector<recorded_draw>& draws = window.last_draws;
    ASSERT_EQ(draws.size(), 4u);
    const int modes[4] = {GL_TRIANGLE_STRIP, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_FAN};
    // Ten columns of two vertices, ten line points, twelve triangles of three corners, and a fan
    // centre with ten rim vertices.
    const size_t counts[4] = {20, 10, 36, 11};
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(draws[d].mode, modes[d]) << "draw " << d;
        EXPECT_EQ(draws[d].vertices.size(), counts[d]) << "draw " << d;
    }
}

TEST_F(scene, strip_alternates_top_and_bottom_with_one_colour_per_column) {
    const std::vector<recorded_vertex>& v = window.last_draws.at(0).vertices;
    ASSERT_EQ(v.size(), 20u);
    for (int i = 0; i < 10; ++i) {
        // Vertices come in pairs: column 3 is vertices 6 and 7, both at x = 100 and in palette[1].
        const recorded_vertex& top = v[2 * i];
        const recorded_vertex& bottom = v[2 * i + 1];
        EXPECT_EQ(top.x, 30 * i + 10);
        EXPECT_EQ(top.y, 10);
        EXPECT_EQ(bottom.x, 30 * i + 10);
        EXPECT_EQ(bottom.y, 40);
        expect_colour(top.color, palette[i & 1], 0, "strip top");
        expect_colour(bottom.color, palette[i & 1], 0, "strip bottom");
    }
}

TEST_F(scene, line_strip_runs_along_y_50) {
    const std::vector<recorded_vertex>& v = window.last_draws.at(1).vertices;
    ASSERT_EQ(v.size(), 10u);
    for (int j = 0; j < 10; ++j) {
        EXPECT_EQ(v[j].x, 30 * j + 10);
        EXPECT_EQ(v[j].y, 50);
        expect_colour(v[j].color, palette[j & 1], 0, "line strip");
    }
}

TEST_F(scene, knife_output_is_the_row_without_the_wedge) {
    const std::vector<recorded_vertex>& v = window.last_draws.at(2).vertices;
    ASSERT_EQ(v.size(), 36u);
    for (int t = 0; t < 12; ++t) {
        for (int c = 0; c < 3; ++c) {
            const recorded_vertex& got = v[3 * t + c];
            const xy want = knife_output[t].corner[c];
            // The table rounds one cut point to three decimals (207.8846 is written 207.885), so
            // the tolerance has to exceed half a thousandth.
            EXPECT_NEAR(got.x, want.x, 1e-3) << "triangle " << t << " corner " << c;
            EXPECT_NEAR(got.y, want.y, 1e-3) << "triangle " << t << " corner " << c;
            // A cut corner mixes two corners of one colour: the same colour up to rounding.
            expect_colour(got.color, palette[knife_output[t].colour], 1e-6f, "knife output");
        }
    }
}

TEST_F(scene, fan_is_a_disc_whose_rim_stops_just_short_of_a_full_turn) {
    const std::vector<recorded_vertex>& v = window.last_draws.at(3).vertices;
    ASSERT_EQ(v.size(), 11u);
    EXPECT_EQ(v[0].x, 100);
    EXPECT_EQ(v[0].y, 140);
    expect_colour(v[0].color, palette[1], 0, "fan centre");
    for (int l = 0; l < 10; ++l) {
        const recorded_vertex& rim = v[1 + l];
        // Uses the short 3.14159 on purpose of matching the rim: nine steps of about 40 degrees
        // end at 6.28318, some 5e-6 short of a full turn. At radius 50 that leaves a gap near
        // 0.00027, which the checks on the last rim vertex bracket between 0 and 0.001.
        const double theta = 2 * l * 3.14159 / 9;
        EXPECT_NEAR(rim.x, 100 + 50 * std::cos(theta), 1e-4) << "rim " << l;
        EXPECT_NEAR(rim.y, 140 - 50 * std::sin(theta), 1e-4) << "rim " << l;
        expect_colour(rim.color, palette[l & 1], 0, "fan rim");
    }
    // The rim starts at (150, 140) and turns towards smaller y first.
    EXPECT_EQ(v[1].x, 150);
    EXPECT_EQ(v[1].y, 140);
    EXPECT_LT(v[2].y, 140);
    // The last rim vertex almost meets the first, in the other colour.
    EXPECT_LT(std::hypot(v[10].x - v[1].x, v[10].y - v[1].y), 1e-3);
    EXPECT_GT(std::hypot(v[10].x - v[1].x, v[10].y - v[1].y), 0);
    expect_colour(v[10].color, palette[1], 0, "last rim vertex");
}

TEST_F(scene, repeated_redraws_hand_over_the_same_vertices) {
    // A copy, not a reference: each redraw replaces last_draws, and a reference would end up
    // compared with itself.
    const std::vector<recorded_draw> first = window.last_draws;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(window.draw_once());
        EXPECT_TRUE(same_bits(window.last_draws, first)) << "redraw " << k;
    }
}

}  // namespace
