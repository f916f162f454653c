// The demo's own window, shown for real under the test display, with hooks around each
// draw so a test can see what one draw did.
#pragma once

#include <FL/Fl.H>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "demo/gl_window.h"
#include "tests/support/recording_sink.h"

class scene_window : public Gl_Window {
public:
    scene_window(int w, int h) : Gl_Window(w, h, "meshpanel scene test") {}

    // When set, every draw runs with a fresh recording sink installed, and the holders'
    // draws of the last draw are kept in last_draws (they then do not reach OpenGL).
    bool record = false;
    std::vector<recorded_draw> last_draws;

    int draws = 0;
    bool valid_before_last_draw = false;
    // Runs right after each Gl_Window::draw, with the context still current.
    std::function<void()> after_draw;

    void draw() override {
        valid_before_last_draw = valid() != 0;
        std::unique_ptr<recorder> rec;
        if (record) rec = std::make_unique<recorder>();
        Gl_Window::draw();
        if (rec) last_draws = rec->sink.draws;
        if (after_draw) after_draw();
        ++draws;
    }

    // Asks for a redraw and runs the event loop until it has happened; false on timeout.
    bool draw_once() {
        const int before = draws;
        redraw();
        // Minutes, not seconds: only a display that never draws should reach it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (draws == before && std::chrono::steady_clock::now() < deadline) Fl::wait(0.05);
        return draws > before;
    }

    // Shows the window and waits for its first draw.
    bool show_and_draw() {
        show();
        return draw_once();
    }
};
