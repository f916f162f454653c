#include "demo/test_draw.h"

#include <FL/gl.h>

#include <cmath>
#include <initializer_list>

#include "diagnostics/gl_text.h"
#include "geometry/color.h"
#include "geometry/point.h"
#include "holder/knife_cut.h"
#include "holder/vertex_array_holder.h"

using namespace meshpanel;

void test_draw() {
    // Neighbouring vertices alternate between the two colours, so every primitive shows
    // where one vertex's colour hands over to the next.
    const Color palette[2] = {{1.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}};

    // Both vertices of a column share a colour: the strip shades along x, not across it.
    vertex_array_holder strip;
    strip.set_gl_draw_mode(GL_TRIANGLE_STRIP);
    for (int i = 0; i < 10; ++i) {
        strip.push(Point(30 * i + 10, 10), palette[i & 1], false);
        strip.push(Point(30 * i + 10, 40), palette[i & 1], false);
    }

    vertex_array_holder line_strip;
    line_strip.set_gl_draw_mode(GL_LINE_STRIP);
    for (int j = 0; j < 10; ++j) line_strip.push(Point(30 * j + 10, 50), palette[j & 1], false);

    // A row of ten upward triangles cut by a knife bent at (205, 70): the wedge it takes
    // away opens towards larger x and swallows the row's right end.
    vertex_array_holder row;
    vertex_array_holder cut_row;
    cut_row.set_gl_draw_mode(GL_TRIANGLES);
    for (int k = 0; k < 10; ++k) {
        const Color& c = palette[k & 1];
        row.push(Point(30 * k + 10, 80), c, false);
        row.push(Point(30 * k + 25, 60), c, false);
        row.push(Point(30 * k + 40, 80), c, false);
    }
    const Point knife_start(250, 50);
    const Point knife_bend(205, 70);
    const Point knife_end(220, 110);
    vah_dual_knife_cut(row, cut_row, knife_start, knife_bend, knife_end);

    // The knife goes down first, so the cut triangles drawn below cover it where they
    // overlap and it shows only over the background and in the cut's gaps.
    glLineWidth(1);
    glBegin(GL_LINE_STRIP);
    glColor3f(0, 0, 0);
    for (const Point& k : {knife_start, knife_bend, knife_end})
        glVertex2f(static_cast<float>(k.x), static_cast<float>(k.y));
    glEnd();

    // 3.14159 rather than full pi: the tenth rim vertex stops a hair short of the first,
    // and the fan closes into a nine-sided disc.
    vertex_array_holder fan;
    fan.set_gl_draw_mode(GL_TRIANGLE_FAN);
    fan.push(Point(100, 140), palette[1], false);
    for (int l = 0; l < 10; ++l) {
        const double theta = 2 * l * 3.14159 / 9;
        fan.push(Point(100 + 50 * std::cos(theta), 140 - 50 * std::sin(theta)), palette[l & 1], false);
    }

    strip.draw();
    line_strip.draw();
    cut_row.draw();
    fan.draw();

    gl_font(0, 8);  // font 0 is FL_HELVETICA
    mend_gl_font_space();
    glColor3f(0, 0, 0);
    gl_draw("GL_TRIANGLE_STRIP", 285, 30);
    gl_draw("GL_LINE_STRIP", 285, 55);
    gl_draw("GL_TRIANGLES", 285, 75);
    gl_draw("GL_TRIANGLE_FAN", 155, 145);
    gl_draw("dual knife cut", 215, 95);
}
