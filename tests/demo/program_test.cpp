// The meshpanel program end to end: a real window on a display of its own, its pixels,
// and how it ends when the window is closed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/gl_canvas.h"
#include "tools/png_writer.h"
#include "tests/support/child_program.h"
#include "tools/x11_window.h"


namespace {

const char* const title = "vertex array holder test (fltk-opengl)";

struct rgb {
    int r, g, b;
};

rgb pixel(const x11_image& image, int x, int y) {
    const unsigned char* p = image.at(x, y);
    return {p[0], p[1], p[2]};
}

bool near(const rgb& got, const rgb& want, int tolerance) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

bool dark(const rgb& p) { return p.r < 90 && p.g < 90 && p.b < 90; }

std::string describe(const rgb& p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

// Dark pixels in the box [x0, x1] x [y0, y1].
int dark_pixels(const x11_image& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += dark(pixel(image, x, y));
    return n;
}

const rgb white{255, 255, 255};
const rgb colour0{255, 0, 128};  // (1, 0, 0.5)
const rgb colour1{128, 0, 255};  // (0.5, 0, 1)

rgb mix(const rgb& a, const rgb& b, double t) {
    return {static_cast<int>(std::lround(a.r + (b.r - a.r) * t)), static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
            static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
}

void check_scene_pixels(const x11_image& image) {
    // Background.
    for (const auto& p : {std::pair<int, int>{395, 195}, {5, 5}, {350, 160}, {30, 185}, {390, 8}})
        EXPECT_TRUE(near(pixel(image, p.first, p.second), white, 0))
            << "background at " << p.first << "," << p.second << " is " << describe(pixel(image, p.first, p.second));

    // The strip shades from one palette colour to the other along x, the same down a column.
    for (int y : {12, 25, 38}) {
        for (int x = 10; x < 280; ++x) {
            const int column = (x - 10) / 30;
            const double t = (x + 0.5 - (30 * column + 10)) / 30;
            const rgb want = mix(column % 2 ? colour1 : colour0, column % 2 ? colour0 : colour1, t);
            ASSERT_TRUE(near(pixel(image, x, y), want, 4))
                << "strip at " << x << "," << y << " is " << describe(pixel(image, x, y)) << ", want " << describe(want);
        }
    }
    EXPECT_TRUE(near(pixel(image, 10, 25), colour0, 4)) << describe(pixel(image, 10, 25));
    EXPECT_TRUE(near(pixel(image, 39, 25), colour1, 4)) << describe(pixel(image, 39, 25));

    // The line strip along y = 50, on the boundary of two pixel rows.
    int line_pixels = 0;
    for (int x = 12; x < 278; ++x)
        line_pixels += !near(pixel(image, x, 49), white, 0) || !near(pixel(image, x, 50), white, 0);
    EXPECT_GE(line_pixels, 260);

    // The fan: a disc of radius 50 (47 to the middle of its nine sides) around (100, 140).
    for (int a = 0; a < 36; ++a) {
        const double angle = a * 10 * 3.14159265358979 / 180;
        const int xi = static_cast<int>(100 + 44 * std::cos(angle)), yi = static_cast<int>(140 - 44 * std::sin(angle));
        const rgb in = pixel(image, xi, yi);
        EXPECT_TRUE(in.g == 0 && in.r >= 120 && in.b >= 120) << "fan at " << xi << "," << yi << " is " << describe(in);
        const int xo = static_cast<int>(100 + 54 * std::cos(angle)), yo = static_cast<int>(140 - 54 * std::sin(angle));
        if (xo >= 150 && yo > 130 && yo < 150) continue;  // the fan's label
        if (yo < 90) continue;                            // the knife panel
        EXPECT_TRUE(near(pixel(image, xo, yo), white, 0)) << "outside the fan at " << xo << "," << yo;
    }
    EXPECT_TRUE(near(pixel(image, 100, 140), colour1, 6)) << describe(pixel(image, 100, 140));

    // Knife panel: the five leftmost triangles whole in their colours, the sixth whole, the
    // seventh without its lower right corner, the three rightmost gone.
    for (int k = 0; k < 6; ++k) {
        const rgb p = pixel(image, 30 * k + 25, 73);
        EXPECT_TRUE(near(p, k % 2 ? colour1 : colour0, 2)) << "triangle " << k << " is " << describe(p);
    }
    EXPECT_TRUE(near(pixel(image, 195, 78), colour0, 2)) << "seventh triangle " << describe(pixel(image, 195, 78));
    EXPECT_TRUE(near(pixel(image, 214, 78), white, 0)) << "seventh triangle's corner " << describe(pixel(image, 214, 78));
    EXPECT_TRUE(near(pixel(image, 235, 73), white, 0)) << "eighth triangle";
    EXPECT_TRUE(near(pixel(image, 265, 73), white, 0)) << "ninth triangle";
    EXPECT_TRUE(near(pixel(image, 295, 64), white, 0)) << "tenth triangle";
    EXPECT_TRUE(near(pixel(image, 282, 79), white, 0)) << "tenth triangle";

    // The black knife where it runs over the background: (250, 50)-(205, 70) at x = 230,
    // (205, 70)-(220, 110) at y = 105.
    EXPECT_GT(dark_pixels(image, 229, 57, 231, 61), 0) << "knife's first segment";
    EXPECT_GT(dark_pixels(image, 216, 104, 220, 106), 0) << "knife's second segment";

    // Label text: dark pixels just above and right of each baseline.
    const struct {
        const char* text;
        int x, y;
    } labels[] = {{"GL_TRIANGLE_STRIP", 285, 30}, {"GL_LINE_STRIP", 285, 55}, {"GL_TRIANGLES", 285, 75},
                  {"GL_TRIANGLE_FAN", 155, 145}, {"dual knife cut", 215, 95}};
    for (const auto& label : labels) {
        EXPECT_GE(dark_pixels(image, label.x + 2, label.y - 7, label.x + 24, label.y - 1), 5) << label.text;
        EXPECT_EQ(dark_pixels(image, label.x + 2, label.y + 3, label.x + 24, label.y + 4), 0)
            << label.text << " below its baseline";
    }
}

TEST(meshpanel_program, shows_the_scene_and_exits_with_0_when_its_window_is_closed) {
    // The test's own connection comes first and stays open for the whole test.
    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(nullptr), XCloseDisplay);
    if (!connection || !display_available()) GTEST_SKIP() << "no X display";
    Display* const display = connection.get();

    child_program program(MESHPANEL_PATH, {"--report-first-frame"});
    ASSERT_GT(program.pid, 0) << "cannot start " << MESHPANEL_PATH;
    ASSERT_TRUE(program.wait_for_line("first frame drawn")) << "meshpanel never said its first frame was drawn";
    const Window window = wait_for_window(display, title, patient_wait_s);
    ASSERT_NE(window, None) << "no window titled \"" << title << "\"";

    int w = 0, h = 0;
    ASSERT_TRUE(window_size(display, window, w, h));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 200);

    // The test runs on a display of its own (see CMakeLists.txt): no other window can hide
    // this one from the capture, and the window is never moved, so once the program has
    // drawn its first frame the first settled capture is that frame.
    x11_image image;
    const bool drawn = wait_until_drawn(display, window, patient_wait_s, image);
    if (image.width > 0)
        write_png_rgb(std::string(MESHPANEL_ARTIFACT_DIR) + "/meshpanel_window.png", image.width, image.height,
                      image.rgb.data());
    ASSERT_TRUE(drawn) << "the window never settled on a drawn picture";
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 200);
    check_scene_pixels(image);

    ASSERT_TRUE(close_window(display, window)) << "the window does not take WM_DELETE_WINDOW";
    int status = 0;
    ASSERT_TRUE(program.wait_exit(status)) << "meshpanel still runs after its window was closed";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
