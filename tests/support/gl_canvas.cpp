/*
 * Rendering is a handshake through the window's two pointers: render_in_window sets them and pumps
 * FLTK events, and draw() runs the scene, copies the pixels out and nulls both. The null image
 * pointer then ends the wait.
 */
#include "tests/support/gl_canvas.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>

#include "demo/gl_window.h"
#include "tools/png_writer.h"


namespace {

class canvas_window : public Fl_Gl_Window {
public:
    canvas_window(int w, int h) : Fl_Gl_Window(w, h, "meshpanel test canvas") {}

    // Borrowed from render_in_window's caller and stack, and used for one capture; with either
    // null, draw() only clears the window.
    const std::function<void()>* scene = nullptr;
    pixel_image* image = nullptr;

    void draw() override {
        // valid() is false on the first draw and after a resize, when the viewport and projection
        // must be set again.
        if (!valid()) set_pixel_state(w(), h());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!scene || !image) return;
        (*scene)();
        glFinish();
        image->width = w();
        image->height = h();
        image->pixels.assign(static_cast<size_t>(w()) * h(), rgba8{});
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Read before draw() returns, because FLTK swaps the buffers afterwards.
        glReadBuffer(GL_BACK);
        std::vector<rgba8> bottom_up(image->pixels.size());
        glReadPixels(0, 0, w(), h(), GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
        // OpenGL's row 0 is the bottom one: with h() = 3, image row 0 comes from row 2.
        for (int y = 0; y < h(); ++y)
            for (int x = 0; x < w(); ++x)
                image->pixels[static_cast<size_t>(y) * w() + x] = bottom_up[static_cast<size_t>(h() - 1 - y) * w() + x];
        scene = nullptr;
        image = nullptr;
    }
};

}  // namespace

bool display_available() {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) return false;
    // Asked of Xlib directly: FLTK exits the process when it cannot open the display.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

// If the deadline passes without a draw, the image comes back 0 by 0 with no pixels.
pixel_image render_in_window(int w, int h, const std::function<void()>& draw, bool with_alpha) {
    pixel_image image;
    canvas_window win(w, h);
    if (with_alpha) win.mode(FL_RGB | FL_ALPHA | FL_DOUBLE);
    win.scene = &draw;
    win.image = &image;
    win.show();
    win.redraw();
    // The draw callback is the signal; the limit is only for a display that never draws.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (win.image && std::chrono::steady_clock::now() < deadline) Fl::wait(0.05);
    win.hide();
    Fl::check();
    return image;
}

bool write_png(const std::string& path, const pixel_image& image) {
    std::vector<unsigned char> rgb;
    rgb.reserve(image.pixels.size() * 3);
    // Alpha is dropped, not blended: two pixels become six bytes.
    for (const rgba8& p : image.pixels) rgb.insert(rgb.end(), {p.r, p.g, p.b});
    return write_png_rgb(path, image.width, image.height, rgb.data());
}
