// A window of polylines: what a program of your own needs to draw with meshpanel. The GL
// state is the one the tessellator expects: a pixel projection with y downwards, source
// alpha blending, vertex and colour arrays enabled. `polyline_gallery --compact` draws the
// same lines in the compact geometry.
#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>

#include <cmath>
#include <cstring>

#include "geometry/color.h"
#include "polyline/polyline.h"
#include "tools/first_frame.h"

using namespace meshpanel;

namespace {

constexpr int max_points = 64;

// The geometry every line is drawn in (the command line's choice).
signed char gallery_geometry = LG_pieces;

struct line {
    Vec2 points[max_points];
    Color colors[max_points];
    double widths[max_points];
    int count = 0;

    void add(double x, double y, Color c, double w) {
        if (count == max_points) return;
        points[count] = Vec2{x, y};
        colors[count] = c;
        widths[count] = w;
        ++count;
    }
    void draw(signed char joint) {
        polyline_opt opt{joint, false, 1.0, false, false};
        draw(opt);
    }
    void draw(polyline_opt opt) {
        opt.geometry = gallery_geometry;
        polyline(points, colors, widths, count, &opt);
    }
};

Color hue(float degrees) {
    Color c{0, 0, 0, 1};
    HSVtoRGB(&c.r, &c.g, &c.b, degrees, 0.8f, 0.85f);
    return c;
}

// Closed lines have no ends: five-pointed stars closed in each joint style, the seam
// at the top point as smooth as every other corner.
void draw_closed_stars() {
    const signed char styles[] = {LJ_miter, LJ_bevel, LJ_round};
    for (int s = 0; s < 3; ++s) {
        line star;
        for (int i = 0; i < 10; ++i) {
            const double a = -3.14159265358979 / 2 + i * 3.14159265358979 / 5, r = (i & 1) ? 18 : 42;
            star.add(60 + s * 95 + r * std::cos(a), 490 + r * std::sin(a), hue(20 + s * 40.0f), 5);
        }
        polyline_opt opt{};
        opt.joint_style = styles[s];
        opt.closed = true;
        star.draw(opt);
    }
}

// The four cap styles on lines ending at the hairlines: fading, butt, round, square.
void draw_caps() {
    const Color grey{0.6f, 0.6f, 0.6f, 1};
    const double ends[] = {350, 550};
    for (const double x : ends) {
        line guide;
        guide.add(x, 430, grey, 1);
        guide.add(x, 550, grey, 1);
        guide.draw(LJ_miter);
    }
    const signed char caps[] = {LC_fade, LC_butt, LC_round, LC_square};
    for (int c = 0; c < 4; ++c) {
        line capped;
        capped.add(350, 445 + c * 30, Color{0.1f, 0.15f, 0.3f, 1}, 16);
        capped.add(550, 445 + c * 30, Color{0.1f, 0.15f, 0.3f, 1}, 16);
        polyline_opt opt{};
        opt.cap = caps[c];
        capped.draw(opt);
    }
}

void draw_closed_and_capped() {
    draw_closed_stars();
    draw_caps();
}

void draw_gallery() {
    // A wave whose width and colour change from point to point.
    line wave;
    for (int i = 0; i < 40; ++i) {
        const double x = 30 + i * 14.0;
        wave.add(x, 70 + 35 * std::sin(i * 0.45), hue(i * 9.0f), 2 + 10 * (0.5 + 0.5 * std::sin(i * 0.2)));
    }
    wave.draw(LJ_round);

    // The same zigzag with each joint style: miter, bevel, round.
    const signed char styles[] = {LJ_miter, LJ_bevel, LJ_round};
    for (int s = 0; s < 3; ++s) {
        line zig;
        for (int i = 0; i < 5; ++i)
            zig.add(40 + s * 190 + i * 30, (i & 1) ? 140 : 190, Color{0.1f, 0.1f, 0.15f, 1}, 12);
        zig.draw(styles[s]);
    }

    // Thin spokes from a quarter pixel to four pixels wide: narrow lines fade by their width.
    for (int i = 0; i < 16; ++i) {
        const double a = i * 3.14159265358979 / 30;
        line spoke;
        const double w = 0.25 + i * 0.25;
        spoke.add(40, 330, Color{0.15f, 0.2f, 0.5f, 1}, w);
        spoke.add(40 + 150 * std::cos(a), 330 - 150 * std::sin(a), Color{0.15f, 0.2f, 0.5f, 1}, w);
        spoke.draw(LJ_miter);
    }

    // A spiral with round joints, wide at the centre and hairline at the rim.
    line spiral;
    for (int i = 0; i < 60; ++i) {
        const double a = i * 0.3, r = 4 + i * 1.6;
        spiral.add(440 + r * std::cos(a), 300 + r * std::sin(a), hue(200 + i * 2.5f), 9 - i * 0.14);
    }
    spiral.draw(LJ_round);

    draw_closed_and_capped();
}

class gallery_window : public Fl_Gl_Window {
public:
    gallery_window() : Fl_Gl_Window(600, 570, "meshpanel polyline gallery") {}

    void draw() override {
        if (!valid()) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, w(), h(), 0, 0, 100);  // window pixels, y downwards
            glClearColor(1, 1, 1, 1);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        draw_gallery();
    }
};

}  // namespace

int main(int argc, char** argv) {
    // --first-frame switches only for the project's tests and scripts, which wait for the
    // first frame; other words are ignored, as they always were.
    first_frame_watch first_frame;
    for (int arg = 1; arg < argc; ++arg) {
        if (std::strcmp(argv[arg], "--compact") == 0)
            gallery_geometry = LG_compact;
        else
            parse_first_frame_switch(argv[arg], first_frame.action);
    }
    gallery_window window;
    window.show();
    first_frame.window = &window;
    watch_first_frame(first_frame);
    return Fl::run();
}
