// What the tessellator puts on a real screen (Xvfb + Mesa): cores, fades, joints, caps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "polyline/polyline.h"
#include "tests/support/gl_canvas.h"

using namespace meshpanel;

namespace {

constexpr int canvas_w = 320;
constexpr int canvas_h = 240;
const Color black{0, 0, 0, 1};
const Color red{1, 0, 0, 1};

struct line_spec {
    std::vector<Vec2> points;
    double width;
    signed char joint;
    Color color;
};

void draw_line(const line_spec& line) {
    std::vector<Color> colors(line.points.size(), line.color);
    std::vector<double> widths(line.points.size(), line.width);
    polyline_opt opt{line.joint, false, 1.0, false, false};
    polyline(line.points.data(), colors.data(), widths.data(), static_cast<int>(line.points.size()), &opt);
}

pixel_image render_lines(const std::vector<line_spec>& lines, const std::string& artifact) {
    pixel_image image = render_in_window(canvas_w, canvas_h, [&] {
        for (const line_spec& l : lines) draw_line(l);
    });
    write_png(std::string(MESHPANEL_ARTIFACT_DIR) + "/" + artifact + ".png", image);
    return image;
}

// How far a black line darkened a white pixel: 0 untouched, 1 fully covered.
double ink(const pixel_image& im, int x, int y) {
    const rgba8& p = im.at(x, y);
    return 1.0 - (p.r + p.g + p.b) / (3.0 * 255.0);
}

// The average cross-section of the ink around segment A-B over the stretch [s0, s1] of its
// length: the sum of the ink of every pixel whose centre projects into the stretch, over the
// stretch's length. A line with a full core and linear fades on both sides measures 2t + r,
// which is close to its nominal width.
double ink_width(const pixel_image& im, Vec2 A, Vec2 B, double s0, double s1, double reach) {
    const double len = std::hypot(B.x - A.x, B.y - A.y);
    const double ux = (B.x - A.x) / len, uy = (B.y - A.y) / len;
    double sum = 0;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            const double px = x + 0.5 - A.x, py = y + 0.5 - A.y;
            const double s = px * ux + py * uy;
            const double d = -px * uy + py * ux;
            if (s >= s0 && s < s1 && std::fabs(d) <= reach) sum += ink(im, x, y);
        }
    return sum / (s1 - s0);
}

class polyline_pixels : public testing::Test {
protected:
    void SetUp() override {
        if (!display_available()) GTEST_SKIP() << "no X display";
    }
};

// Straight lines off the axes, as two points and as three collinear points: the core keeps
// its full width along the whole length, on both halves (a core that collapsed to a wedge
// on one half shows as a thin first half).
TEST_F(polyline_pixels, straight_lines_keep_a_full_core_along_their_length) {
    const double angles[] = {30, 45, 135};
    const double widths[] = {2, 5};
    for (double angle : angles)
        for (double w : widths)
            for (int n : {2, 3}) {
                const double a = angle * 3.14159265358979 / 180;
                const Vec2 c{160, 120};
                const double half = 90;
                const Vec2 A{c.x - half * std::cos(a), c.y - half * std::sin(a)};
                const Vec2 B{c.x + half * std::cos(a), c.y + half * std::sin(a)};
                line_spec line{{A, B}, w, LJ_miter, black};
                if (n == 3) line.points = {A, c, B};
                testing::internal::CaptureStdout();
                const pixel_image im = render_lines({line}, "straight_" + std::to_string(int(angle)) + "_w" +
                                                                std::to_string(int(w)) + "_n" + std::to_string(n));
                const std::string out = testing::internal::GetCapturedStdout();
                SCOPED_TRACE("angle " + std::to_string(angle) + " width " + std::to_string(w) + " points " +
                             std::to_string(n));
                EXPECT_EQ(out, "");
                ASSERT_EQ(im.width, canvas_w);
                // Stretches of 10 px from just past the cap to just before the other one.
                for (double s = 4; s + 10 <= 2 * half - 4; s += 10) {
                    const double measured = ink_width(im, A, B, s, s + 10, w / 2 + 3);
                    EXPECT_NEAR(measured, w, 0.35 * w) << "stretch at " << s;
                }
                // Both halves alike.
                const double first = ink_width(im, A, B, 4, half - 2, w / 2 + 3);
                const double second = ink_width(im, A, B, half + 2, 2 * half - 4, w / 2 + 3);
                EXPECT_NEAR(first, second, 0.1 * w);
            }
}

// A horizontal line of width 6 (core half-width t = 2.5, fade r = 1.08): opaque in its colour
// across the core, alpha falling linearly to 0 across the fade band on both sides.
TEST_F(polyline_pixels, wide_horizontal_line_has_opaque_core_and_linear_fades) {
    const double yc = 100.25;  // off the pixel grid, so no row sits exactly on an edge
    const pixel_image im = render_lines({{{{40, yc}, {280, yc}}, 6, LJ_miter, red}}, "horizontal_w6");
    const double t = 2.5, r = 1.08;
    for (int x : {60, 160, 260}) {
        for (int y = 90; y <= 110; ++y) {
            const double d = std::fabs(y + 0.5 - yc);
            const double expected_alpha = std::clamp(1 - (d - t) / r, 0.0, 1.0);
            const rgba8& p = im.at(x, y);
            SCOPED_TRACE("x " + std::to_string(x) + " y " + std::to_string(y));
            EXPECT_EQ(p.r, 255);  // red over white keeps red full
            EXPECT_NEAR(1 - p.g / 255.0, expected_alpha, 0.03);
            EXPECT_NEAR(p.g, p.b, 1);
        }
    }
}

// A capped end fades along the line: alpha 0 on the line across the end point, full one
// pixel inside it.
TEST_F(polyline_pixels, capped_end_fades_along_the_line) {
    const double yc = 100.5;
    const pixel_image im = render_lines({{{{50, yc}, {250, yc}}, 6, LJ_miter, red}}, "cap_w6");
    const int row = 100;
    EXPECT_EQ(im.at(48, row).g, 255);                      // before the end point: untouched
    EXPECT_EQ(im.at(49, row).g, 255);
    EXPECT_NEAR(1 - im.at(50, row).g / 255.0, 0.5, 0.05);  // halfway through the 1 px fade
    EXPECT_EQ(im.at(52, row).g, 0);                         // core
    EXPECT_NEAR(1 - im.at(249, row).g / 255.0, 0.5, 0.05);  // and the same at the far end
    EXPECT_EQ(im.at(251, row).g, 255);
}

// A sharp turn in each joint style: along the centre line near the joint every pixel is
// fully covered, so the pieces meet without a gap or a lighter seam.
TEST_F(polyline_pixels, sharp_turn_has_no_seam_along_the_centre_line) {
    const Vec2 P0{40, 200}, P1{160, 50}, P2{230, 210};
    for (signed char joint : {LJ_miter, LJ_bevel, LJ_round}) {
        SCOPED_TRACE("joint " + std::to_string(joint));
        const pixel_image im = render_lines({{{P0, P1, P2}, 8, joint, black}}, "sharp_turn_" + std::to_string(joint));
        for (const Vec2& far : {P0, P2}) {
            const double len = std::hypot(far.x - P1.x, far.y - P1.y);
            for (double s = 0; s <= 40; s += 0.5) {
                const double x = P1.x + (far.x - P1.x) * s / len;
                const double y = P1.y + (far.y - P1.y) * s / len;
                EXPECT_GT(ink(im, int(x), int(y)), 0.97) << "at (" << x << ", " << y << ")";
            }
        }
    }
}

// A round joint on a wide line covers the whole disc of its core around the joint point.
TEST_F(polyline_pixels, round_joint_covers_its_disc) {
    const Vec2 P0{40, 180}, P1{160, 70}, P2{280, 180};
    const double w = 30;                 // t = 2.5 + 0.5 * 24 = 14.5
    const double t = 2.5 + 0.5 * (w - 6);
    const pixel_image im = render_lines({{{P0, P1, P2}, w, LJ_round, black}}, "round_joint_w30");
    for (int y = int(P1.y - t); y <= int(P1.y + t); ++y)
        for (int x = int(P1.x - t); x <= int(P1.x + t); ++x) {
            const double d = std::hypot(x + 0.5 - P1.x, y + 0.5 - P1.y);
            if (d >= t - 1) continue;
            EXPECT_GT(ink(im, x, y), 0.97) << "at (" << x << ", " << y << ")";
        }
}

}  // namespace
