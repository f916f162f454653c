// meshpanel: one window showing the vertex buffer in four primitive modes.
//   meshpanel [--report-first-frame | --quit-after-first-frame]   (see tools/first_frame.h)
#include <FL/Fl.H>

#include <cstdio>

#include "demo/gl_window.h"

int main(int argc, char** argv) {
    first_frame_action first_frame = first_frame_action::none;
    for (int arg = 1; arg < argc; ++arg) {
        if (!parse_first_frame_switch(argv[arg], first_frame)) {
            std::fprintf(stderr, "usage: meshpanel %s\n", first_frame_usage);
            return 2;
        }
    }
    Gl_Window window(400, 200, "vertex array holder test (fltk-opengl)");
    window.first_frame = first_frame;
    window.show();
    window.redraw();
    return Fl::run();
}
