#include "diagnostics/annotate.h"

#include <FL/gl.h>

#include "diagnostics/gl_text.h"

#include <climits>
#include <cstdio>

namespace meshpanel {

namespace {

// Room for the decimal form of any int: its digits, a minus sign and the terminator.
constexpr int label_size = sizeof(int) * CHAR_BIT * 3 / 10 + 3;

}  // namespace

void annotate(const Point& P, int label) {
    static int i = 0;  // the number the next marker shows
    if (label != -1) i = label;

    // The corners are worked out from the point's doubles and rounded only on the way to
    // OpenGL, like every other position the toolkit hands over.
    const double x = P.x, y = P.y;
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex2f(static_cast<float>(x - 4), static_cast<float>(y - 4));
    glVertex2f(static_cast<float>(x + 4), static_cast<float>(y + 4));
    glVertex2f(static_cast<float>(x - 4), static_cast<float>(y + 4));
    glVertex2f(static_cast<float>(x + 4), static_cast<float>(y - 4));
    glEnd();

    char text[label_size];
    std::snprintf(text, sizeof text, "%d", i);
    // No colour of its own: the number comes out in the cross's red.
    gl_font(0, 8);
    gl_draw(text, static_cast<float>(x + 2), static_cast<float>(y));

    // After INT_MAX the numbers wrap round to INT_MIN instead of overflowing.
    i = i == INT_MAX ? INT_MIN : i + 1;
}

void annotate(const Point& P) { annotate(P, -1); }

void draw_vector(const Point& P, const Point& V, const char* label) {
    const Point Q = P + V * 10;
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex2f(static_cast<float>(P.x), static_cast<float>(P.y));
    glColor3f(1, 0.9f, 0.9f);
    glVertex2f(static_cast<float>(Q.x), static_cast<float>(Q.y));
    glEnd();
    if (!label) return;
    glColor3f(0, 0, 0);
    gl_font(0, 8);
    mend_gl_font_space();  // a label may have more than one word
    gl_draw(label, static_cast<float>(Q.x + 2), static_cast<float>(Q.y));
}

void printpoint(const Point& P, const char* prefix) {
    std::printf("%s(%.4f,%.4f) ", prefix, P.x, P.y);
    std::fflush(stdout);
}

}  // namespace meshpanel
