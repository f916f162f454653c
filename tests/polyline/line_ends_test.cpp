// Closed lines, cap styles and the miter limit, through the vertex sink.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "polyline/anchor.h"
#include "polyline/detail/pieces.h"
#include "polyline/emission.h"
#include "polyline/polyline.h"
#include "polyline/thickness.h"
#include "tests/support/draw_checks.h"
#include "tests/support/recording_sink.h"

using namespace meshpanel;

namespace {

constexpr double pi = 3.14159265358979323846;

void append(std::vector<recorded_draw>& a, const std::vector<recorded_draw>& b) { a.insert(a.end(), b.begin(), b.end()); }

// A line given point by point, each with its own colour and width.
struct line {
    std::vector<Vec2> points;
    std::vector<Color> colors;
    std::vector<double> widths;

    void add(Vec2 p, Color c, double w) {
        points.push_back(p);
        colors.push_back(c);
        widths.push_back(w);
    }
    std::vector<recorded_draw> draw(const polyline_opt& opt) const {
        return draws_of([&] { polyline(points.data(), colors.data(), widths.data(), points.size(), &opt); });
    }
};

// A pentagon of uneven colours and widths, its corners of several sharpnesses.
line pentagon() {
    line l;
    l.add({20, 30}, {1, 0, 0, 1}, 3);
    l.add({150, 20}, {0, 1, 0, 0.9f}, 6);
    l.add({90, 60}, {0, 0, 1, 0.8f}, 2.5);
    l.add({160, 140}, {1, 1, 0, 0.7f}, 9);
    l.add({30, 120}, {0, 1, 1, 0.6f}, 4);
    return l;
}

// The piece the driver cuts at point i of a closed line: from the midpoint before it to the
// midpoint after it, the closing segment counted as one of them.
std::vector<recorded_draw> closed_piece(const line& l, size_t i, const polyline_opt& opt) {
    const size_t n = l.points.size();
    const size_t a = (i + n - 1) % n, b = (i + 1) % n;
    // Each midpoint from the earlier point of its segment to the later, the closing one
    // from the last point to the first, as an open line would cut them.
    const auto mid = [&](size_t p, size_t q, Vec2& m, Color& c, double& w) {
        m = Point::midpoint(l.points[p], l.points[q]).vec();
        c = Color_between(l.colors[p], l.colors[q], 0.5f);
        w = (l.widths[p] + l.widths[q]) * 0.5;
    };
    Vec2 pts[3];
    Color cols[3];
    double ws[3];
    mid(a, i, pts[0], cols[0], ws[0]);
    mid(i, b, pts[2], cols[2], ws[2]);
    pts[1] = l.points[i];
    cols[1] = l.colors[i];
    ws[1] = l.widths[i];
    return draws_of([&] { anchor(pts, cols, ws, &opt, false, false); });
}

// ---------------------------------------------------------------------------------------
// Closed lines

// A closed line is the cycle of the open line's interior pieces, one per point, starting
// halfway along the closing segment, with no cap anywhere, in every joint style, and
// whatever cap style is asked for.
TEST(ClosedLine, IsTheCycleOfInteriorPiecesStartingHalfwayAlongTheClosingSegment) {
    const line l = pentagon();
    for (signed char joint : {LJ_miter, LJ_bevel, LJ_round})
        for (signed char cap : {LC_fade, LC_round}) {
            SCOPED_TRACE("joint " + std::to_string(joint) + " cap " + std::to_string(cap));
            polyline_opt opt{joint, true, 2.0, false, false};
            opt.closed = true;
            opt.cap = cap;
            std::vector<recorded_draw> expected;
            for (size_t i = 0; i < l.points.size(); ++i) append(expected, closed_piece(l, i, opt));
            expect_same_draws(l.draw(opt), expected);
        }
}

// A last point equal to the first only closes the line by hand: it is dropped, with its
// colour and width. Three points are the smallest loop; two, or three with a closing
// repeat, are the two-point line with its caps.
TEST(ClosedLine, ClosingRepeatIsDroppedAndTwoPointsStayALine) {
    polyline_opt closed{};
    closed.closed = true;
    const polyline_opt open{};

    line repeated = pentagon();
    repeated.add(repeated.points[0], {0.5f, 0.5f, 0.5f, 0.3f}, 20);
    expect_same_draws(repeated.draw(closed), pentagon().draw(closed));

    line triangle;
    triangle.add({10, 10}, {1, 0, 0, 1}, 4);
    triangle.add({90, 20}, {0, 1, 0, 1}, 4);
    triangle.add({40, 80}, {0, 0, 1, 1}, 4);
    std::vector<recorded_draw> expected;
    for (size_t i = 0; i < 3; ++i) append(expected, closed_piece(triangle, i, closed));
    expect_same_draws(triangle.draw(closed), expected);

    line two;
    two.add({10, 10}, {1, 0, 0, 1}, 4);
    two.add({90, 20}, {0, 1, 0, 1}, 4);
    expect_same_draws(two.draw(closed), two.draw(open));
    EXPECT_FALSE(two.draw(closed).empty());
    line there_and_back = two;
    there_and_back.add(two.points[0], two.colors[0], 4);
    expect_same_draws(there_and_back.draw(closed), two.draw(open));

    line one;
    one.add({10, 10}, {1, 0, 0, 1}, 4);
    one.add({10, 10}, {1, 0, 0, 1}, 4);
    EXPECT_TRUE(one.draw(closed).empty());
}

// ---------------------------------------------------------------------------------------
// Caps

// Width 10: t = 4.5, r = 1.08.
constexpr double width = 10;

// How far beyond the end point, along the line, the drawn vertices reach at the start and at
// the end of a line from (30, 40) along 30 degrees, and how far to either side.
struct reach {
    double start, end, side;
};

const Point u(std::cos(pi / 6), std::sin(pi / 6));
const Vec2 A{30, 40}, B{30 + 100 * u.x, 40 + 100 * u.y};

std::vector<recorded_draw> capped_line(signed char cap) {
    const Vec2 pts[2] = {A, B};
    polyline_opt opt{};
    opt.cap = cap;
    return draws_of([&] { polyline(pts, 2, Color{0, 0, 0, 1}, width, &opt); });
}

reach reach_of(signed char cap) {
    reach r{-1e9, -1e9, 0};
    for (const recorded_draw& d : capped_line(cap))
        for (const recorded_vertex& v : d.vertices) {
        const Point from_a(v.x - A.x, v.y - A.y), from_b(v.x - B.x, v.y - B.y);
        r.start = std::max(r.start, -(from_a.x * u.x + from_a.y * u.y));
        r.end = std::max(r.end, from_b.x * u.x + from_b.y * u.y);
        r.side = std::max(r.side, std::fabs(-from_a.x * u.y + from_a.y * u.x));
        }
    return r;
}

// Each cap ends where it should and reaches no further out than the side rims: the fading
// cap and the butt at the end point (the butt's fade centred on it), the round and the
// square cap half a width beyond. Values beyond the four styles draw the fading cap.
TEST(Caps, EachStyleEndsWhereItShould) {
    double t = 0, r = 0;
    determine_t_r(width, t, r);
    struct row {
        signed char cap;
        double beyond;
    } rows[] = {{LC_fade, 0}, {LC_butt, r / 2}, {LC_round, t + r}, {LC_square, t + r}, {9, 0}};
    for (const row& rw : rows) {
        SCOPED_TRACE("cap " + std::to_string(rw.cap));
        const reach got = reach_of(rw.cap);
        EXPECT_NEAR(got.start, rw.beyond, 1e-4);
        EXPECT_NEAR(got.end, rw.beyond, 1e-4);
        EXPECT_NEAR(got.side, t + r, 1e-4);
    }
    expect_same_draws(capped_line(9), capped_line(LC_fade));
}

// A one-pixel line along an axis has a hard core and no fade: its butt cap ends hard at the
// end point, its square cap half its core further out.
TEST(Caps, HardEndsWithoutAFade) {
    for (signed char cap : {LC_butt, LC_square}) {
        const Vec2 pts[2] = {{10, 20}, {50, 20}};
        polyline_opt opt{};
        opt.cap = cap;
        recorder rec;
        polyline(pts, 2, Color{0, 0, 0, 1}, 1.0, &opt);
        double lo = 1e9, hi = -1e9;
        for (const recorded_vertex& v : rec.sink.all_vertices()) {
            lo = std::min(lo, double(v.x));
            hi = std::max(hi, double(v.x));
        }
        const double beyond = cap == LC_butt ? 0 : 0.5;
        EXPECT_EQ(lo, 10 - beyond);
        EXPECT_EQ(hi, 50 + beyond);
    }
}

// ---------------------------------------------------------------------------------------
// Miter limit

// The joint at (100, 0) between the segment arriving along +x and one leaving at an angle
// of `degrees` to it (the angle inside the joint).
signed char joint_at(double degrees, double miter_limit) {
    const double a = degrees * pi / 180;
    const Vec2 pts[3] = {{0, 0}, {100, 0}, {100 - 100 * std::cos(a), 100 * std::sin(a)}};
    const Color cols[3] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    const double ws[3] = {4, 4, 4};
    polyline_opt opt{};
    opt.miter_limit = miter_limit;
    _st_polyline rec[3];
    Color pc[3];
    Point cs, ce;
    EXPECT_TRUE(anchor_records(pts, cols, ws, &opt, false, false, rec, pc, cs, ce));
    return rec[1].joint;
}

// The default is the limit at which miters have always become bevels: its switching cosine
// is the old one to the last bit, about 11.65 degrees.
TEST(MiterLimit, DefaultIsTheOldSwitch) {
    const double L = ostrel_default_miter_limit;
    EXPECT_EQ(1.0 - 2.0 / (L * L), 0.979386);
    const double switch_degrees = std::acos(0.979386) * 180 / pi;
    EXPECT_EQ(joint_at(switch_degrees - 0.01, L), LJ_bevel);
    EXPECT_EQ(joint_at(switch_degrees + 0.01, L), LJ_miter);
}

// A set limit switches where the miter length over the width, 1 / sin(angle / 2), reaches
// it; at 1 or below (or NaN) every miter is a bevel, and a huge limit keeps the sharpest.
TEST(MiterLimit, SetLimitSwitchesAtItsAngle) {
    for (double L : {1.5, 2.0, 4.0, 10.0, 50.0}) {
        SCOPED_TRACE("limit " + std::to_string(L));
        const double switch_degrees = 2 * std::asin(1 / L) * 180 / pi;
        EXPECT_EQ(joint_at(switch_degrees - 0.05, L), LJ_bevel);
        EXPECT_EQ(joint_at(switch_degrees + 0.05, L), LJ_miter);
    }
    for (double L : {1.0, 0.5, 0.0, -3.0, std::nan("")}) EXPECT_EQ(joint_at(150, L), LJ_bevel) << L;
    EXPECT_EQ(joint_at(2, 1e6), LJ_miter);
    // Other joint styles never switch.
    const Vec2 pts[3] = {{0, 0}, {100, 0}, {0, 5}};
    polyline_opt round{};
    round.joint_style = LJ_round;
    round.miter_limit = 1;
    polyline_opt round_default{};
    round_default.joint_style = LJ_round;
    expect_same_draws(draws_of([&] { polyline(pts, 3, Color{0, 0, 0, 1}, 4.0, &round); }),
                      draws_of([&] { polyline(pts, 3, Color{0, 0, 0, 1}, 4.0, &round_default); }));
}

}  // namespace
