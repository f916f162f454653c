/*
 * Checks how polyline() cuts a line into three-point pieces, what it refuses, and that straight
 * lines keep a solid core. The cutting tests work out the expected pieces themselves, pass them
 * straight to anchor, and compare the recorded draws with those of the whole call. They therefore
 * pin down the points, colours, widths and cap flags handed on, not the triangles anchor makes of
 * them. The straight-line test looks at the triangles instead, sampling points across the line and
 * asking whether a solid one covers them.
 */
#include "polyline/polyline.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "polyline/anchor.h"
#include "polyline/detail/pieces.h"
#include "polyline/thickness.h"
#include "tests/support/draw_checks.h"
#include "tests/support/recording_sink.h"
#include "tests/support/stdout_capture.h"

using namespace meshpanel;

namespace {

// The first list is taken by value, so the caller's copy stays as it was. The second list's draws
// follow it, which keeps the expected draws in the order the pieces are drawn.
std::vector<recorded_draw> concat(std::vector<recorded_draw> a, const std::vector<recorded_draw>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One piece as the driver should hand it to anchor.
struct piece {
    // The middle entry is a vertex of the polyline, or the midpoint of a two-point line. The outer
    // two are either ends of the line or cuts shared with the neighbouring piece.
    Vec2 points[3];
    Color colors[3];
    double widths[3];
};

// The expected side of the comparisons: the piece goes to anchor directly, without the driver.
// Pass the same opt as the call under test, null included, so that both sides draw with the same
// settings.
std::vector<recorded_draw> anchor_draws(const piece& p, polyline_opt* opt, bool cap_first, bool cap_last) {
    return draws_of([&] { anchor(p.points, p.colors, p.widths, opt, cap_first, cap_last); });
}

// No two of these share a colour or an alpha, so a colour taken from the wrong point changes the
// recorded vertices.
const Color c0{1.0f, 0.0f, 0.0f, 1.0f};
const Color c1{0.0f, 1.0f, 0.0f, 0.9f};
const Color c2{0.0f, 0.0f, 1.0f, 0.8f};
const Color c3{1.0f, 1.0f, 0.0f, 0.7f};
const Color c4{0.0f, 1.0f, 1.0f, 0.6f};

// The cuts are computed with the library's own midpoint and colour blend, so these tests check
// where a cut falls and what it carries, not the blending itself.
Vec2 mid(const Vec2& a, const Vec2& b) { return Point::midpoint(a, b).vec(); }
Color half(const Color& a, const Color& b) { return Color_between(a, b, 0.5f); }

// ---------------------------------------------------------------------------------------
// Pieces

TEST(Polyline, ThreePointsAreOnePieceWithBothCaps) {
    const Vec2 pts[3] = {{10, 10}, {60, 20}, {80, 70}};
    const Color cols[3] = {c0, c1, c2};
    const double ws[3] = {3, 5, 2};
    polyline_opt opt{LJ_round, false, 0, false, false};
    // With a single interior point nothing is cut: the inputs reach anchor unchanged.
    const piece p{{pts[0], pts[1], pts[2]}, {c0, c1, c2}, {3, 5, 2}};
    expect_same_draws(draws_of([&] { polyline(pts, cols, ws, 3, &opt); }),
                      anchor_draws(p, &opt, true, true));
}

// Four points: two pieces meeting halfway along the middle segment, which gets the mean
// width (2 and 4 give 3) and the halfway colour; a cap only at the polyline's two ends.
TEST(Polyline, FourPointsAreTwoPiecesCutAtTheMidpoint) {
    const Vec2 pts[4] = {{10, 10}, {60, 20}, {80, 70}, {140, 60}};
    const Color cols[4] = {c0, c1, c2, c3};
    const double ws[4] = {6, 2, 4, 8};
    for (signed char style : {LJ_miter, LJ_bevel, LJ_round}) {
        polyline_opt opt{style, true, 2.0, false, false};
        const Vec2 m12 = mid(pts[1], pts[2]);
        const piece first{{pts[0], pts[1], m12}, {c0, c1, half(c1, c2)}, {6, 2, 3}};
        const piece last{{m12, pts[2], pts[3]}, {half(c1, c2), c2, c3}, {3, 4, 8}};
        // Both pieces end at m12 with the same colour and width, and neither has a cap there; a
        // cap would fade the line out in its middle.
        expect_same_draws(draws_of([&] { polyline(pts, cols, ws, 4, &opt); }),
                          concat(anchor_draws(first, &opt, true, false), anchor_draws(last, &opt, false, true)));
    }
}

TEST(Polyline, FivePointsAreThreePieces) {
    const Vec2 pts[5] = {{10, 10}, {60, 20}, {80, 70}, {140, 60}, {150, 10}};
    const Color cols[5] = {c0, c1, c2, c3, c4};
    const double ws[5] = {1.5, 2, 4, 0.5, 12};
    const Vec2 m12 = mid(pts[1], pts[2]), m23 = mid(pts[2], pts[3]);
    const piece first{{pts[0], pts[1], m12}, {c0, c1, half(c1, c2)}, {1.5, 2, 3}};
    // Both ends of this piece are cuts, so it has no caps. Its end widths are (2 + 4) / 2 = 3 and
    // (4 + 0.5) / 2 = 2.25, and the last piece starts from that same 2.25.
    const piece middle{{m12, pts[2], m23}, {half(c1, c2), c2, half(c2, c3)}, {3, 4, 2.25}};
    const piece last{{m23, pts[3], pts[4]}, {half(c2, c3), c3, c4}, {2.25, 0.5, 12}};
    const std::vector<recorded_draw> expected = concat(
        concat(anchor_draws(first, nullptr, true, false), anchor_draws(middle, nullptr, false, false)),
        anchor_draws(last, nullptr, false, true));
    expect_same_draws(draws_of([&] { polyline(pts, cols, ws, 5, nullptr); }), expected);
}

// Longer polylines keep cutting at every inner midpoint: one piece per interior point.
TEST(Polyline, EveryInteriorPointIsOnePiece) {
    std::vector<Vec2> pts;
    std::vector<Color> cols;
    std::vector<double> ws;
    for (int i = 0; i < 9; ++i) {
        pts.push_back({10.0 + 20 * i, (i % 2) ? 40.0 : 10.0 + i});
        cols.push_back(i % 2 ? c1 : c3);
        ws.push_back(2.0 + i);
    }
    std::vector<recorded_draw> expected;
    // The first cut lies on the second segment; the first segment stays whole because its start is
    // the line's own end. Here the width is (3 + 4) / 2 = 3.5.
    Vec2 m = mid(pts[1], pts[2]);
    Color cm = half(cols[1], cols[2]);
    double wm = (ws[1] + ws[2]) * 0.5;
    expected = anchor_draws({{pts[0], pts[1], m}, {cols[0], cols[1], cm}, {ws[0], ws[1], wm}}, nullptr, true, false);
    // Points 2 to 6 give five uncapped pieces. With the first and the last piece that makes seven,
    // one for each interior point of the nine.
    for (int i = 2; i < 7; ++i) {
        const Vec2 m2 = mid(pts[i], pts[i + 1]);
        const Color cm2 = half(cols[i], cols[i + 1]);
        const double wm2 = (ws[i] + ws[i + 1]) * 0.5;
        expected = concat(expected, anchor_draws({{m, pts[i], m2}, {cm, cols[i], cm2}, {wm, ws[i], wm2}},
                                                 nullptr, false, false));
        // The end of this piece becomes the start of the next, so neighbours share exactly the
        // same cut.
        m = m2;
        cm = cm2;
        wm = wm2;
    }
    expected = concat(expected, anchor_draws({{m, pts[7], pts[8]}, {cm, cols[7], cols[8]}, {wm, ws[7], ws[8]}},
                                             nullptr, false, true));
    expect_same_draws(draws_of([&] { polyline(pts.data(), cols.data(), ws.data(), 9, nullptr); }), expected);
}

// ---------------------------------------------------------------------------------------
// Two points

// A two-point line is drawn as the straight piece from its first point over its midpoint
// to its last, with caps at both ends.
TEST(Polyline, TwoPointsAreDrawnAsAStraightPiece) {
    const Vec2 pts[2] = {{10, 20}, {90, 50}};
    const Color cols[2] = {c0, c2};
    // The widths 2 and 6 give 4 at the midpoint, so an end width used there by mistake would show.
    // The last row passes a bare 7 as the style and must still draw what anchor draws for it.
    struct row { double w0, w1; signed char style; } rows[] = {
        {3, 3, LJ_miter}, {2, 6, LJ_round}, {0.5, 0.5, LJ_bevel}, {1, 1, 7}};
    for (const row& r : rows) {
        const double ws[2] = {r.w0, r.w1};
        polyline_opt opt{r.style, true, 1.5, false, false};
        const piece p{{pts[0], mid(pts[0], pts[1]), pts[1]}, {c0, half(c0, c2), c2}, {r.w0, (r.w0 + r.w1) * 0.5, r.w1}};
        const std::vector<recorded_draw> draws = draws_of([&] { polyline(pts, cols, ws, 2, &opt); });
        // Two empty recordings would compare as equal, so the line must be seen to draw something
        // first.
        EXPECT_FALSE(draws.empty());
        expect_same_draws(draws, anchor_draws(p, &opt, true, true));
    }
    // segment passes its own cap flags on.
    const double ws[2] = {4, 4};
    const piece p{{pts[0], mid(pts[0], pts[1]), pts[1]}, {c0, half(c0, c2), c2}, {4, 4, 4}};
    // polyline asks for both caps on a two-point line, so only a direct call can show that the
    // flags are passed on separately.
    expect_same_draws(draws_of([&] { segment(pts, cols, ws, nullptr, false, true); }),
                      anchor_draws(p, nullptr, false, true));
    EXPECT_TRUE(draws_of([&] { segment(nullptr, cols, ws, nullptr, true, true); }).empty());
    EXPECT_TRUE(draws_of([&] { segment(pts, nullptr, ws, nullptr, true, true); }).empty());
    EXPECT_TRUE(draws_of([&] { segment(pts, cols, nullptr, nullptr, true, true); }).empty());
}

// ---------------------------------------------------------------------------------------
// Refusals

// Fewer than two points, or a missing array, draw nothing and read nothing: the arrays
// given here end where they start, so any read is out of bounds (caught under ASan).
TEST(Polyline, RefusesWithoutReading) {
    std::vector<Vec2> pts(1, Vec2{1, 1});
    std::vector<Color> cols(1, c0);
    std::vector<double> ws(1, 2.0);
    // Pointers one past the end are valid to hold but not to read, and they are not null, so a
    // null check alone does not stop a read through them.
    const Vec2* no_pts = pts.data() + 1;
    const Color* no_cols = cols.data() + 1;
    const double* no_ws = ws.data() + 1;

    recorder rec;
    // INT_MIN is here because arithmetic such as count - 1 would overflow on it; the count has to
    // be compared before it is used.
    for (int count : {0, 1, -1, -7, INT_MIN}) {
        polyline(no_pts, no_cols, no_ws, count, nullptr);
        polyline(nullptr, nullptr, nullptr, count, nullptr);
    }
    // These counts are acceptable, so the missing array alone must cause the refusal. The other
    // arrays are unreadable too, which means all three have to be checked before the first read.
    for (int count : {2, 3, 4, 5, 40}) {
        polyline(nullptr, no_cols, no_ws, count, nullptr);
        polyline(no_pts, nullptr, no_ws, count, nullptr);
        polyline(no_pts, no_cols, nullptr, count, nullptr);
        polyline(nullptr, nullptr, nullptr, count, nullptr);
    }
    EXPECT_TRUE(rec.sink.draws.empty());
}

// ---------------------------------------------------------------------------------------
// Straight lines off the axes

bool inside(const Point& p, const recorded_vertex& a, const recorded_vertex& b, const recorded_vertex& c) {
    // The tolerance applies to signed areas, not distances. A point is outside only if the areas
    // have both signs, so either winding works and a point on an edge counts as inside.
    const double eps = 1e-4;
    const Point A(a.x, a.y), B(b.x, b.y), C(c.x, c.y);
    const double d1 = Point::signed_area(A, B, p), d2 = Point::signed_area(B, C, p), d3 = Point::signed_area(C, A, p);
    const bool has_neg = d1 < -eps || d2 < -eps || d3 < -eps;
    const bool has_pos = d1 > eps || d2 > eps || d3 > eps;
    return !(has_neg && has_pos);
}

// Whether p lies in a triangle whose corners are all opaque: the line's solid core.
bool in_core(const Point& p, const std::vector<recorded_draw>& draws) {
    for (const recorded_draw& d : draws) {
        if (d.mode != GL_TRIANGLES) continue;
        for (size_t i = 0; i + 2 < d.vertices.size(); i += 3) {
            const recorded_vertex& a = d.vertices[i];
            const recorded_vertex& b = d.vertices[i + 1];
            const recorded_vertex& c = d.vertices[i + 2];
            // A corner with alpha 0 marks a triangle of the fade, which must not count as core.
            if (a.color.a == 0 || b.color.a == 0 || c.color.a == 0) continue;
            // If all three corners coincide, every area in inside() is zero and the triangle would
            // seem to contain any point.
            if (Point::signed_area(Point(a.x, a.y), Point(b.x, b.y), Point(c.x, c.y)) == 0) continue;
            if (inside(p, a, b, c)) return true;
        }
    }
    return false;
}

// The core spans the full thickness from one cap to the other, and no opaque vertex lies
// off it.
void expect_full_core(const std::vector<recorded_draw>& draws, const Point& from, const Point& to, double t) {
    // normalize must run before the normal is built: it returns the length and leaves dir as the
    // unit vector that the offsets below rely on.
    Point dir = to - from;
    const double length = dir.normalize();
    const Point normal(-dir.y, dir.x);
    int missing = 0;
    // Samples run from 1% to 99% of the length, at five offsets up to 0.9 t on either side. A core
    // that narrows to a wedge misses the outer ones.
    for (int i = 1; i < 100; ++i) {
        const Point on_line = from + dir * (length * i / 100.0);
        for (double side : {-0.9, -0.5, 0.0, 0.5, 0.9})
            if (!in_core(on_line + normal * (side * t), draws)) ++missing;
    }
    EXPECT_EQ(missing, 0);
    for (const recorded_draw& d : draws)
        for (const recorded_vertex& v : d.vertices) {
            // Vertices with alpha 0 form the outer edge of the fade and may lie beyond t.
            if (v.color.a == 0) continue;
            // The dot product with the unit normal gives the distance from the line; the position
            // along it is not checked here.
            const double off = std::fabs((Point(v.x, v.y) - from).x * normal.x + (Point(v.x, v.y) - from).y * normal.y);
            EXPECT_LE(off, t + 1e-4);
        }
}

double core_t(double w) {
    double t = 1.0, r = 0.0;
    determine_t_r(w, t, r);
    return t;
}

// Exactly straight lines at angles off the axes: every outward test sees vectors that are
// perpendicular to their reference up to rounding. The core still spans the full width
// along the whole length, and no parallel-edges message is printed.
TEST(Polyline, StraightLinesOffTheAxesKeepTheirFullCore) {
    const Color cols[3] = {c0, c0, c0};
    for (double degrees : {30.0, 45.0, 135.0, 200.0, 333.0})
        for (const Point& origin : {Point(10, 10), Point(13.5, 7.25), Point(200, 200)})
            for (double length : {50.0, 70.0})
                for (double w : {2.0, 10.0}) {
                    const double a = degrees * 3.141592653589793 / 180;
                    const Point d(std::cos(a), std::sin(a));
                    // The middle point lies exactly halfway, up to rounding, so the three-point
                    // line and the two-point one below should cover the same core.
                    const Vec2 pts[3] = {origin.vec(), (origin + d * length).vec(),
                                         (origin + d * (2 * length)).vec()};
                    const Vec2 ends[2] = {pts[0], pts[2]};
                    const double ws[3] = {w, w, w};
                    SCOPED_TRACE(testing::Message() << degrees << " degrees from (" << origin.x << ", "
                                                    << origin.y << "), length " << 2 * length << ", width " << w);
                    std::vector<recorded_draw> three, two;
                    const std::string out = captured_stdout_of([&] {
                        three = draws_of([&] { polyline(pts, cols, ws, 3, nullptr); });
                        two = draws_of([&] { polyline(ends, cols, ws, 2, nullptr); });
                    });
                    EXPECT_EQ(out, "");
                    // The caps pull the core in by one pixel at each end.
                    const Point from = Point(pts[0]) + d, to = Point(pts[2]) - d;
                    expect_full_core(three, from, to, core_t(w));
                    expect_full_core(two, from, to, core_t(w));
                }
}

}  // namespace
