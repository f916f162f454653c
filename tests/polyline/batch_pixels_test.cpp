// A scene of polylines drawn through a triangle batch reaches the screen as drawing it
// directly does (Xvfb + Mesa), to within one step of 8-bit colour per channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "holder/single_coverage.h"
#include "polyline/batch_polyline.h"
#include "tests/support/gl_canvas.h"

using namespace meshpanel;

namespace {

constexpr int canvas_w = 480;
constexpr int canvas_h = 360;

struct line {
    std::vector<Vec2> points;
    std::vector<Color> colors;
    std::vector<double> widths;
    polyline_opt opt;
};

// Every joint style and cap, the fade options, closed lines, colours and widths changing
// along each line, translucent lines crossing each other and themselves.
std::vector<line> scene() {
    std::vector<line> lines;
    const signed char joints[] = {LJ_miter, LJ_bevel, LJ_round};
    const signed char caps[] = {LC_fade, LC_butt, LC_round, LC_square};
    for (int k = 0; k < 12; ++k) {
        line l;
        const int n = 9 + k;
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / (n - 1);
            l.points.push_back(Vec2{20 + 440 * t, 30 + 27 * k + 22 * std::sin(9 * t + k) * (i % 2 ? 1 : -0.4)});
            const float alpha = k % 2 ? 0.35f + 0.5f * float(t) : 1.0f;
            l.colors.push_back(Color{float(t), float(k) / 11, 1 - float(t), alpha});
            l.widths.push_back(0.6 + 0.9 * k * (0.5 + t));
        }
        l.opt.joint_style = joints[k % 3];
        l.opt.cap = caps[(k / 3) % 4];
        l.opt.fade_scaled = k % 4 == 1;
        l.opt.fade_scale = 2.5;
        l.opt.cap_fade_unscaled = k == 5;
        l.opt.side_fade_unscaled = k == 9;
        lines.push_back(l);
    }
    // A closed translucent star over the others: its own triangles overlap one another.
    line star;
    for (int i = 0; i < 5; ++i) {
        const double a = 3.141592653589793 * (0.5 + 0.8 * i);
        star.points.push_back(Vec2{240 + 150 * std::cos(a), 180 - 150 * std::sin(a)});
        star.colors.push_back(Color{0.9f, 0.5f, 0.1f * i, 0.45f});
        star.widths.push_back(7 + 3 * i);
    }
    star.opt.joint_style = LJ_round;
    star.opt.closed = true;
    lines.push_back(star);
    return lines;
}

void draw_direct(const std::vector<line>& lines) {
    for (const line& l : lines) polyline(l.points.data(), l.colors.data(), l.widths.data(), l.points.size(), &l.opt);
}

int max_channel_difference(const pixel_image& a, const pixel_image& b, int* where_x, int* where_y) {
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const rgba8 &p = a.at(x, y), &q = b.at(x, y);
            const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            if (d > worst) {
                worst = d;
                *where_x = x;
                *where_y = y;
            }
        }
    return worst;
}

void expect_batch_looks_as_drawn_directly(signed char geometry, const std::string& name) {
    std::vector<line> lines = scene();
    for (line& l : lines) l.opt.geometry = geometry;
    const pixel_image direct = render_in_window(canvas_w, canvas_h, [&] { draw_direct(lines); });

    triangle_batch batch;
    for (const line& l : lines)
        polyline(batch, l.points.data(), l.colors.data(), l.widths.data(), l.points.size(), &l.opt);
    const pixel_image batched = render_in_window(canvas_w, canvas_h, [&] { batch.draw(); });

    const std::string dir = MESHPANEL_ARTIFACT_DIR;
    write_png(dir + "/" + name + "_direct.png", direct);
    write_png(dir + "/" + name + "_batched.png", batched);
    ASSERT_EQ(direct.pixels.size(), batched.pixels.size());
    ASSERT_EQ(batch.skipped_draws(), 0u);

    int x = -1, y = -1;
    EXPECT_LE(max_channel_difference(direct, batched, &x, &y), 1) << "at " << x << "," << y;
    // The scene is not blank: the comparison saw lines.
    int inked = 0;
    for (const rgba8& p : direct.pixels) inked += p.r < 250 || p.g < 250 || p.b < 250;
    EXPECT_GT(inked, canvas_w * canvas_h / 10);
}

TEST(BatchPixels, PolylinesThroughABatchLookAsDrawnDirectly) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    expect_batch_looks_as_drawn_directly(LG_pieces, "batch_scene");
}

// The compact geometry's direct path is its indexed lists through glDrawElements.
TEST(BatchPixels, CompactLinesThroughABatchLookAsDrawnDirectly) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    expect_batch_looks_as_drawn_directly(LG_compact, "compact_scene");
}

// A translucent compact line that turns sharply, steps back and passes over itself, recorded
// in a batch and drawn with single coverage: no pixel is darker than the line's colour at its
// own alpha over white, where the plain draw of the same batch blends the overlaps twice.
TEST(BatchPixels, SingleCoverageBlendsALinesOverlapsOnce) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    const Vec2 points[] = {{20, 40}, {120, 40}, {116, 40}, {160, 90}, {40, 60}, {40, 20}, {60, 100}, {200, 30}};
    const int n = sizeof points / sizeof points[0];
    polyline_opt opt;
    opt.geometry = LG_compact;
    const float alpha = 0.5f;
    const Color color{0, 0, 0, alpha};
    const int darkest_allowed = static_cast<int>((1 - alpha) * 255) - 1;
    for (signed char joint : {LJ_miter, LJ_bevel, LJ_round}) {
        SCOPED_TRACE(int(joint));
        opt.joint_style = joint;
        triangle_batch batch;
        polyline(batch, points, n, color, 9.0, &opt);
        const pixel_image once = render_in_window(240, 120, [&] { draw_single_coverage(batch); }, true);
        const pixel_image twice = render_in_window(240, 120, [&] { batch.draw(); }, true);
        int darkest_once = 255, darkest_twice = 255, inked = 0;
        for (std::size_t i = 0; i < once.pixels.size(); ++i) {
            darkest_once = std::min<int>(darkest_once, once.pixels[i].r);
            darkest_twice = std::min<int>(darkest_twice, twice.pixels[i].r);
            inked += once.pixels[i].r < 250;
        }
        EXPECT_GE(darkest_once, darkest_allowed);
        EXPECT_LT(darkest_twice, darkest_allowed - 20) << "the fixture overlaps itself";
        EXPECT_GT(inked, 1500);
    }
}

}  // namespace
