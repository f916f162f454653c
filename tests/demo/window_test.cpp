// The demo window's OpenGL state across draws.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "tests/demo/scene_window.h"
#include "tests/support/gl_canvas.h"

using namespace meshpanel;

namespace {

// The parts of the OpenGL state that Gl_Window::draw sets up for a new context.
struct gl_state {
    int matrix_mode = 0;
    double projection[16] = {};
    double modelview[16] = {};
    float clear_colour[4] = {};
    // The starting depth of -1, like depth_test = true and blend = false below, is the opposite of
    // what a set-up context should report, so a state that was never read cannot pass
    // expect_pixel_state.
    double clear_depth = -1;
    bool blend = false, depth_test = true, vertex_array = false, colour_array = false;
    int blend_src = 0, blend_dst = 0;
    int viewport[4] = {};
};

// Needs a current OpenGL context, so the tests call it from the after_draw hook. It only queries
// and leaves the state as it found it.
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
    // For 400 by 200 the scales are 0.005 and -0.01, so x = 0 maps to -1, x = 400 to 1, and y = 0
    // to 1, the top edge.
    const double want[16] = {2.0 / w, 0, 0, 0, 0, -2.0 / h, 0, 0, 0, 0, -2.0 / 100, 0, -1, 1, -1, 1};
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(s.projection[k], want[k], 1e-8) << "projection[" << k << "]";
}

void expect_pixel_state(const gl_state& s, int w, int h) {
    EXPECT_EQ(s.matrix_mode, GL_PROJECTION);
    expect_pixel_projection(s, w, h);
    // Indices 0, 5, 10 and 15 are the diagonal, so this expects the identity.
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
        // Installed before the window is shown so that the very first draw is captured. Each later
        // draw overwrites state, which therefore describes the latest draw only.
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
        // Draw leaves the matrix mode at GL_PROJECTION, so this resets the projection: its first
        // element goes from 2 / 400 = 0.005 to 1, the value checked after the next draw.
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisableClientState(GL_COLOR_ARRAY);
        glClearColor(0, 0, 0, 1);
    };
    ASSERT_TRUE(window.draw_once());
    // The spoiling hook ran after its draw, so only the next draw can show whether the state was
    // repaired. This hook just reads, leaving the spoiled state in place until the resize.
    window.after_draw = [this] { state = read_gl_state(); };
    ASSERT_TRUE(window.draw_once());
    EXPECT_TRUE(window.valid_before_last_draw);
    EXPECT_FALSE(state.blend);
    EXPECT_FALSE(state.colour_array);
    EXPECT_EQ(state.projection[0], 1);
    // Copied out because the draw after the resize overwrites state.
    const int viewport_before[4] = {state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]};

    window.size(500, 300);
    ASSERT_TRUE(window.draw_once());
    EXPECT_FALSE(window.valid_before_last_draw);
    // Everything spoiled above must be back, and the projection must follow the new size: 2 / 500
    // = 0.004 in its first element.
    expect_pixel_state(state, 500, 300);
    // The program never sets the viewport itself.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(state.viewport[k], viewport_before[k]) << "viewport[" << k << "]";
}

}  // namespace
