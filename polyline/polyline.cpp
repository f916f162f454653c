// The polyline driver: cuts a polyline at the midpoints of its inner segments into
// three-point pieces, each centred on one interior point, and has each piece drawn.
#include "polyline/polyline.h"

#include "polyline/anchor.h"

namespace {

// One entry of a piece: a point with its colour and width.
struct piece_point {
    Vec2 point;
    Color color;
    double width;
};

piece_point given(const Vec2* points, const Color* colors, const double* widths, int i) {
    return piece_point{points[i], colors[i], widths[i]};
}

// Halfway along the segment from point i to i + 1, where two pieces meet: both see there
// the same direction, width and colour, so they join without a gap or a cap.
piece_point halfway(const Vec2* points, const Color* colors, const double* widths, int i) {
    return piece_point{Point::midpoint(points[i], points[i + 1]).vec(),
                       Color_between(colors[i], colors[i + 1], 0.5f),
                       (widths[i] + widths[i + 1]) * 0.5};
}

void draw_piece(const piece_point& a, const piece_point& joint, const piece_point& b,
                polyline_opt* options, bool cap_first, bool cap_last) {
    const Vec2 points[3] = {a.point, joint.point, b.point};
    const Color colors[3] = {a.color, joint.color, b.color};
    const double widths[3] = {a.width, joint.width, b.width};
    anchor(points, colors, widths, options, cap_first, cap_last);
}

}  // namespace

void segment(const Vec2* points, const Color* colors, const double* widths, polyline_opt* options,
             bool cap_first, bool cap_last) {
    if (!points || !colors || !widths) return;
    // A two-point line is drawn as the straight piece whose joint sits halfway along it:
    // the piece brings the caps and the thin-line fade, and a straight joint adds nothing
    // to the line's outline.
    draw_piece(given(points, colors, widths, 0), halfway(points, colors, widths, 0),
               given(points, colors, widths, 1), options, cap_first, cap_last);
}

void polyline(const Vec2* points, const Color* colors, const double* widths, int count,
              polyline_opt* options) {
    // Fewer than two points make no line, and a missing array gives nothing to read.
    if (count < 2 || !points || !colors || !widths) return;
    if (count == 2) {
        segment(points, colors, widths, options, true, true);
        return;
    }
    if (count == 3) {
        anchor(points, colors, widths, options, true, true);
        return;
    }

    // The midpoint ending one piece starts the next.
    piece_point m = halfway(points, colors, widths, 1);
    draw_piece(given(points, colors, widths, 0), given(points, colors, widths, 1), m, options, true, false);
    for (int i = 2; i < count - 2; ++i) {
        const piece_point next = halfway(points, colors, widths, i);
        draw_piece(m, given(points, colors, widths, i), next, options, false, false);
        m = next;
    }
    const int k = count - 2;
    draw_piece(m, given(points, colors, widths, k), given(points, colors, widths, k + 1), options, false,
               true);
}
