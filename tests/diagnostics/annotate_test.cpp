// The diagnostic aids: what printpoint writes and when, and what the markers and vectors
// put on the screen of a real GL window.
#include <gtest/gtest.h>

#include <FL/gl.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "diagnostics/annotate.h"
#include "tests/support/gl_canvas.h"

using namespace meshpanel;

namespace {

// ---- printpoint -----------------------------------------------------------------------

// What reaches file descriptor 1 while fn runs, read without flushing stdout: text that
// fn leaves in stdio's buffer is not in the result.
std::string written_through_fd1(const std::function<void()>& fn) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return "<no pipe>";
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const int saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);

    fn();
    std::string written;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) written.append(buffer, n);

    // Whatever fn left buffered goes into the pipe and is dropped, not onto the real stdout.
    std::fflush(stdout);
    while (read(fds[0], buffer, sizeof buffer) > 0) {
    }
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(fds[0]);
    return written;
}

TEST(printpoint, writes_the_point_with_four_decimals_and_flushes_it_at_once) {
    EXPECT_EQ(written_through_fd1([] { printpoint(Point(1, 2.5), "A"); }), "A(1.0000,2.5000) ");
}

TEST(printpoint, successive_points_continue_on_one_line) {
    const std::string written = written_through_fd1([] {
        printpoint(Point(1, 2.5), "A");
        printpoint(Point(-3, 0.12346), "B");
        printpoint(Point(0, 0), "");
    });
    EXPECT_EQ(written, "A(1.0000,2.5000) B(-3.0000,0.1235) (0.0000,0.0000) ");
}

// ---- drawing aids in a real window ------------------------------------------------------

constexpr int canvas_w = 200, canvas_h = 60;

bool same_pixels(const pixel_image& a, const pixel_image& b) {
    return a.width == b.width && a.height == b.height && !a.pixels.empty() &&
           std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(rgba8)) == 0;
}

struct shade {
    int r, g, b;
};

bool near(const rgba8& p, const shade& want, int tolerance) {
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
           std::abs(p.b - want.b) <= tolerance;
}

bool reddish(const rgba8& p) { return p.r > 200 && p.g < 80 && p.b < 80; }
bool dark(const rgba8& p) { return p.r < 90 && p.g < 90 && p.b < 90; }
bool white(const rgba8& p) { return p.r == 255 && p.g == 255 && p.b == 255; }

int count_in_box(const pixel_image& image, int x0, int y0, int x1, int y1, bool (*test)(const rgba8&)) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += test(image.at(x, y));
    return n;
}

// A marker as the reader of the picture expects it: the red 8 by 8 cross and the given
// text in red, starting 2 pixels right of the point on its baseline.
void expected_marker(float x, float y, const char* text) {
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex2f(x - 4, y - 4);
    glVertex2f(x + 4, y + 4);
    glVertex2f(x - 4, y + 4);
    glVertex2f(x + 4, y - 4);
    glEnd();
    gl_font(0, 8);
    gl_draw(text, x + 2, y);
}

pixel_image expected_markers(const std::vector<const char*>& texts) {
    return render_in_window(canvas_w, canvas_h, [&] {
        for (size_t k = 0; k < texts.size(); ++k) expected_marker(20.5f + 60 * k, 30.5f, texts[k]);
    });
}

// The toolkit's first font set-up trips a GL_OUT_OF_MEMORY in Mesa's glXUseXFont (on the
// empty bitmap of the space glyph); that error is not the aids' own, so it is cleared first.
void set_up_font_and_clear_errors() {
    gl_font(0, 8);
    while (glGetError() != GL_NO_ERROR) {
    }
}

class drawing_aids : public testing::Test {
protected:
    void SetUp() override {
        if (!display_available()) GTEST_SKIP() << "no X display";
    }
};

using drawing_aids_DeathTest = drawing_aids;

// An X server that loses its last client resets and refuses connections for a moment. The
// child of the test below can be that last client when it ends, so the run holds a
// connection of its own from start to end.
class held_display : public testing::Environment {
public:
    void SetUp() override { display_ = XOpenDisplay(nullptr); }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

private:
    Display* display_ = nullptr;
};

testing::Environment* const held = testing::AddGlobalTestEnvironment(new held_display);

// The counter starts at 0 with the program, so this runs in a fresh process of its own.
TEST_F(drawing_aids_DeathTest, markers_of_a_fresh_program_are_numbered_0_1_2) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const pixel_image drawn = render_in_window(canvas_w, canvas_h, [] {
                annotate(Point(20.5, 30.5));
                annotate(Point(80.5, 30.5));
                annotate(Point(140.5, 30.5));
            });
            const bool numbered = same_pixels(drawn, expected_markers({"0", "1", "2"}));
            std::fflush(nullptr);
            // _exit: the verdict is this code alone, whatever exit-time handlers (the leak
            // check of a sanitizer build among them) would add.
            _exit(numbered ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(drawing_aids, a_label_sets_the_number_and_minus_1_goes_on_counting) {
    GLenum error = GL_NO_ERROR;
    const pixel_image drawn = render_in_window(canvas_w, canvas_h, [&] {
        set_up_font_and_clear_errors();
        annotate(Point(20.5, 30.5), 10);
        annotate(Point(80.5, 30.5));
        annotate(Point(140.5, 30.5), -1);
        error = glGetError();
    });
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    write_png(std::string(MESHPANEL_ARTIFACT_DIR) + "/annotate_markers.png", drawn);
    EXPECT_TRUE(same_pixels(drawn, expected_markers({"10", "11", "12"})));
    // The comparison sees the digits: other numbers give another picture.
    EXPECT_FALSE(same_pixels(drawn, expected_markers({"10", "10", "12"})));
}

TEST_F(drawing_aids, marker_is_a_red_cross_centred_on_the_point_with_a_red_number) {
    const pixel_image drawn = render_in_window(canvas_w, canvas_h, [] { annotate(Point(20.5, 30.5), 7); });
    // The arms' ends and the centre; the text starts at x + 2, so the left arms are clear of it.
    const int points[][2] = {{17, 27}, {23, 33}, {17, 33}, {23, 27}, {20, 30}};
    for (const auto& p : points)
        EXPECT_GT(count_in_box(drawn, p[0] - 1, p[1] - 1, p[0] + 1, p[1] + 1, reddish), 0)
            << "no red near " << p[0] << "," << p[1];
    // The cross is 8 by 8: nothing red beyond 5 pixels left of the point or below it.
    EXPECT_EQ(count_in_box(drawn, 0, 0, 14, canvas_h - 1, reddish), 0);
    EXPECT_EQ(count_in_box(drawn, 0, 36, canvas_w - 1, canvas_h - 1, reddish), 0);
    // The number is red too, right of the cross's arms.
    EXPECT_GT(count_in_box(drawn, 25, 22, 35, 30, reddish), 0);
    EXPECT_EQ(count_in_box(drawn, 0, 0, canvas_w - 1, canvas_h - 1, dark), 0);
}

TEST_F(drawing_aids, numbers_at_the_ends_of_the_int_range_are_drawn_in_full) {
    const pixel_image drawn = render_in_window(canvas_w, canvas_h, [] {
        annotate(Point(20.5, 30.5), INT_MIN);
        annotate(Point(110.5, 30.5), INT_MAX);
    });
    const pixel_image expected = render_in_window(canvas_w, canvas_h, [] {
        expected_marker(20.5f, 30.5f, "-2147483648");
        expected_marker(110.5f, 30.5f, "2147483647");
    });
    EXPECT_TRUE(same_pixels(drawn, expected));
}

TEST_F(drawing_aids, the_number_after_int_max_wraps_to_int_min) {
    const pixel_image drawn = render_in_window(canvas_w, canvas_h, [] {
        annotate(Point(20.5, 30.5), INT_MAX);
        annotate(Point(110.5, 30.5));
    });
    const pixel_image expected = render_in_window(canvas_w, canvas_h, [] {
        expected_marker(20.5f, 30.5f, "2147483647");
        expected_marker(110.5f, 30.5f, "-2147483648");
    });
    EXPECT_TRUE(same_pixels(drawn, expected));
}

TEST_F(drawing_aids, vector_runs_ten_times_its_length_from_red_to_pale_pink_with_its_label) {
    GLenum error = GL_NO_ERROR;
    const pixel_image drawn = render_in_window(canvas_w, canvas_h, [&] {
        set_up_font_and_clear_errors();
        draw_vector(Point(20.5, 30.5), Point(6, 0), "vec");
        error = glGetError();
    });
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    write_png(std::string(MESHPANEL_ARTIFACT_DIR) + "/draw_vector.png", drawn);
    // From (20.5, 30.5) to (80.5, 30.5): the pixels of row 30 from x 20 to 79 (a line
    // lights the pixel it starts in, not the one it ends in), shaded along x.
    for (int x = 20; x < 80; ++x) {
        const double t = (x - 20) / 60.0;
        const shade want{255, static_cast<int>(0.9 * 255 * t + 0.5), static_cast<int>(0.9 * 255 * t + 0.5)};
        ASSERT_TRUE(near(drawn.at(x, 30), want, 4))
            << "at x " << x << ": " << int(drawn.at(x, 30).r) << "," << int(drawn.at(x, 30).g) << ","
            << int(drawn.at(x, 30).b);
    }
    EXPECT_TRUE(white(drawn.at(19, 30)));
    EXPECT_TRUE(white(drawn.at(80, 30)));
    EXPECT_TRUE(white(drawn.at(50, 29)));
    EXPECT_TRUE(white(drawn.at(50, 31)));
    // The label in black, starting 2 pixels right of the tip, on the tip's baseline.
    EXPECT_GE(count_in_box(drawn, 82, 23, 100, 30, dark), 5);
    EXPECT_EQ(count_in_box(drawn, 0, 0, 81, canvas_h - 1, dark), 0);
    EXPECT_EQ(count_in_box(drawn, 82, 32, canvas_w - 1, canvas_h - 1, dark), 0);
}

TEST_F(drawing_aids, vector_without_label_draws_only_its_line) {
    const pixel_image drawn = render_in_window(canvas_w, canvas_h, [] { draw_vector(Point(20.5, 30.5), Point(6, 0), nullptr); });
    EXPECT_TRUE(near(drawn.at(21, 30), shade{255, 0, 0}, 8));
    EXPECT_EQ(count_in_box(drawn, 0, 0, canvas_w - 1, canvas_h - 1, dark), 0);
    int coloured = 0;
    for (const rgba8& p : drawn.pixels) coloured += !white(p);
    EXPECT_EQ(coloured, 60);
}

TEST_F(drawing_aids, zero_vector_puts_its_label_just_right_of_the_point) {
    GLenum error = GL_NO_ERROR;
    const pixel_image drawn = render_in_window(canvas_w, canvas_h, [&] {
        set_up_font_and_clear_errors();
        draw_vector(Point(40.5, 30.5), Point(0, 0), "zero");
        error = glGetError();
    });
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GE(count_in_box(drawn, 42, 23, 62, 30, dark), 5);
    EXPECT_EQ(count_in_box(drawn, 0, 0, 41, canvas_h - 1, dark), 0);
    EXPECT_EQ(count_in_box(drawn, 0, 0, canvas_w - 1, canvas_h - 1, reddish), 0);
}

}  // namespace
