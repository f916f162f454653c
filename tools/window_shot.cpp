// window_shot: waits for a top-level window with a given title to appear and be drawn,
// writes its pixels to a PNG, and optionally asks it to close.
//   window_shot [--timeout SECONDS] [--close] TITLE OUT.png
// Exit status: 0 done; 1 bad usage or no display; 2 no such window in time; 3 the window
// did not settle on a drawn picture in time (its last capture is written anyway);
// 4 the PNG could not be written; 5 the window would not close.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/png_writer.h"
#include "tools/x11_window.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: window_shot [--timeout SECONDS] [--close] TITLE OUT.png\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A limit for a program that is stuck, not a slow one: a loaded machine, or a program under
    // valgrind, can take minutes to map and draw its window.
    double timeout_s = 300;
    bool close_after = false;
    int arg = 1;
    for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
        if (std::strcmp(argv[arg], "--close") == 0) {
            close_after = true;
        } else if (std::strcmp(argv[arg], "--timeout") == 0 && arg + 1 < argc) {
            char* end = nullptr;
            timeout_s = std::strtod(argv[++arg], &end);
            // Up to a day: a wait must be a number of seconds the clock can count to.
            if (*end || !(timeout_s > 0 && timeout_s <= 86400)) return usage();
        } else {
            return usage();
        }
    }
    if (argc - arg != 2) return usage();
    const std::string title = argv[arg];
    const std::string out = argv[arg + 1];

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_shot: cannot open the X display\n");
        return 1;
    }

    int status = 0;
    const Window window = wait_for_window(display, title, timeout_s);
    if (window == None) {
        std::fprintf(stderr, "window_shot: no window titled \"%s\" within %g s\n", title.c_str(), timeout_s);
        status = 2;
    } else {
        x11_image image;
        if (!wait_until_drawn(display, window, timeout_s, image)) {
            std::fprintf(stderr, "window_shot: \"%s\" did not settle on a drawn picture within %g s\n",
                         title.c_str(), timeout_s);
            status = 3;
        }
        if (image.width > 0 && !write_png_rgb(out, image.width, image.height, image.rgb.data())) {
            std::fprintf(stderr, "window_shot: cannot write %s\n", out.c_str());
            status = 4;
        }
        if (close_after && !(close_window(display, window) && wait_until_gone(display, window, timeout_s))) {
            std::fprintf(stderr, "window_shot: \"%s\" did not close\n", title.c_str());
            if (status == 0) status = 5;
        }
    }
    XCloseDisplay(display);
    return status;
}
