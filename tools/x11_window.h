// Finding, capturing and closing a top-level X11 window by its title, with Xlib alone.
// Shared by the window_shot program and the end-to-end test of meshpanel.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

// A window's pixels as 8-bit RGB, top row first.
struct x11_image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<size_t>(y) * width + x) * 3];
    }
    // True when every pixel has the colour of the first: an undrawn window, as a rule.
    bool uniform() const;
    bool operator==(const x11_image& o) const {
        return width == o.width && height == o.height && rgb == o.rgb;
    }
};

// The first viewable window, searched from the root down through a window manager's
// frames, whose WM_NAME or _NET_WM_NAME equals title; None when there is none (yet).
Window find_window_by_title(Display* display, const std::string& title);

// Polls for such a window until it is viewable or timeout_s seconds have passed.
Window wait_for_window(Display* display, const std::string& title, double timeout_s);

// The window's size in pixels; false when the window is gone.
bool window_size(Display* display, Window window, int& width, int& height);

// The window's current pixels (XGetImage of the whole window); false when the window is
// gone, not viewable, or not wholly on the screen.
bool capture_window(Display* display, Window window, x11_image& image);

// Captures until two captures a short while apart agree and show more than one colour:
// the client has drawn and stopped drawing. The last capture is left in image either way;
// false when that did not happen within timeout_s seconds.
bool wait_until_drawn(Display* display, Window window, double timeout_s, x11_image& image);

// Asks the client to close the window the way a window manager does: a WM_DELETE_WINDOW
// client message. False when the window does not take part in that protocol or is gone.
bool close_window(Display* display, Window window);

// Polls until the window is destroyed or unmapped; false when it still is viewable after
// timeout_s seconds.
bool wait_until_gone(Display* display, Window window, double timeout_s);
