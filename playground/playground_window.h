// The playground's OpenGL window: one polyline to edit with the mouse and the keys, its
// cost in vertices and draw calls, and a key that saves the window as a PNG.
#pragma once

#include <FL/Fl_Gl_Window.H>

#include <string>

#include "playground/state.h"

namespace meshpanel {

class playground_window : public Fl_Gl_Window {
public:
    // png_path: where the save key writes the window's picture.
    playground_window(int w, int h, std::string png_path);

    void draw() override;
    int handle(int event) override;

    playground_state state;

private:
    int handle_push();
    int handle_key();
    void draw_markers() const;
    void draw_text(int vertices, int draws) const;
    void save_png() const;

    std::string png_path_;
    bool save_pending_ = false;
};

}  // namespace meshpanel
