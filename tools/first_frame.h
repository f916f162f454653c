// How a test or a script learns that a window program has its first frame on the screen,
// rather than guessing how long a loaded machine takes to get there (under valgrind, or
// with llvmpipe still compiling its shaders, that can be minutes). The window programs
// take one of two switches:
//   --report-first-frame      print the line below on standard output, and go on
//   --quit-after-first-frame  print it, then close the window, so that the program ends as
//                             it does when a user closes it
// The window itself is left as it is: the event loop looks at it from outside.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>

#include <cstdio>
#include <cstring>

enum class first_frame_action { none, report, quit };

constexpr const char* first_frame_line = "first frame drawn";
constexpr const char* first_frame_usage = "[--report-first-frame | --quit-after-first-frame]";

// Reads one command-line switch; false when `arg` is not one of the two.
inline bool parse_first_frame_switch(const char* arg, first_frame_action& action) {
    if (std::strcmp(arg, "--report-first-frame") == 0) {
        action = first_frame_action::report;
        return true;
    }
    if (std::strcmp(arg, "--quit-after-first-frame") == 0) {
        action = first_frame_action::quit;
        return true;
    }
    return false;
}

struct first_frame_watch {
    Fl_Gl_Window* window = nullptr;
    first_frame_action action = first_frame_action::none;
};

// FLTK marks a GL window valid once its flush has drawn it and swapped the buffers, so a
// valid, shown window has its first frame out; glFinish makes sure the frame is complete
// before anyone is told. Until then the loop looks again on its next turns: this waits for
// the frame, however long it takes, and never decides by the clock.
inline void check_first_frame(void* data) {
    first_frame_watch& watch = *static_cast<first_frame_watch*>(data);
    Fl_Gl_Window& window = *watch.window;
    if (!window.shown() || !window.valid()) {
        Fl::repeat_timeout(0.01, check_first_frame, data);
        return;
    }
    window.make_current();
    glFinish();
    std::printf("%s\n", first_frame_line);
    std::fflush(stdout);
    if (watch.action == first_frame_action::quit) window.hide();
}

// Starts watching; `watch` must outlive the event loop.
inline void watch_first_frame(first_frame_watch& watch) {
    if (watch.action == first_frame_action::none) return;
    Fl::add_timeout(0.0, check_first_frame, &watch);
}
