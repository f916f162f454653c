/*
 * Draws the state's polyline through a counting sink, then the markers and the text, and turns
 * FLTK events into changes of that state. The event handlers draw nothing: they change the state
 * and ask for a redraw, and draw() reads it afresh. The polyline goes before the text because the
 * status line shows the vertices and draw calls of that same frame. Saving is put off in the same
 * way: the key sets a flag, and draw() reads the pixels back once the frame is complete.
 */
#include "playground/playground_window.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "demo/gl_window.h"
#include "diagnostics/gl_text.h"
#include "playground/counting_sink.h"
#include "polyline/polyline.h"
#include "tools/png_writer.h"

namespace meshpanel {

namespace {

const Color line_colour{0.1f, 0.15f, 0.3f, 1};
constexpr int text_size = 12;
constexpr int line_height = 15;

const char* const help_lines[] = {
    "click: add a point   drag: move it   right click: remove it",
    "j joint   c cap   + - width   l closed   f fade scaled   [ ] fade scale",
    "e caps' fade unscaled   s sides' fade unscaled",
    "backspace: remove the last point   x clear   p save PNG   h help   esc quit",
};

const char* on_off(bool b) { return b ? "on" : "off"; }

}  // namespace

playground_window::playground_window(int w, int h, std::string png_path)
    : Fl_Gl_Window(w, h, "meshpanel playground"), png_path_(std::move(png_path)) {
    load_example(state, w, h);
    // opt.fade_scale is a copy of the table entry that fade_scale_step selects. apply_key renews
    // it after a change, so the first value has to be set here.
    state.opt.fade_scale = playground_fade_scale(state);
    resizable(this);
}

void playground_window::draw() {
    // Unlike the demo's, this window can be resized, and the viewport does not follow the
    // window by itself: without it the scene stays in the first size's corner, off the
    // pointer.
    if (!valid()) {
        glViewport(0, 0, pixel_w(), pixel_h());
        set_pixel_state(w(), h());
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    counting_gl_sink sink;
    {
        // Ends with the block, before the markers and the text, so the counts cover the polyline
        // alone.
        scoped_vertex_sink scope(sink);
        // Fixed arrays are enough, since add_point refuses to go past playground_max_points; only
        // the first count entries are filled and read.
        Color colours[playground_max_points];
        double widths[playground_max_points];
        for (int i = 0; i < state.count; ++i) {
            colours[i] = line_colour;
            widths[i] = playground_width(state);
        }
        polyline(state.points, colours, widths, state.count, &state.opt);
    }
    draw_markers();
    draw_text(sink.vertices, sink.draws);

    // Comes last so that the picture includes the markers and the text. The flag is cleared first:
    // one key press makes one attempt, even when writing fails.
    if (save_pending_) {
        save_pending_ = false;
        save_png();
    }
}

// A small orange square around each point, so that the points can be found and grabbed.
void playground_window::draw_markers() const {
    glLineWidth(1);
    for (int i = 0; i < state.count; ++i) {
        const float x = static_cast<float>(state.points[i].x), y = static_cast<float>(state.points[i].y);
        const float r = i == state.dragged ? 5.5f : 3.5f;
        glBegin(GL_LINE_LOOP);
        glColor3f(1, 0.5f, 0);
        glVertex2f(x - r, y - r);
        glVertex2f(x + r, y - r);
        glVertex2f(x + r, y + r);
        glVertex2f(x - r, y + r);
        glEnd();
    }
}

void playground_window::draw_text(int vertices, int draws) const {
    gl_font(FL_HELVETICA, text_size);
    mend_gl_font_space();
    glColor3f(0.25f, 0.25f, 0.25f);
    char status[200];
    std::snprintf(status, sizeof status, "points %d   vertices %d   draw calls %d", state.count, vertices, draws);
    gl_draw(status, 8, line_height);
    const polyline_opt& o = state.opt;
    std::snprintf(status, sizeof status,
                  "joint %s   cap %s   width %g   closed %s   fade scaled %s, scale %g, caps' unscaled %s, "
                  "sides' unscaled %s",
                  joint_name(o.joint_style), cap_name(o.cap), playground_width(state), on_off(o.closed),
                  on_off(o.fade_scaled), o.fade_scale, on_off(o.cap_fade_unscaled), on_off(o.side_fade_unscaled));
    gl_draw(status, 8, 2 * line_height);
    if (!state.help) return;
    const int lines = static_cast<int>(sizeof help_lines / sizeof help_lines[0]);
    // The last line's baseline is 8 above the bottom edge and the others stack upwards: with four
    // lines and h() at 480 they fall at 427, 442, 457 and 472.
    for (int k = 0; k < lines; ++k) gl_draw(help_lines[k], 8, h() - 8 - (lines - 1 - k) * line_height);
}

// Reads the frame just drawn, before it is swapped to the front.
void playground_window::save_png() const {
    const int width = w(), height = h();
    std::vector<unsigned char> bottom_up(static_cast<size_t>(width) * height * 3);
    glFinish();
    // Rows must be packed as the buffer is sized. With the default alignment of 4, a width of 721
    // would pad each 2163-byte row to 2164 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<unsigned char> rgb(bottom_up.size());
    const size_t row = static_cast<size_t>(width) * 3;
    // OpenGL returns the bottom row first and the PNG is written top row first: at height 480,
    // output row 0 comes from row 479.
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottom_up[(height - 1 - y) * row], row, &rgb[y * row]);
    if (write_png_rgb(png_path_, width, height, rgb.data()))
        std::printf("saved %s\n", png_path_.c_str());
    else
        std::fprintf(stderr, "meshpanel-playground: cannot write %s\n", png_path_.c_str());
    std::fflush(stdout);
}

int playground_window::handle(int event) {
    switch (event) {
    // Returning 1 for the push is what makes FLTK send this window the drag and release events
    // that follow.
    case FL_PUSH: return handle_push();
    case FL_DRAG:
        // No point follows the mouse after a right click, a click on a full line, or a key that
        // removed points in mid-drag.
        if (state.dragged < 0) return 1;
        state.points[state.dragged] = Vec2{static_cast<double>(Fl::event_x()), static_cast<double>(Fl::event_y())};
        redraw();
        return 1;
    case FL_RELEASE:
        state.dragged = -1;
        redraw();
        return 1;
    // A key that apply_key ignores goes on to FLTK, whose own handling lets Escape close the
    // window.
    case FL_KEYBOARD: return handle_key() ? 1 : Fl_Gl_Window::handle(event);
    case FL_FOCUS:
    case FL_UNFOCUS: return 1;  // take the keyboard
    default: return Fl_Gl_Window::handle(event);
    }
}

int playground_window::handle_push() {
    const double x = Fl::event_x(), y = Fl::event_y();
    const int near = point_near(state, x, y);
    if (Fl::event_button() == FL_RIGHT_MOUSE) {
        // near is -1 when no point is in reach, which remove_point ignores.
        remove_point(state, near);
    } else if (Fl::event_button() == FL_LEFT_MOUSE) {
        // A click away from every point adds one, which a drag then moves on at once.
        state.dragged = near >= 0 ? near : add_point(state, x, y);
    }
    redraw();
    return 1;
}

int playground_window::handle_key() {
    const int code = Fl::event_key();
    const char* text = Fl::event_text();
    // Backspace is known by its key code, other keys by the character typed, so that shifted ones
    // such as + work on any layout. The cast keeps bytes above 127 from turning negative; a key
    // without text gives 0, which apply_key ignores.
    const int key = code == FL_BackSpace ? code : (text && text[0]) ? static_cast<unsigned char>(text[0]) : 0;
    switch (apply_key(state, key)) {
    case key_result::ignored: return 0;
    // The redraw below leads to the draw() that saves, where the GL context is current.
    case key_result::save_png: save_pending_ = true; break;
    case key_result::changed: break;
    }
    redraw();
    return 1;
}

}  // namespace meshpanel
