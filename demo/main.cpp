// meshpanel: one window showing the vertex buffer in four primitive modes.
#include <FL/Fl.H>

#include "demo/gl_window.h"

int main() {
    Gl_Window window(400, 200, "vertex array holder test (fltk-opengl)");
    window.show();
    window.redraw();
    return Fl::run();
}
