// meshpanel-playground: one polyline to draw and edit with the mouse, and keys for every
// option of the tessellator.
//   meshpanel-playground [--save-to OUT.png]     (p saves the window there)
#include <FL/Fl.H>

#include <cstdio>
#include <cstring>
#include <string>

#include "playground/playground_window.h"

int main(int argc, char** argv) {
    std::string png_path = "meshpanel-playground.png";
    for (int arg = 1; arg < argc; ++arg) {
        if (std::strcmp(argv[arg], "--save-to") == 0 && arg + 1 < argc) {
            png_path = argv[++arg];
        } else {
            std::fprintf(stderr, "usage: meshpanel-playground [--save-to OUT.png]\n");
            return 2;
        }
    }
    meshpanel::playground_window window(720, 480, png_path);
    window.show();
    return Fl::run();
}
