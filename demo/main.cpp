// meshpanel: one window showing the vertex buffer in four primitive modes.
//   meshpanel [--report-first-frame | --quit-after-first-frame]   (see tools/first_frame.h)
#include <FL/Fl.H>

#include "demo/gl_window.h"
#include "tools/first_frame.h"

int main(int argc, char** argv) {
    first_frame_watch first_frame;
    // Other words are ignored, as they always were.
    for (int arg = 1; arg < argc; ++arg) parse_first_frame_switch(argv[arg], first_frame.action);
    Gl_Window window(400, 200, "vertex array holder test (fltk-opengl)");
    window.show();
    window.redraw();
    first_frame.window = &window;
    watch_first_frame(first_frame);
    return Fl::run();
}
