// meshpanel-playground end to end: the real program on a display of its own, fed pointer
// and key events through XTest as a user's would arrive, its window checked by pixels.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "polyline/polyline.h"
#include "tests/support/child_program.h"
#include "tests/support/recording_sink.h"
#include "tools/x11_window.h"

using namespace meshpanel;

namespace {

const char* const title = "meshpanel playground";
constexpr int window_w = 720, window_h = 480;

struct xy {
    int x, y;
};

// The program's window under synthesized input.
class playground : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (!display) GTEST_SKIP() << "no X display";
        int event_base, error_base, major, minor;
        ASSERT_TRUE(XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) << "no XTest";
        program = std::make_unique<child_program>(
            PLAYGROUND_PATH, std::initializer_list<std::string>{"--save-to", png_path, "--report-first-frame"});
        ASSERT_GT(program->pid, 0) << "cannot start " << PLAYGROUND_PATH;
        ASSERT_TRUE(program->wait_for_line("first frame drawn")) << "the window was never drawn";
        window = wait_for_window(display, title, patient_wait_s);
        ASSERT_NE(window, None) << "no window titled \"" << title << "\"";
        ASSERT_TRUE(wait_until_drawn(display, window, patient_wait_s, image)) << "the window never settled";
        ASSERT_EQ(image.width, window_w);
        ASSERT_EQ(image.height, window_h);
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
    void TearDown() override {
        program.reset();
        if (display) XCloseDisplay(display);
    }

    // Window coordinates to the root window's, where XTest moves the pointer.
    void move_to(xy p) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), p.x, p.y, &rx, &ry, &child);
        XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
        XSync(display, False);
    }
    void button(unsigned int which, bool down) {
        XTestFakeButtonEvent(display, which, down, CurrentTime);
        XSync(display, False);
    }
    // Each input changes the picture (the status line at least): waits for the new one.
    void click(xy p) {
        move_to(p);
        button(1, true);
        button(1, false);
        settle("click");
    }
    void drag(xy from, xy to) {
        move_to(from);
        button(1, true);
        settle("the press");  // the held point's marker grows
        // FLTK sends one motion for all the pointer moves it finds queued, and only once
        // the queue is empty: a move still queued when the release arrives is lost, and a
        // program slow to draw (a loaded machine) lets the last moves queue up with it.
        // Each step moves the dragged point, so a changed picture shows the step was taken
        // in; only then does the next move, and at the end the release, follow.
        for (int k = 1; k <= 8; ++k) {
            move_to({from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8});
            settle("a step of the drag");
        }
        button(1, false);
        settle("the release");  // and shrinks again
    }
    void key(KeySym sym, bool expect_change = true) {
        const KeyCode code = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        if (expect_change) settle(XKeysymToString(sym));
    }

    // Captures until the picture differs from the last one and has stopped changing. The
    // limit is for a program that does not answer at all, not for a slow one.
    void settle(const char* what) {
        const x11_image before = image;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patient_wait_s);
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            x11_image now;
            if (!capture_window(display, window, now) || now == before) continue;
            if (wait_until_drawn(display, window, patient_wait_s, image)) return;
        }
        ADD_FAILURE() << "the window did not change after " << what;
    }

    bool dark_at(xy p) const {
        const unsigned char* c = image.at(p.x, p.y);
        return c[0] < 100 && c[1] < 100 && c[2] < 140;
    }
    bool white_at(xy p) const {
        const unsigned char* c = image.at(p.x, p.y);
        return c[0] > 240 && c[1] > 240 && c[2] > 240;
    }
    // Dark pixels in column x from y0 to y1: a horizontal line's thickness there.
    int dark_run(int x, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y) n += dark_at({x, y});
        return n;
    }

    const std::string png_path = std::string(MESHPANEL_ARTIFACT_DIR) + "/playground_saved.png";
    Display* display = nullptr;
    std::unique_ptr<child_program> program;
    Window window = None;
    x11_image image;
};

// Whether the library draws an option differently from the default, seen through a sink:
// the options from the merge of closed lines and cap styles, before it, draw the same.
bool draws_differently(const polyline_opt& changed) {
    const Vec2 points[] = {{10, 10}, {60, 10}, {35, 50}};
    std::vector<recorded_vertex> with, without;
    {
        recorder rec;
        polyline(points, 3, Color{0, 0, 0, 1}, 8, &changed);
        with = rec.sink.all_vertices();
    }
    {
        recorder rec;
        polyline(points, 3, Color{0, 0, 0, 1}, 8, nullptr);
        without = rec.sink.all_vertices();
    }
    if (with.size() != without.size()) return true;
    for (size_t i = 0; i < with.size(); ++i)
        if (with[i].x != without[i].x || with[i].y != without[i].y || with[i].color.a != without[i].color.a)
            return true;
    return false;
}

const xy A{150, 300}, B{550, 300}, C{350, 150};

TEST_F(playground, clicked_points_draw_a_line_that_follows_the_width_keys_and_a_drag) {
    key('x');
    for (int y = 40; y < window_h - 70; y += 2)
        for (int x = 0; x < window_w; x += 2) ASSERT_TRUE(white_at({x, y})) << "after clearing, at " << x << "," << y;

    click(A);
    click(B);
    const int thin = dark_run(350, 260, 340);
    EXPECT_GE(thin, 5) << "a line of width 8 from A to B";
    EXPECT_LE(thin, 10);
    EXPECT_TRUE(white_at({350, 320}));

    for (int k = 0; k < 3; ++k) key(XK_equal);  // 8 -> 12 -> 16 -> 24
    const int thick = dark_run(350, 260, 340);
    EXPECT_GE(thick, thin + 12) << "width 24";
    for (int k = 0; k < 3; ++k) key(XK_minus);
    EXPECT_EQ(dark_run(350, 260, 340), thin) << "back to width 8";

    // B dragged down: the line leaves y 300 in the middle and passes (350, 360).
    drag(B, {550, 420});
    EXPECT_TRUE(white_at({350, 300}));
    EXPECT_TRUE(dark_at({350, 360}));
}

// Window pixels stay the scene's pixels at any size: a line clicked into the part that a
// resize added is drawn where it was clicked.
TEST_F(playground, a_resized_window_draws_where_the_pointer_is) {
    // Moved to the corner of the test's 800x600 screen, where the whole window can be
    // captured.
    XMoveResizeWindow(display, window, 0, 0, 800, 560);
    XSync(display, False);
    settle("resize");
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 560);
    key('x');
    click({780, 100});
    click({780, 500});
    EXPECT_TRUE(dark_at({780, 300})) << "the line from (780, 100) to (780, 500)";
    EXPECT_TRUE(white_at({740, 300}));
}

TEST_F(playground, closed_key_adds_the_closing_segment) {
    polyline_opt closed;
    closed.closed = true;
    if (!draws_differently(closed)) GTEST_SKIP() << "the library does not draw closed lines yet";
    key('x');
    click(A);
    click(B);
    click(C);
    const xy closing{(A.x + C.x) / 2, (A.y + C.y) / 2};
    EXPECT_TRUE(white_at(closing)) << "open: no segment from C back to A";
    EXPECT_TRUE(dark_at({(B.x + C.x) / 2, (B.y + C.y) / 2}));
    key('l');
    EXPECT_TRUE(dark_at(closing)) << "closed: the segment from C back to A";
    key('l');
    EXPECT_TRUE(white_at(closing));
}

// The joint at B, between A-B and B-C, turns by 143 degrees. At width 24 (a half-width of
// 12) its miter reaches some 38 px out along the outer bisector, a round joint 12 px, and a
// bevel under 4 px.
TEST_F(playground, joint_key_cycles_miter_bevel_and_round_at_a_corner) {
    key('x');
    click(A);
    click(B);
    click(C);
    for (int k = 0; k < 3; ++k) key(XK_equal);
    const double bx = 0.949, by = 0.316;  // the outer bisector at B
    const xy far{static_cast<int>(B.x + 20 * bx), static_cast<int>(B.y + 20 * by)};
    const xy near{static_cast<int>(B.x + 8 * bx), static_cast<int>(B.y + 8 * by)};
    EXPECT_TRUE(dark_at(far)) << "miter";
    key('j');
    EXPECT_TRUE(white_at(far)) << "bevel";
    EXPECT_TRUE(white_at(near)) << "bevel";
    key('j');
    EXPECT_TRUE(white_at(far)) << "round";
    EXPECT_TRUE(dark_at(near)) << "round";
}

// At width 24 a square cap reaches 12 px past the end point, corners and all, a round cap
// as far only along the line, and the fading and the butt caps end at the point.
TEST_F(playground, cap_key_cycles_fade_butt_round_and_square_ends) {
    polyline_opt square;
    square.cap = LC_square;
    if (!draws_differently(square)) GTEST_SKIP() << "the library does not draw cap styles yet";
    key('x');
    click(A);
    click(B);
    for (int k = 0; k < 3; ++k) key(XK_equal);
    const xy ahead{B.x + 8, B.y}, corner{B.x + 8, B.y + 9};
    EXPECT_TRUE(white_at(ahead)) << "fade";
    key('c');
    EXPECT_TRUE(white_at(ahead)) << "butt";
    key('c');
    EXPECT_TRUE(dark_at(ahead)) << "round";
    EXPECT_FALSE(dark_at(corner)) << "round";
    key('c');
    EXPECT_TRUE(dark_at(ahead)) << "square";
    EXPECT_TRUE(dark_at(corner)) << "square";
}

// The PNG's signature and its header's size: the writer's own tests check the rest.
bool png_of_size(const std::string& path, int w, int h) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    unsigned char head[24];
    if (std::fread(head, 1, sizeof head, f.get()) != sizeof head) return false;
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    return std::equal(signature, signature + 8, head) && be32(16) == w && be32(20) == h;
}

TEST_F(playground, p_saves_the_window_as_a_png_and_closing_the_window_ends_it_with_0) {
    std::remove(png_path.c_str());
    key('p', false);
    // The program says so once the file is written and closed.
    EXPECT_TRUE(program->wait_for_line("saved " + png_path)) << "no word that " << png_path << " was saved";
    EXPECT_TRUE(png_of_size(png_path, window_w, window_h)) << png_path;

    ASSERT_TRUE(close_window(display, window)) << "the window does not take WM_DELETE_WINDOW";
    int status = 0;
    ASSERT_TRUE(program->wait_exit(status)) << "still running after its window was closed";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
