// polyline() drawn straight into a core-profile context, which has no client arrays and so
// shows nothing, says so once through the message handler, pointing to the batch; into the
// compatibility context of the ordinary window it says nothing. Each test is the first GL
// drawing of its process under ctest, which is when the context is asked.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "holder/messages.h"
#include "polyline/polyline.h"
#include "tests/support/gl_canvas.h"

using namespace meshpanel;

namespace {

#ifndef GL_CONTEXT_PROFILE_MASK
#define GL_CONTEXT_PROFILE_MASK 0x9126
#endif
#ifndef GL_CONTEXT_CORE_PROFILE_BIT
#define GL_CONTEXT_CORE_PROFILE_BIT 0x00000001
#endif

std::vector<std::string> messages;
void keep(const char* text) { messages.push_back(text); }

const Vec2 points[4] = {{20, 20}, {120, 40}, {60, 100}, {150, 110}};

void draw_lines() {
    polyline(points, 4, Color{0.1f, 0.2f, 0.8f, 1}, 3.0);
    polyline(points, 4, Color{0.8f, 0.2f, 0.1f, 1}, 1.0);
}

// An OpenGL 3 window (a core profile where the driver gives one) that runs `draw` in its
// first frame.
class core_window : public Fl_Gl_Window {
public:
    explicit core_window(const std::function<void()>& draw)
        : Fl_Gl_Window(200, 140, "meshpanel core-profile test"), draw_(draw) {
        mode(FL_RGB | FL_DOUBLE | FL_OPENGL3);
    }
    bool drawn = false;
    bool core = false;

    void draw() override {
        if (drawn) return;
        GLint mask = 0;
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (version && version[0] >= '3' && version[0] <= '9') glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        core = (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
        if (core) draw_();
        drawn = true;
    }

private:
    const std::function<void()>& draw_;
};

struct message_log {
    message_handler previous;
    message_log() : previous(set_message_handler(&keep)) { messages.clear(); }
    ~message_log() { set_message_handler(previous); }
};

TEST(CoreProfile, PolylineIntoACoreContextSaysOnceThatTheBatchIsTheWay) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    message_log log;
    const std::function<void()> twice = [] {
        draw_lines();
        draw_lines();
    };
    core_window window(twice);
    window.show();
    // The window's own signal, with a safety limit far beyond any frame.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!window.drawn && window.shown() && std::chrono::steady_clock::now() < limit) Fl::wait(1.0);
    ASSERT_TRUE(window.drawn) << "the window was never drawn";
    if (!window.core) GTEST_SKIP() << "the driver gave no core-profile context";
    window.hide();
    Fl::check();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("core-profile"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("triangle_batch"), std::string::npos) << messages[0];
}

TEST(CoreProfile, ACompatibilityContextGetsNoWord) {
    if (!display_available()) GTEST_SKIP() << "no X display";
    message_log log;
    const pixel_image image = render_in_window(200, 140, [] { draw_lines(); });
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
