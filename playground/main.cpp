// meshpanel-playground: one polyline to draw and edit with the mouse, and keys for every
// option of the tessellator.
//   meshpanel-playground [--save-to OUT.png] [--report-first-frame | --quit-after-first-frame]
// p saves the window to OUT.png; for the other two see tools/first_frame.h.
#include <FL/Fl.H>

#include <cstdio>
#include <cstring>
#include <string>

#include "playground/playground_window.h"
#include "tools/first_frame.h"

int main(int argc, char** argv) {
    std::string png_path = "meshpanel-playground.png";
    first_frame_watch first_frame;
    for (int arg = 1; arg < argc; ++arg) {
        if (std::strcmp(argv[arg], "--save-to") == 0 && arg + 1 < argc) {
            png_path = argv[++arg];
        } else if (!parse_first_frame_switch(argv[arg], first_frame.action)) {
            std::fprintf(stderr, "usage: meshpanel-playground [--save-to OUT.png] %s\n", first_frame_usage);
            return 2;
        }
    }
    meshpanel::playground_window window(720, 480, png_path);
    window.show();
    first_frame.window = &window;
    watch_first_frame(first_frame);
    return Fl::run();
}
