// What the toolkit's own code hands to OpenGL and to FLTK's GL text, call by call. This
// executable defines the entry points that the holder, the demo window, the scene and the
// diagnostic aids call, so their calls land in a log instead of a driver: no display and no
// context are needed, and the exact arguments and their order can be compared.
#include <gtest/gtest.h>

#include <FL/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo/gl_window.h"
#include "demo/test_draw.h"
#include "diagnostics/annotate.h"
#include "holder/vertex_array_holder.h"
#include "tests/support/draw_checks.h"
#include "tests/support/recording_sink.h"

using namespace meshpanel;

static_assert(sizeof(Gl_Window) == sizeof(Fl_Gl_Window), "the demo window adds no data to the toolkit's");

namespace {

std::vector<std::string> calls;

// The holders' arrays as glDrawArrays would read them, one entry per draw.
std::vector<recorded_draw> array_draws;
struct array_pointer {
    int size = 0, type = 0, stride = -1;
    const void* data = nullptr;
} vertex_pointer, colour_pointer;

std::string text_of(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

// "name(a,b,...)"; floats print with enough digits to tell neighbouring values apart.
std::string call(const char* name, std::initializer_list<double> args = {}) {
    std::string s = std::string(name) + "(";
    bool first = true;
    for (double a : args) {
        if (!first) s += ",";
        s += text_of(a);
        first = false;
    }
    return s + ")";
}

std::string text_call(const char* name, const char* text, double x, double y) {
    return std::string(name) + "(\"" + text + "\"," + text_of(x) + "," + text_of(y) + ")";
}

void record_call(const std::string& s) { calls.push_back(s); }

class gl_calls_test : public testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        array_draws.clear();
    }
};

}  // namespace

// ---- the entry points, logged ----------------------------------------------------------

void glMatrixMode(GLenum mode) { record_call(call("glMatrixMode", {double(mode)})); }
void glLoadIdentity() { record_call(call("glLoadIdentity")); }
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    record_call(call("glOrtho", {l, r, b, t, n, f}));
}
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { record_call(call("glClearColor", {r, g, b, a})); }
void glClearDepth(GLclampd d) { record_call(call("glClearDepth", {d})); }
void glEnable(GLenum cap) { record_call(call("glEnable", {double(cap)})); }
void glBlendFunc(GLenum s, GLenum d) { record_call(call("glBlendFunc", {double(s), double(d)})); }
void glEnableClientState(GLenum a) { record_call(call("glEnableClientState", {double(a)})); }
void glClear(GLbitfield mask) { record_call(call("glClear", {double(mask)})); }
void glLineWidth(GLfloat w) { record_call(call("glLineWidth", {w})); }
void glBegin(GLenum mode) { record_call(call("glBegin", {double(mode)})); }
void glEnd() { record_call(call("glEnd")); }
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { record_call(call("glColor3f", {r, g, b})); }
void glVertex2f(GLfloat x, GLfloat y) { record_call(call("glVertex2f", {x, y})); }
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* data) {
    vertex_pointer = {size, static_cast<int>(type), stride, data};
    record_call(call("glVertexPointer", {double(size), double(type), double(stride)}));
}
void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* data) {
    colour_pointer = {size, static_cast<int>(type), stride, data};
    record_call(call("glColorPointer", {double(size), double(type), double(stride)}));
}
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    record_call(call("glDrawArrays", {double(mode), double(first), double(count)}));
    // Read as OpenGL reads tightly packed float arrays.
    recorded_draw d{static_cast<int>(mode), {}};
    const float* xy = static_cast<const float*>(vertex_pointer.data);
    const float* rgba = static_cast<const float*>(colour_pointer.data);
    for (int i = first; i < first + count; ++i)
        d.vertices.push_back({xy[2 * i], xy[2 * i + 1], Color{rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]}});
    array_draws.push_back(d);
}
void gl_font(int font, int size) { record_call(call("gl_font", {double(font), double(size)})); }
void gl_draw(const char* text, int x, int y) { record_call(text_call("gl_draw_int", text, x, y)); }
void gl_draw(const char* text, float x, float y) { record_call(text_call("gl_draw_float", text, x, y)); }

namespace {

// ---- the holder --------------------------------------------------------------------------

TEST_F(gl_calls_test, holder_hands_its_own_arrays_over_in_one_draw_and_an_empty_one_calls_nothing) {
    vertex_array_holder h;
    h.draw();
    EXPECT_TRUE(calls.empty());

    h.set_gl_draw_mode(GL_LINE_LOOP);
    h.push(Point(1, 2), Color{0.1f, 0.2f, 0.3f, 0.4f}, false);
    h.push(Point(3, 4), Color{0.5f, 0.6f, 0.7f, 0.8f}, true);
    h.push(Point(5, 6), Color{0.9f, 1.0f, 0.0f, 1.0f}, false);
    h.draw();
    const std::vector<std::string> want = {
        call("glVertexPointer", {2, GL_FLOAT, 0}),
        call("glColorPointer", {4, GL_FLOAT, 0}),
        call("glDrawArrays", {GL_LINE_LOOP, 0, 3}),
    };
    EXPECT_EQ(calls, want);
    // In place: no copy, the holder's arrays themselves.
    EXPECT_EQ(vertex_pointer.data, static_cast<const void*>(h.xy));
    EXPECT_EQ(colour_pointer.data, static_cast<const void*>(h.rgba));
    EXPECT_EQ(h.get_count(), 3);
}

// ---- the demo window and its scene ---------------------------------------------------------

// The calls of one draw of the scene, with the holders' three calls each marked by its mode
// and count.
std::vector<std::string> scene_calls() {
    const std::vector<std::string> holder_draw_prefix = {call("glVertexPointer", {2, GL_FLOAT, 0}),
                                                         call("glColorPointer", {4, GL_FLOAT, 0})};
    std::vector<std::string> want = {
        // The knife, in immediate mode, before every holder.
        call("glLineWidth", {1}),
        call("glBegin", {GL_LINE_STRIP}),
        call("glColor3f", {0, 0, 0}),
        call("glVertex2f", {250, 50}),
        call("glVertex2f", {205, 70}),
        call("glVertex2f", {220, 110}),
        call("glEnd"),
    };
    const int draws[4][2] = {{GL_TRIANGLE_STRIP, 20}, {GL_LINE_STRIP, 10}, {GL_TRIANGLES, 36}, {GL_TRIANGLE_FAN, 11}};
    for (const auto& d : draws) {
        want.insert(want.end(), holder_draw_prefix.begin(), holder_draw_prefix.end());
        want.push_back(call("glDrawArrays", {double(d[0]), 0, double(d[1])}));
    }
    const std::vector<std::string> labels = {
        call("gl_font", {0, 8}),
        call("glColor3f", {0, 0, 0}),
        text_call("gl_draw_int", "GL_TRIANGLE_STRIP", 285, 30),
        text_call("gl_draw_int", "GL_LINE_STRIP", 285, 55),
        text_call("gl_draw_int", "GL_TRIANGLES", 285, 75),
        text_call("gl_draw_int", "GL_TRIANGLE_FAN", 155, 145),
        text_call("gl_draw_int", "dual knife cut", 215, 95),
    };
    want.insert(want.end(), labels.begin(), labels.end());
    return want;
}

TEST_F(gl_calls_test, window_sets_the_pixel_state_only_for_an_invalid_context_then_clears_and_draws_the_scene) {
    Gl_Window window(400, 200, "gl calls");
    window.draw();
    std::vector<std::string> want = {
        call("glMatrixMode", {GL_PROJECTION}),
        call("glLoadIdentity"),
        call("glOrtho", {0, 400, 200, 0, 0, 100}),
        call("glClearColor", {1, 1, 1, 1}),
        call("glClearDepth", {0}),
        call("glEnable", {GL_BLEND}),
        call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}),
        call("glEnableClientState", {GL_VERTEX_ARRAY}),
        call("glEnableClientState", {GL_COLOR_ARRAY}),
        call("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}),
    };
    const std::vector<std::string> scene = scene_calls();
    want.insert(want.end(), scene.begin(), scene.end());
    EXPECT_EQ(calls, want);

    // Once the toolkit has marked the context valid, a draw only clears and draws.
    calls.clear();
    window.valid(1);
    window.draw();
    want = {call("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT})};
    want.insert(want.end(), scene.begin(), scene.end());
    EXPECT_EQ(calls, want);

    // The projection follows the window's current size.
    calls.clear();
    window.size(123, 45);
    window.valid(0);
    window.draw();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[2], call("glOrtho", {0, 123, 45, 0, 0, 100}));
}

TEST_F(gl_calls_test, arrays_handed_to_opengl_are_what_a_sink_sees) {
    test_draw();
    const std::vector<recorded_draw> through_opengl = array_draws;
    ASSERT_EQ(through_opengl.size(), 4u);

    std::vector<recorded_draw> through_sink;
    {
        recorder rec;
        calls.clear();
        test_draw();
        through_sink = rec.sink.draws;
        // With a sink installed the holders leave OpenGL alone; the knife and the labels
        // still go to it.
        for (const std::string& c : calls) EXPECT_EQ(c.find("Pointer"), std::string::npos) << c;
        for (const std::string& c : calls) EXPECT_EQ(c.find("glDrawArrays"), std::string::npos) << c;
    }
    expect_same_draws(through_opengl, through_sink);
}

// ---- the diagnostic aids ---------------------------------------------------------------------

TEST_F(gl_calls_test, marker_is_a_red_cross_then_its_number_in_the_current_colour) {
    annotate(Point(20.5, 30.25), 41);
    annotate(Point(-7, 3));
    const std::vector<std::string> want = {
        call("glBegin", {GL_LINES}),
        call("glColor3f", {1, 0, 0}),
        call("glVertex2f", {16.5, 26.25}),
        call("glVertex2f", {24.5, 34.25}),
        call("glVertex2f", {16.5, 34.25}),
        call("glVertex2f", {24.5, 26.25}),
        call("glEnd"),
        call("gl_font", {0, 8}),
        text_call("gl_draw_float", "41", 22.5, 30.25),
        call("glBegin", {GL_LINES}),
        call("glColor3f", {1, 0, 0}),
        call("glVertex2f", {-11, -1}),
        call("glVertex2f", {-3, 7}),
        call("glVertex2f", {-11, 7}),
        call("glVertex2f", {-3, -1}),
        call("glEnd"),
        call("gl_font", {0, 8}),
        text_call("gl_draw_float", "42", -5, 3),
    };
    EXPECT_EQ(calls, want);
}

// The corners and the text position are worked out from the point's doubles and only then
// handed over as floats: a coordinate that float cannot hold keeps its offset.
TEST_F(gl_calls_test, marker_and_vector_positions_are_formed_in_double_then_rounded) {
    const Point P(4.0000001, 16777217);  // neither coordinate is a float
    annotate(P, 0);
    draw_vector(P, Point(0.25, 0.5), "v");
    const Point Q = P + Point(0.25, 0.5) * 10;
    // The rounding goes through a volatile float: GCC 12 at -O2 evaluates this lambda as a
    // constant inside the initializer lists below and skips the rounding to float.
    const auto f = [](double v) {
        volatile float rounded = static_cast<float>(v);
        return static_cast<double>(rounded);
    };
    const std::vector<std::string> want = {
        call("glBegin", {GL_LINES}),
        call("glColor3f", {1, 0, 0}),
        call("glVertex2f", {f(P.x - 4), f(P.y - 4)}),
        call("glVertex2f", {f(P.x + 4), f(P.y + 4)}),
        call("glVertex2f", {f(P.x - 4), f(P.y + 4)}),
        call("glVertex2f", {f(P.x + 4), f(P.y - 4)}),
        call("glEnd"),
        call("gl_font", {0, 8}),
        text_call("gl_draw_float", "0", f(P.x + 2), f(P.y)),
        call("glBegin", {GL_LINES}),
        call("glColor3f", {1, 0, 0}),
        call("glVertex2f", {f(P.x), f(P.y)}),
        call("glColor3f", {1, 0.9f, 0.9f}),
        call("glVertex2f", {f(Q.x), f(Q.y)}),
        call("glEnd"),
        call("glColor3f", {0, 0, 0}),
        call("gl_font", {0, 8}),
        text_call("gl_draw_float", "v", f(Q.x + 2), f(Q.y)),
    };
    EXPECT_EQ(calls, want);
}

TEST_F(gl_calls_test, vector_without_a_label_is_only_its_line) {
    draw_vector(Point(1, 2), Point(-0.5, 3), nullptr);
    const std::vector<std::string> want = {
        call("glBegin", {GL_LINES}),
        call("glColor3f", {1, 0, 0}),
        call("glVertex2f", {1, 2}),
        call("glColor3f", {1, 0.9f, 0.9f}),
        call("glVertex2f", {-4, 32}),
        call("glEnd"),
    };
    EXPECT_EQ(calls, want);
}

}  // namespace
