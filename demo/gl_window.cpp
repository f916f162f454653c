#include "demo/gl_window.h"

#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include "demo/test_draw.h"

void set_pixel_state(int w, int h) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // top 0, bottom h: y grows downwards. No glViewport: the context's first one covers
    // the window, and the model-view matrix stays the identity.
    glOrtho(0, static_cast<double>(w), static_cast<double>(h), 0, 0, 100);
    glClearColor(1, 1, 1, 1);
    glClearDepth(0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
}

void Gl_Window::draw() {
    // FLTK marks the context valid after this draw; a resize invalidates it again.
    if (!valid()) set_pixel_state(w(), h());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    test_draw();
}

int Gl_Window::handle(int event) { return Fl_Window::handle(event); }
