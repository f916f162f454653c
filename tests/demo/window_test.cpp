// The demo window's OpenGL state across draws, and the meshpanel program end to end.
#include <gtest/gtest.h>

#include <GL/gl.h>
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

#include "tests/demo/scene_window.h"
#include "tests/support/gl_canvas.h"
#include "tools/png_writer.h"
#include "tools/x11_window.h"

extern char** environ;

namespace {

// The parts of the OpenGL state that Gl_Window::draw sets up for a new context.
struct gl_state {
    int matrix_mode = 0;
    double projection[16] = {};
    double modelview[16] = {};
    float clear_colour[4] = {};
    double clear_depth = -1;
    bool blend = false, depth_test = true, vertex_array = false, colour_array = false;
    int blend_src = 0, blend_dst = 0;
    int viewport[4] = {};
};

gl_state read_gl_state() {
    gl_state s;
    glGetIntegerv(GL_MATRIX_MODE, &s.matrix_mode);
    glGetDoublev(GL_PROJECTION_MATRIX, s.projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, s.modelview);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear_colour);
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &s.clear_depth);
    s.blend = glIsEnabled(GL_BLEND);
    s.depth_test = glIsEnabled(GL_DEPTH_TEST);
    s.vertex_array = glIsEnabled(GL_VERTEX_ARRAY);
    s.colour_array = glIsEnabled(GL_COLOR_ARRAY);
    glGetIntegerv(GL_BLEND_SRC, &s.blend_src);
    glGetIntegerv(GL_BLEND_DST, &s.blend_dst);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    return s;
}

// Column-major glOrtho(0, w, h, 0, 0, 100): window pixels one to one, y downwards.
void expect_pixel_projection(const gl_state& s, int w, int h) {
    const double want[16] = {2.0 / w, 0, 0, 0, 0, -2.0 / h, 0, 0, 0, 0, -2.0 / 100, 0, -1, 1, -1, 1};
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(s.projection[k], want[k], 1e-8) << "projection[" << k << "]";
}

void expect_pixel_state(const gl_state& s, int w, int h) {
    EXPECT_EQ(s.matrix_mode, GL_PROJECTION);
    expect_pixel_projection(s, w, h);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(s.modelview[k], k % 5 == 0 ? 1 : 0) << "modelview[" << k << "]";
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s.clear_colour[k], 1.0f);
    EXPECT_EQ(s.clear_depth, 0);
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.blend_src, GL_SRC_ALPHA);
    EXPECT_EQ(s.blend_dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(s.depth_test);
    EXPECT_TRUE(s.vertex_array);
    EXPECT_TRUE(s.colour_array);
}

class gl_window : public testing::Test {
protected:
    void SetUp() override {
        if (!display_available()) GTEST_SKIP() << "no X display";
        window.after_draw = [this] { state = read_gl_state(); };
        ASSERT_TRUE(window.show_and_draw()) << "the window was never drawn";
    }

    scene_window window{400, 200};
    gl_state state;
};

TEST_F(gl_window, first_draw_sets_up_the_pixel_state) {
    EXPECT_FALSE(window.valid_before_last_draw);
    expect_pixel_state(state, 400, 200);
}

TEST_F(gl_window, state_is_set_up_again_only_after_the_context_is_invalidated_by_a_resize) {
    // Spoil the state the first draw set up; a draw of a valid context must leave it so.
    window.after_draw = [this] {
        state = read_gl_state();
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisableClientState(GL_COLOR_ARRAY);
        glClearColor(0, 0, 0, 1);
    };
    ASSERT_TRUE(window.draw_once());
    window.after_draw = [this] { state = read_gl_state(); };
    ASSERT_TRUE(window.draw_once());
    EXPECT_TRUE(window.valid_before_last_draw);
    EXPECT_FALSE(state.blend);
    EXPECT_FALSE(state.colour_array);
    EXPECT_EQ(state.projection[0], 1);
    const int viewport_before[4] = {state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]};

    window.size(500, 300);
    ASSERT_TRUE(window.draw_once());
    EXPECT_FALSE(window.valid_before_last_draw);
    expect_pixel_state(state, 500, 300);
    // The program never sets the viewport itself.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(state.viewport[k], viewport_before[k]) << "viewport[" << k << "]";
}

// ---- the meshpanel program, end to end ----------------------------------------------

const char* const title = "vertex array holder test (fltk-opengl)";

// Runs the program and, unless it has been reaped, kills it when the test ends.
struct child_program {
    pid_t pid = -1;

    explicit child_program(const char* path) {
        char* argv[] = {const_cast<char*>(path), nullptr};
        if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) pid = -1;
    }
    ~child_program() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    // Waits for the exit; false when the program is still running after timeout_s.
    bool wait_exit(double timeout_s, int& status) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        for (;;) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
};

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
    // The test's own connection comes first: a server left without clients resets and
    // turns connections away for a moment.
    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(nullptr), XCloseDisplay);
    if (!connection || !display_available()) GTEST_SKIP() << "no X display";
    Display* const display = connection.get();

    child_program program(MESHPANEL_PATH);
    ASSERT_GT(program.pid, 0) << "cannot start " << MESHPANEL_PATH;
    const Window window = wait_for_window(display, title, 30);
    ASSERT_NE(window, None) << "no window titled \"" << title << "\"";

    int w = 0, h = 0;
    ASSERT_TRUE(window_size(display, window, w, h));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 200);

    // Other tests may open windows on this display; the program's window goes to a corner
    // of the screen of its own, where nothing hides it from the capture.
    const Screen* screen = DefaultScreenOfDisplay(display);
    XMoveWindow(display, window, WidthOfScreen(screen) - w, HeightOfScreen(screen) - h);
    XRaiseWindow(display, window);
    XSync(display, False);

    x11_image image;
    const bool drawn = wait_until_drawn(display, window, 30, image);
    if (image.width > 0)
        write_png_rgb(std::string(MESHPANEL_ARTIFACT_DIR) + "/meshpanel_window.png", image.width, image.height,
                      image.rgb.data());
    ASSERT_TRUE(drawn) << "the window never settled on a drawn picture";
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 200);
    check_scene_pixels(image);

    ASSERT_TRUE(close_window(display, window)) << "the window does not take WM_DELETE_WINDOW";
    int status = 0;
    ASSERT_TRUE(program.wait_exit(30, status)) << "meshpanel still runs after its window was closed";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
