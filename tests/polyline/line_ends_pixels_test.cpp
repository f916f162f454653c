// Closed lines and cap styles on a real screen (Xvfb + Mesa).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "polyline/polyline.h"
#include "polyline/round_arc.h"
#include "tests/support/gl_canvas.h"

using namespace meshpanel;

namespace {

constexpr int canvas_w = 320;
constexpr int canvas_h = 240;
constexpr double pi = 3.14159265358979323846;
const Color black{0, 0, 0, 1};

pixel_image render(const std::vector<Vec2>& pts, double width, const polyline_opt& opt, const std::string& artifact) {
    pixel_image image = render_in_window(canvas_w, canvas_h, [&] { polyline(pts.data(), pts.size(), black, width, &opt); });
    write_png(std::string(MESHPANEL_ARTIFACT_DIR) + "/" + artifact + ".png", image);
    return image;
}

// How far the black line darkened a white pixel: 0 untouched, 1 fully covered.
double ink(const pixel_image& im, int x, int y) {
    const rgba8& p = im.at(x, y);
    return 1.0 - (p.r + p.g + p.b) / (3.0 * 255.0);
}

class line_ends_pixels : public testing::Test {
protected:
    void SetUp() override {
        if (!display_available()) GTEST_SKIP() << "no X display";
    }
};

// ---------------------------------------------------------------------------------------
// Closed lines

struct shape {
    const char* name;
    std::vector<Vec2> points;
};

std::vector<Vec2> square() { return {{70, 50}, {250, 50}, {250, 190}, {70, 190}}; }

std::vector<Vec2> circle(int n) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * pi * i / n + 0.1;
        pts.push_back({160.3 + 95 * std::cos(a), 120.2 + 95 * std::sin(a)});
    }
    return pts;
}

// Five sharp points: with an inner radius of 12 against 100 each tip is about 9 degrees,
// sharper than the default miter limit's switch (about 11.65), so miter tips become bevels
// there while the inner corners stay miters.
std::vector<Vec2> star() {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        const double a = -pi / 2 + pi * i / 5;
        const double rho = i % 2 ? 12 : 100;
        pts.push_back({160.4 + rho * std::cos(a), 125.1 + rho * std::sin(a)});
    }
    return pts;
}

// The same points drawn open, from point k round to point k again, so that every point but
// k is an interior joint.
std::vector<Vec2> open_from(const std::vector<Vec2>& pts, size_t k) {
    std::vector<Vec2> out;
    for (size_t i = 0; i <= pts.size(); ++i) out.push_back(pts[(k + i) % pts.size()]);
    return out;
}

// The largest difference, in 1/255 steps of any channel, between two images over the pixels
// within `radius` of c.
int largest_difference_near(const pixel_image& a, const pixel_image& b, Vec2 c, double radius) {
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (std::hypot(x + 0.5 - c.x, y + 0.5 - c.y) > radius) continue;
            const rgba8 &p = a.at(x, y), &q = b.at(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return worst;
}

// The joints at both ends of the closing segment (the last point and the first) look as
// the same corners do inside an open line drawn from the other side of the shape: the
// closed line has a real joint there, and no cap, seam or notch.
TEST_F(line_ends_pixels, closing_joints_match_the_same_corners_inside_an_open_line) {
    const shape shapes[] = {{"square", square()}, {"circle", circle(64)}, {"star", star()}};
    for (const shape& s : shapes)
        for (signed char joint : {LJ_miter, LJ_bevel, LJ_round}) {
            const std::string name = std::string(s.name) + "_joint" + std::to_string(joint);
            SCOPED_TRACE(name);
            const double width = 7;
            polyline_opt opt{};
            opt.joint_style = joint;
            opt.closed = true;
            const pixel_image closed = render(s.points, width, opt, "closed_" + name);
            opt.closed = false;
            const pixel_image open =
                render(open_from(s.points, s.points.size() / 2), width, opt, "closed_reference_" + name);
            // Half the shortest segment around the joint, and no further than the corner's
            // own reach, so that the open line's caps stay out of the comparison.
            for (size_t corner : {size_t{0}, s.points.size() - 1}) {
                const Vec2 c = s.points[corner];
                EXPECT_LE(largest_difference_near(closed, open, c, 16), 1) << "corner " << corner;
                EXPECT_GT(ink(closed, int(c.x), int(c.y)), 0.9) << "corner " << corner;
            }
        }
}

// A closed square repeating its first point is the same closed square: the repeat only
// closes it by hand.
TEST_F(line_ends_pixels, closed_square_with_its_first_point_repeated_is_the_closed_square) {
    polyline_opt opt{};
    opt.closed = true;
    std::vector<Vec2> repeated = square();
    repeated.push_back(repeated.front());
    const pixel_image a = render(square(), 5, opt, "closed_square");
    const pixel_image b = render(repeated, 5, opt, "closed_square_repeated");
    EXPECT_EQ(largest_difference_near(a, b, {160, 120}, 400), 0);
    // The seam corner is as dark as the others.
    for (const Vec2& c : square()) EXPECT_GT(ink(a, int(c.x), int(c.y)), 0.95);
}

// ---------------------------------------------------------------------------------------
// Caps

struct cap_case {
    const char* name;
    signed char cap;
};

// Width 30: core half-thickness t = 14.5, fade r = 1.08. Wide, so that the round cap's
// polygon, whose chords are about 3 pixels long, lies close to its circle.
constexpr double cap_width = 30;
constexpr double cap_t = 14.5, cap_r = 1.08;

// How far the round cap's rim may fall short of the circle's profile: its outer polygon
// lies inside the circle by up to the sagitta of its chords, which lowers the alpha by up
// to that much over the fade's width.
double round_cap_shortfall() {
    const double outer = cap_t + cap_r;
    const double dangle = get_LJ_round_dangle(static_cast<float>(cap_t), static_cast<float>(cap_r));
    return outer * (1 - std::cos(dangle / 2)) / cap_r;
}

// The alpha a cap should leave at distance s beyond the end point along the line (s < 0
// lies on the line) and at distance d from the centre line, for a pixel inside the core's
// width.
double expected_cap_alpha(signed char cap, double s, double d) {
    switch (cap) {
    case LC_butt:  // the half-alpha line through the end point
        return std::clamp(0.5 - s / cap_r, 0.0, 1.0);
    case LC_square:  // the same, half the nominal width further out
        return std::clamp(1 - (s - cap_t) / cap_r, 0.0, 1.0);
    case LC_round: {  // a disc of radius t around the end point, its rim r wide
        if (s <= 0) return 1.0;
        return std::clamp(1 - (std::hypot(s, d) - cap_t) / cap_r, 0.0, 1.0);
    }
    default:  // the fading cap: the core ends a pixel short of the end point
        return std::clamp(-s, 0.0, 1.0);
    }
}

// Each cap's alpha along the line at its two ends, for a horizontal line and one at 30
// degrees: every pixel near the end and inside the core's width (where the side rims do not
// reach) against the cap's profile.
TEST_F(line_ends_pixels, cap_alpha_profiles_along_the_line) {
    const cap_case caps[] = {{"fade", LC_fade}, {"butt", LC_butt}, {"round", LC_round}, {"square", LC_square}};
    for (const cap_case& c : caps)
        for (double angle : {0.0, 30.0}) {
            const std::string name = std::string("cap_") + c.name + "_" + std::to_string(int(angle));
            SCOPED_TRACE(name);
            const double a = angle * pi / 180;
            const Vec2 u{std::cos(a), std::sin(a)};
            const Vec2 mid{160.3, 120.4};
            const double half = 100;
            const Vec2 A{mid.x - half * u.x, mid.y - half * u.y}, B{mid.x + half * u.x, mid.y + half * u.y};
            polyline_opt opt{};
            opt.cap = c.cap;
            const pixel_image im = render({A, B}, cap_width, opt, name);
            const double tolerance = 0.04 + (c.cap == LC_round ? round_cap_shortfall() : 0.0);
            int checked = 0;
            for (int k = 0; k < 2; ++k) {
                const Vec2& end = k == 0 ? A : B;
                const double sign = k == 0 ? -1 : 1;  // out of the line along u
                for (int y = 0; y < im.height; ++y)
                    for (int x = 0; x < im.width; ++x) {
                        const double px = x + 0.5 - end.x, py = y + 0.5 - end.y;
                        const double s = sign * (px * u.x + py * u.y);
                        const double d = std::fabs(-px * u.y + py * u.x);
                        if (s < -4 || s > cap_t + 3 || d > cap_t - 1.5) continue;
                        EXPECT_NEAR(ink(im, x, y), expected_cap_alpha(c.cap, s, d), tolerance)
                            << "pixel (" << x << ", " << y << ") s " << s << " d " << d;
                        ++checked;
                    }
            }
            EXPECT_GT(checked, 100);
        }
}

}  // namespace
