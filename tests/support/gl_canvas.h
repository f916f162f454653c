// A real FLTK OpenGL window (under the X display in $DISPLAY, Xvfb in the test runs) that
// draws a caller's function in the toolkit's pixel state and reads back what reached the
// screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct rgba8 {
    unsigned char r, g, b, a;
};

struct pixel_image {
    int width = 0, height = 0;
    std::vector<rgba8> pixels;  // row 0 is the top of the window, as in window coordinates
    const rgba8& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// True when an X display can be opened; tests that need one skip otherwise.
bool display_available();

// Opens a w by h window, clears it to white in the pixel state (projection, blending,
// client arrays) that the toolkit expects, runs `draw`, and returns the back buffer. With
// `with_alpha` the framebuffer has an alpha channel (cleared to 1).
pixel_image render_in_window(int w, int h, const std::function<void()>& draw, bool with_alpha = false);

// Writes the image as an 8-bit RGB PNG; returns false when the file cannot be written.
bool write_png(const std::string& path, const pixel_image& image);
