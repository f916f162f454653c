// The demo's OpenGL window: pixel projection, white background, alpha blending, and the
// test scene on every redraw.
#pragma once

#include <FL/Fl_Gl_Window.H>

class Gl_Window : public Fl_Gl_Window {
public:
    Gl_Window(int w, int h, const char* label) : Fl_Gl_Window(w, h, label) {}

    void draw() override;
    int handle(int event) override;
};

// The state the toolkit draws under, for a new context of a w by h window: window pixels
// one to one with y downwards, white clear colour, source-alpha blending, vertex and colour
// arrays enabled. Gl_Window::draw runs it whenever its context is not valid.
void set_pixel_state(int w, int h);
