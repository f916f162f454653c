// How a test or a script learns that a window program has its first frame on the screen,
// rather than guessing how long a loaded machine takes to get there (under valgrind, or
// with llvmpipe still compiling its shaders, that can be minutes). The window programs
// take one of two switches:
//   --report-first-frame      print the line below on standard output, and go on
//   --quit-after-first-frame  print it, then close the window, so that the program ends as
//                             it does when a user closes it
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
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

// For a GL window's flush(), after the frame has been drawn and swapped, with the window's
// context current. glFinish makes sure the frame is complete before anyone is told so.
inline void announce_first_frame(Fl_Window& window, first_frame_action& action) {
    if (action == first_frame_action::none) return;
    glFinish();
    std::printf("%s\n", first_frame_line);
    std::fflush(stdout);
    // Not hidden here: FLTK is still walking its windows in this flush, and hiding destroys
    // this one's record under it. A timeout of 0 runs on the event loop's next turn.
    if (action == first_frame_action::quit)
        Fl::add_timeout(0.0, [](void* w) { static_cast<Fl_Window*>(w)->hide(); }, &window);
    action = first_frame_action::none;
}
