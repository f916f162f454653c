// The polyline driver: cuts a polyline at the midpoints of its inner segments into
// three-point pieces, each centred on one interior point, and has each piece drawn.
#include "polyline/polyline.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "holder/messages.h"
#include "polyline/anchor.h"
#include "polyline/compact_stroke.h"
#include "polyline/detail/drawable.h"
#include "polyline/detail/pieces.h"
#include "polyline/thickness.h"

namespace meshpanel {

namespace {

using detail::drawable;
using detail::drawable_limit;

// The caller's points, colours and widths, whichever form they came in: point i is read
// as the same doubles a Vec2 array of those values would hold.
struct line_input {
    const Vec2* vec2 = nullptr;
    const double* doubles = nullptr;
    const float* floats = nullptr;
    const Color* colors = nullptr;  // null: one_color everywhere
    Color one_color{};
    // Both null: one_width everywhere. A float width is read as the double of its value.
    const double* widths = nullptr;
    const float* float_widths = nullptr;
    double one_width = 0.0;
    // What every midpoint has where the colour or the width is the same everywhere: the
    // halfway value of one_color with itself, of one_width with itself, worked out once.
    Color mid_color{};
    double mid_width = 0.0;

    int first = 0;  // the run of points being drawn starts here
    // A run of a closed line may go on past its last point to its first: point wrap_at is
    // point 0 again.
    std::size_t wrap_at = SIZE_MAX;

    // Where point i of the run is in the caller's arrays.
    std::size_t at(int i) const {
        const std::size_t k = static_cast<std::size_t>(first) + static_cast<std::size_t>(i);
        return k >= wrap_at ? k - wrap_at : k;
    }
    Vec2 point(int i) const {
        const std::size_t k = at(i);
        if (vec2) return vec2[k];
        if (doubles) return Vec2{doubles[2 * k], doubles[2 * k + 1]};
        return Vec2{floats[2 * k], floats[2 * k + 1]};
    }
    // one_color and one_width are made drawable once, when they are set (see draw_uniform).
    Color color(int i) const { return colors ? drawable(colors[at(i)]) : one_color; }
    bool widths_vary() const { return widths || float_widths; }
    double width(int i) const {
        if (widths) return drawable(widths[at(i)]);
        if (float_widths) return drawable(static_cast<double>(float_widths[at(i)]));
        return one_width;
    }

    bool finite_point(int i) const { return detail::drawable_point(point(i)); }
};

// The caller's options with a fade_scale the geometry can use: one that is not a number or
// infinite scales nothing (1); a negative one would turn the fade and the caps inside out,
// and fades to nothing instead (0).
polyline_opt drawable_options(const polyline_opt* options) {
    polyline_opt opt{};
    if (options) opt = *options;
    if (!std::isfinite(opt.fade_scale))
        opt.fade_scale = 1.0;
    else if (opt.fade_scale < 0)
        opt.fade_scale = 0.0;
    else if (opt.fade_scale > drawable_limit)
        opt.fade_scale = drawable_limit;
    return opt;
}

// One entry of a piece: a point with its colour and width.
struct piece_point {
    Vec2 point;
    Color color;
    double width;
};

inline piece_point given(const line_input& in, int i) { return piece_point{in.point(i), in.color(i), in.width(i)}; }

// Halfway between two points of the line, where two pieces meet: both see there the same
// direction, width and colour, so they join without a gap or a cap.
Color halfway_color(const Color& a, const Color& b) { return Color_between(a, b, 0.5f); }
double halfway_width(double a, double b) { return (a + b) * 0.5; }

inline piece_point halfway_between(const line_input& in, const piece_point& a, const piece_point& b) {
    return piece_point{Point::midpoint(a.point, b.point).vec(),
                       in.colors ? halfway_color(a.color, b.color) : in.mid_color,
                       in.widths_vary() ? halfway_width(a.width, b.width) : in.mid_width};
}

// Halfway along the segment from point i to point j (the next point kept, or 0 for the
// closing segment).
piece_point halfway(const line_input& in, int i, int j) { return halfway_between(in, given(in, i), given(in, j)); }

// `before` and `after` are the line's own points on either side of the joint, which a piece
// end halfway to them lies on only up to the midpoint's rounding: whether the line turns
// back exactly at the joint is decided from them.
void draw_piece(const piece_point& a, const piece_point& joint, const piece_point& b, piece_context& line,
                bool cap_first, bool cap_last, const Vec2& before, const Vec2& after) {
    const Vec2 points[3] = {a.point, joint.point, b.point};
    const Color colors[3] = {a.color, joint.color, b.color};
    const double widths[3] = {a.width, joint.width, b.width};
    const Vec2 around[3] = {before, joint.point, after};
    if (!anchor_unless_reversal(points, colors, widths, line, cap_first, cap_last, around))
        draw_reversal(points, colors, widths, line, cap_first, cap_last);
}

// A piece whose ends are the line's own points.
void draw_piece(const piece_point& a, const piece_point& joint, const piece_point& b, piece_context& line,
                bool cap_first, bool cap_last) {
    draw_piece(a, joint, b, line, cap_first, cap_last, a.point, b.point);
}

// Whether b repeats a: the two lie too close for the segment between them to have a
// direction (the thickness vectors of a segment no longer than this are not normalised),
// so b adds nothing to the line's outline. Drawn, such a segment takes its direction from
// rounding error, and the pieces around it cut wedges out of the core.
bool repeats(const Vec2& a, const Vec2& b) { return Point::negligible(b.x - a.x) && Point::negligible(b.y - a.y); }

// The points of a run of `count` that the line is drawn through: the first, then each one
// that does not repeat the last one kept. A repeated point is passed over with its colour
// and width.
class kept_points {
public:
    kept_points(const line_input& in, int count) : in_(in), count_(count) {}

    // The first point kept after point i, which is p, or count when there is none.
    int after(int i, const Vec2& p) const {
        int j = i + 1;
        while (j < count_ && repeats(p, in_.point(j))) ++j;
        return j;
    }
    int after(int i) const { return after(i, in_.point(i)); }
    // How many points are kept, and the last of them.
    int size(int& last) const {
        int n = 0;
        last = 0;
        for (int i = 0; i < count_; i = after(i)) {
            last = i;
            ++n;
        }
        return n;
    }

private:
    const line_input& in_;
    int count_;
};

// The points a closed line goes round: a last point that repeats the first only closes the
// line by hand, and joining it to the first would make a segment without a direction; so
// do the points before it that repeat the first as well. Returns the count without them.
int closed_count(const line_input& in, int count) {
    if (count < 2) return count;
    const Vec2 first = in.point(0);
    for (;;) {
        int last = 0;
        kept_points(in, count).size(last);
        if (last == 0 || !repeats(first, in.point(last))) return count;
        count = last;
    }
}

// A closed line is the open line's cycle of pieces without its two ends: one piece per
// point, each from the midpoint before it to the midpoint after it, the closing segment
// cut at its midpoint like any other. The first piece starts halfway along the closing
// segment, so each piece is the one that an open line through the same points would draw
// at that point as an interior joint.
void draw_closed_loop(const line_input& in, const kept_points& kept, piece_context& line) {
    int last = 0;
    kept.size(last);
    const piece_point start = halfway(in, last, 0);  // the closing segment's, last to first
    piece_point m = start;
    int before = last, i = 0;
    while (i != last) {
        const int j = kept.after(i);
        const piece_point next = halfway(in, i, j);
        draw_piece(m, given(in, i), next, line, false, false, in.point(before), in.point(j));
        m = next;
        before = i;
        i = j;
    }
    draw_piece(m, given(in, last), start, line, false, false, in.point(before), in.point(0));
}

// The line of `count` finite points from in.first on, open or closed as the options say,
// drawn through the points it keeps.
// Kept out of draw_line: inlined there, its pieces' points took stack of their own beside
// draw_line's, some 200 bytes more under every piece's drawing.
[[gnu::noinline]] void draw_run(const line_input& in, int count, piece_context& line) {
    const bool closed = line.options().closed;
    if (count < 2) return;
    const kept_points kept(in, count);
    const int second = kept.after(0);
    if (second == count) return;
    const int third = kept.after(second);

    // A two-point line is drawn as the straight piece whose joint sits halfway along it:
    // the piece brings the caps and the thin-line fade, and a straight joint adds nothing
    // to the line's outline.
    if (third == count) {
        draw_piece(given(in, 0), halfway(in, 0, second), given(in, second), line, true, true);
        return;
    }
    // Three or more points close into a loop; two stay the two-point line above.
    if (closed) {
        draw_closed_loop(in, kept, line);
        return;
    }
    const int fourth = kept.after(third);
    if (fourth == count) {
        draw_piece(given(in, 0), given(in, second), given(in, third), line, true, true);
        return;
    }

    // The midpoint ending one piece starts the next. Each point is read once as a piece
    // point: `here` and `after` are the joint and the point after it, `ahead` the next one,
    // at k, the last piece's end once nothing is kept beyond it.
    piece_point here = given(in, second), after = given(in, third);
    piece_point m = halfway_between(in, here, after);
    draw_piece(given(in, 0), here, m, line, true, false, in.point(0), after.point);
    piece_point ahead = given(in, fourth);
    int k = fourth;
    for (;;) {
        const int beyond = kept.after(k, ahead.point);
        if (beyond == count) break;
        const Vec2 before = here.point;
        here = after;
        after = ahead;
        ahead = given(in, beyond);
        k = beyond;
        const piece_point next = halfway_between(in, here, after);
        draw_piece(m, here, next, line, false, false, before, after.point);
        m = next;
    }
    draw_piece(m, after, ahead, line, false, true, here.point, ahead.point);
}

// A point with a coordinate that is not a number, or infinite, has no place: it breaks the
// line, as a gap in plotted data does. Each run of two or more finite points around it is
// drawn as an open line of its own, with its caps; a finite point alone between two gaps
// is no line and draws nothing. A closed line broken by a gap is no loop any more, but its
// closing segment is still a segment: the run through its last point goes on through its
// first.
void draw_line(const line_input& in, int count, const polyline_opt* options) {
    // Fewer than two points make no line.
    if (count < 2) return;
    // One density for the whole line, however the global one changes meanwhile.
    const line_density density;
    polyline_opt opt = drawable_options(options);
    if (opt.geometry == LG_compact) {
        stroke_compact(compact_line{in.vec2, in.doubles, in.floats, in.colors, in.one_color, in.widths,
                                    in.float_widths, in.one_width},
                       count, opt);
        return;
    }
    if (opt.closed) count = closed_count(in, count);

    int gap = 0;
    while (gap < count && in.finite_point(gap)) ++gap;
    if (gap == count) {
        piece_context line(&opt);
        draw_run(in, count, line);
        return;
    }

    // The runs are open lines of the same options, at the same density: one context serves
    // them all.
    const bool closed = opt.closed;
    opt.closed = false;
    piece_context line(&opt);
    line_input run = in;
    int i = 0, end = count;
    if (closed && in.finite_point(0) && in.finite_point(count - 1)) {
        // The last run and the first, joined by the closing segment, drawn where the first
        // would have been; the runs between them follow as in an open line.
        int tail = count;
        while (in.finite_point(tail - 1)) --tail;
        run.first = tail;
        run.wrap_at = static_cast<std::size_t>(count);
        draw_run(run, count - tail + gap, line);
        run.wrap_at = SIZE_MAX;
        i = gap;
        end = tail;
    }
    while (i < end) {
        while (i < end && !in.finite_point(i)) ++i;
        const int start = i;
        while (i < end && in.finite_point(i)) ++i;
        if (i - start < 2) continue;
        run.first = start;
        draw_run(run, i - start, line);
    }
}

// The int count the driver works with, or -1 (reported) when the caller's is too large.
int checked_count(std::size_t count) {
    if (count <= static_cast<std::size_t>(INT_MAX)) return static_cast<int>(count);
    report_messagef("polyline: %zu points are more than the %d one call can take; nothing drawn",
                    count, INT_MAX);
    return -1;
}
int checked_count(int count) { return count; }

void set_points(line_input& in, const Vec2* points) { in.vec2 = points; }
void set_points(line_input& in, const float* xy) { in.floats = xy; }
void set_points(line_input& in, const double* xy) { in.doubles = xy; }
void set_widths(line_input& in, const double* widths) { in.widths = widths; }
void set_widths(line_input& in, const float* widths) { in.float_widths = widths; }

// A missing array gives nothing to read; the count is checked only once there is a line.
template <class P, class W, class N>
void draw_per_point(const P* points, const Color* colors, const W* widths, N count,
                    const polyline_opt* options) {
    if (!points || !colors || !widths) return;
    line_input in;
    set_points(in, points);
    in.colors = colors;
    set_widths(in, widths);
    draw_line(in, checked_count(count), options);
}

template <class P>
void draw_uniform(const P* points, std::size_t count, const Color& color, double width,
                  const polyline_opt* options) {
    if (!points) return;
    line_input in;
    set_points(in, points);
    in.one_color = drawable(color);
    in.one_width = drawable(width);
    in.mid_color = halfway_color(in.one_color, in.one_color);
    in.mid_width = halfway_width(in.one_width, in.one_width);
    draw_line(in, checked_count(count), options);
}

}  // namespace

void segment(const Vec2* points, const Color* colors, const double* widths, const polyline_opt* options,
             bool cap_first, bool cap_last) {
    if (!points || !colors || !widths) return;
    line_input in;
    in.vec2 = points;
    in.colors = colors;
    in.widths = widths;
    piece_context line(options);
    // Two points that repeat each other make no segment: it would have no direction.
    if (repeats(points[0], points[1])) return;
    draw_piece(given(in, 0), halfway(in, 0, 1), given(in, 1), line, cap_first, cap_last);
}

void polyline(const Vec2* points, const Color* colors, const double* widths, int count,
              const polyline_opt* options) {
    draw_per_point(points, colors, widths, count, options);
}

void polyline(const Vec2* points, const Color* colors, const double* widths, std::size_t count,
              const polyline_opt* options) {
    draw_per_point(points, colors, widths, count, options);
}

void polyline(const float* xy, const Color* colors, const double* widths, std::size_t count,
              const polyline_opt* options) {
    draw_per_point(xy, colors, widths, count, options);
}

void polyline(const double* xy, const Color* colors, const double* widths, std::size_t count,
              const polyline_opt* options) {
    draw_per_point(xy, colors, widths, count, options);
}

void polyline_float_widths(const Vec2* points, const Color* colors, const float* widths, int count,
                           const polyline_opt* options) {
    draw_per_point(points, colors, widths, count, options);
}

void polyline_float_widths(const Vec2* points, const Color* colors, const float* widths, std::size_t count,
                           const polyline_opt* options) {
    draw_per_point(points, colors, widths, count, options);
}

void polyline_float_widths(const float* xy, const Color* colors, const float* widths, std::size_t count,
                           const polyline_opt* options) {
    draw_per_point(xy, colors, widths, count, options);
}

void polyline_float_widths(const double* xy, const Color* colors, const float* widths, std::size_t count,
                           const polyline_opt* options) {
    draw_per_point(xy, colors, widths, count, options);
}

void polyline(const Vec2* points, std::size_t count, const Color& color, double width,
              const polyline_opt* options) {
    draw_uniform(points, count, color, width, options);
}

void polyline(const float* xy, std::size_t count, const Color& color, double width,
              const polyline_opt* options) {
    draw_uniform(xy, count, color, width, options);
}

void polyline(const double* xy, std::size_t count, const Color& color, double width,
              const polyline_opt* options) {
    draw_uniform(xy, count, color, width, options);
}

}  // namespace meshpanel
