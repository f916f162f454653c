#include "polyline/anchor.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "polyline/detail/pieces.h"
#include "polyline/emission.h"
#include "polyline/thickness.h"
#include "tests/support/draw_checks.h"
#include "tests/support/recording_sink.h"
#include "tests/support/stdout_capture.h"

using namespace meshpanel;

namespace {

const Color red{1.0f, 0.0f, 0.0f, 1.0f};
const Color green{0.0f, 1.0f, 0.0f, 0.8f};
const Color blue{0.0f, 0.0f, 1.0f, 0.6f};

double dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; }

double core_t(double w) {
    double t = 1.0, r = 0.0;
    determine_t_r(w, t, r);
    return t;
}

double fade_r(double w) {
    double t = 1.0, r = 0.0;
    determine_t_r(w, t, r);
    return r;
}

// One piece: its input, and what anchor made of it.
struct piece {
    Vec2 points[3];
    double widths[3];
    Color colors[3] = {red, green, blue};
    polyline_opt opt{};
    bool cap_first = false, cap_last = false;

    _st_polyline rec[3];
    Color piece_colors[3];
    Point cap_start, cap_end;

    piece(Vec2 a, Vec2 b, Vec2 c, double w0, double w1, double w2)
        : points{a, b, c}, widths{w0, w1, w2} {}
    piece(Vec2 a, Vec2 b, Vec2 c, double w) : piece(a, b, c, w, w, w) {}

    Point P(int i) const { return Point(points[i]); }

    piece& style(signed char s) { opt.joint_style = s; return *this; }
    piece& caps(bool first, bool last) { cap_first = first; cap_last = last; return *this; }

    // The records, exactly as anchor hands them to the emission.
    void prepare() {
        ASSERT_TRUE(anchor_records(points, colors, widths, &opt, cap_first, cap_last, rec,
                                   piece_colors, cap_start, cap_end));
    }

    std::vector<recorded_draw> draw() {
        recorder rec_sink;
        anchor(points, colors, widths, &opt, cap_first, cap_last);
        return rec_sink.sink.draws;
    }
};

int count_mode(const std::vector<recorded_draw>& draws, int mode) {
    int n = 0;
    for (const recorded_draw& d : draws) n += d.mode == mode;
    return n;
}

double distance_to_segment(const Point& p, const Point& a, const Point& b) {
    const Point d = b - a;
    const double L = dot(d, d);
    double s = L > 0 ? dot(p - a, d) / L : 0;
    s = s < 0 ? 0 : (s > 1 ? 1 : s);
    return std::sqrt(Point::distance_squared(p, a + d * s));
}

// Every vertex drawn lies within `reach` of the piece's two segments.
void expect_within_band(const std::vector<recorded_draw>& draws, const Point& P0, const Point& P1,
                        const Point& P2, double reach) {
    ASSERT_FALSE(draws.empty());
    for (const recorded_draw& d : draws)
        for (const recorded_vertex& v : d.vertices) {
            const Point q(v.x, v.y);
            const double dist = std::min(distance_to_segment(q, P0, P1), distance_to_segment(q, P1, P2));
            EXPECT_LE(dist, reach + 1e-4) << v.x << ", " << v.y;
        }
}

// Distance of p from the line through a and b, positive on the side n points to.
double side_distance(const Point& p, const Point& a, const Point& b, const Point& n) {
    Point dir = b - a;
    dir.normalize();
    Point normal(-dir.y, dir.x);
    if (dot(normal, n) < 0) normal.opposite();
    return dot(p - a, normal);
}

// ---------------------------------------------------------------------------------------
// same_side_of_line

TEST(SameSideOfLine, FlipsOnlyAcrossTheLine) {
    const Point a(1, 1), b(11, 1);  // the line y = 1; from a, +y is the positive side
    struct row { Point V, ref, expected; } rows[] = {
        {Point(0, 2), Point(3, 5), Point(0, 2)},      // both below the line on screen
        {Point(0, 2), Point(3, -5), Point(0, -2)},    // opposite: negated
        {Point(2, -3), Point(0, 1), Point(-2, 3)},
        {Point(4, 0), Point(0, -1), Point(-4, 0)},    // on the line counts as non-negative
        {Point(4, 0), Point(0, 1), Point(4, 0)},
        {Point(0, -2), Point(4, 0), Point(0, 2)},     // so does a reference on the line
    };
    for (const row& r : rows) {
        Point V = r.V;
        same_side_of_line(V, r.ref, a, b);
        EXPECT_EQ(V.x, r.expected.x);
        EXPECT_EQ(V.y, r.expected.y);
    }
}

// ---------------------------------------------------------------------------------------
// Orientation

// Every vector of the records points to the outer side of the turn, for turns either way,
// gentle or sharp, and with or without a fade: a one-pixel line along the axes, a negative
// width and a fade scaled to nothing have r = 0, and their thickness vectors still stand
// perpendicular to their segments on the outer side.
TEST(Anchor, OrientsEveryVectorToTheOuterSide) {
    const Vec2 ends[] = {{10, 10}, {10, -10}, {20, 5}, {20, -5}, {2, 3}, {2, -3}};
    struct kind { double w; bool fade_scaled; double fade_scale; } kinds[] = {
        {6, false, 0}, {1, false, 0}, {-1, false, 0}, {6, true, 0}, {0.5, true, 3}};
    for (const kind& k : kinds)
        for (const Vec2& end : ends) {
            piece p({0, 0}, {10, 0}, end, k.w);
            p.opt.fade_scaled = k.fade_scaled;
            p.opt.fade_scale = k.fade_scale;
            p.prepare();
            const Point to_next = p.P(2) - p.P(1), to_prev = p.P(0) - p.P(1);
            SCOPED_TRACE(testing::Message() << "width " << k.w << ", fade scale " << k.fade_scale
                                            << ", end (" << end.x << ", " << end.y << ")");
            // Arriving segment: away from the last point; leaving segment: away from the
            // first. A zero fade vector has no side.
            const auto outward = [](const Point& V, const Point& away_from) {
                return V.is_zero() || dot(V, away_from) < 0;
            };
            EXPECT_TRUE(outward(p.rec[0].T, to_next));
            EXPECT_TRUE(outward(p.rec[0].R, to_next));
            EXPECT_TRUE(outward(p.rec[1].T_in, to_next));
            EXPECT_TRUE(outward(p.rec[1].R_in, to_next));
            EXPECT_TRUE(outward(p.rec[1].T, to_prev));
            EXPECT_TRUE(outward(p.rec[1].R, to_prev));
            EXPECT_TRUE(outward(p.rec[2].T, to_prev));
            EXPECT_TRUE(outward(p.rec[2].R, to_prev));
            EXPECT_LT(dot(p.rec[1].joint_T, to_prev + to_next), 0);
            EXPECT_EQ(dot(p.rec[0].T, to_prev), 0.0);
            EXPECT_EQ(dot(p.rec[1].T_in, to_prev), 0.0);
            EXPECT_NEAR(dot(p.rec[1].T, to_next), 0.0, 1e-12);
            EXPECT_NEAR(dot(p.rec[2].T, to_next), 0.0, 1e-12);
            EXPECT_EQ(p.rec[0].joint, LJ_end);
            EXPECT_EQ(p.rec[2].joint, LJ_end);
            EXPECT_EQ(p.rec[1].joint, LJ_miter);

            // The first core triangle starts on the outer edge and reaches the inner corner.
            const std::vector<recorded_draw> draws = p.draw();
            ASSERT_FALSE(draws.empty());
            const std::vector<recorded_vertex>& v = draws.back().vertices;
            ASSERT_GE(v.size(), 3u);
            const double t = p.rec[0].T.length();
            const Point outer = -to_next;
            EXPECT_NEAR(side_distance(Point(v[0].x, v[0].y), p.P(0), p.P(1), outer), t, 1e-5);
            EXPECT_NEAR(side_distance(Point(v[1].x, v[1].y), p.P(0), p.P(1), outer), p.rec[1].T_in.length(), 1e-5);
            EXPECT_LT(side_distance(Point(v[2].x, v[2].y), p.P(0), p.P(1), outer), 0);
        }
    piece p({0, 0}, {10, 0}, {10, 10}, 6);
    p.prepare();
    EXPECT_NEAR(p.rec[0].T.length(), core_t(6), 1e-12);
    EXPECT_NEAR(p.rec[1].R.length(), fade_r(6), 1e-12);
}

// The outer core edges meet at the miter tip; the joint's fade vector is its scaled copy.
TEST(Anchor, JointVectorsReachTheOuterCorner) {
    piece p({0, 0}, {10, 0}, {10, 10}, 6);
    p.prepare();
    const double t = core_t(6), r = fade_r(6);
    EXPECT_NEAR(p.rec[1].joint_T.x, t, 1e-12);
    EXPECT_NEAR(p.rec[1].joint_T.y, -t, 1e-12);
    EXPECT_NEAR(p.rec[1].joint_R.x, r, 1e-12);
    EXPECT_NEAR(p.rec[1].joint_R.y, -r, 1e-12);
}

// ---------------------------------------------------------------------------------------
// Joint style and the angle

TEST(Anchor, SharpMiterBecomesBevelOtherStylesStay) {
    struct row { signed char asked, expected; } rows[] = {
        {LJ_miter, LJ_bevel}, {LJ_bevel, LJ_bevel}, {LJ_round, LJ_round}, {7, 7}};
    for (const row& r : rows) {
        piece p({0, 0}, {10, 0}, {0, 1}, 3);
        p.style(r.asked).prepare();
        EXPECT_EQ(p.rec[1].joint, r.expected) << int(r.asked);
    }
    piece miter({0, 0}, {10, 0}, {0, 1}, 3), bevel({0, 0}, {10, 0}, {0, 1}, 3);
    expect_same_draws(miter.style(LJ_miter).draw(), bevel.style(LJ_bevel).draw());

    // Just gentler than the limit the miter stays.
    piece wide({0, 0}, {10, 0}, {0, 2.5}, 3);
    wide.style(LJ_miter).prepare();
    EXPECT_EQ(wide.rec[1].joint, LJ_miter);

    // Either side of the limit: cos_theta 0.98058 turns to a bevel, 0.97865 stays a miter.
    struct near_limit { double y; signed char expected; } limits[] = {{2.0, LJ_bevel}, {2.1, LJ_miter}};
    for (const near_limit& l : limits) {
        piece p({0, 0}, {10, 0}, {0, l.y}, 3);
        p.style(LJ_miter).prepare();
        EXPECT_EQ(p.rec[1].joint, l.expected) << l.y;
    }
}

// Turns of 90 degrees and sharper keep the unit directions that push the outer fade
// corners along the segments; gentler ones clear them.
TEST(Anchor, UnitDirectionsKeptOnlyAtRightAngleOrSharper) {
    piece right({0, 0}, {10, 0}, {10, 10}, 4);
    right.prepare();
    EXPECT_EQ(right.rec[0].C.x, 1.0);
    EXPECT_EQ(right.rec[1].C.y, 1.0);
    EXPECT_EQ(right.rec[2].C.y, 1.0);

    piece gentle({0, 0}, {10, 0}, {20, 1}, 4);
    gentle.prepare();
    EXPECT_TRUE(gentle.rec[0].C.is_zero());
    EXPECT_TRUE(gentle.rec[1].C.is_zero());
    EXPECT_FALSE(gentle.rec[2].C.is_zero());
}

// A straight piece has no joint to fill: whatever was asked, the joint is a miter whose
// tip is the leaving segment's own corner, and nothing is printed.
TEST(Anchor, StraightPieceIsAMiterOnItsOwnEdges) {
    for (signed char s : {LJ_miter, LJ_bevel, LJ_round, static_cast<signed char>(7)}) {
        piece p({0, 0}, {10, 0}, {20, 0}, 4);
        p.style(s).prepare();
        EXPECT_EQ(p.rec[1].joint, LJ_miter) << int(s);
        EXPECT_EQ(p.rec[1].joint_T.x, p.rec[1].T.x);
        EXPECT_EQ(p.rec[1].joint_T.y, p.rec[1].T.y);
        EXPECT_EQ(p.rec[1].joint_R.x, p.rec[1].R.x);
        EXPECT_EQ(p.rec[1].joint_R.y, p.rec[1].R.y);
        EXPECT_EQ(p.rec[1].T_in.y, p.rec[0].T.y);
        EXPECT_EQ(p.rec[2].T.y, p.rec[0].T.y);
    }
    // A turn of half a degree still counts as straight; one of a degree does not.
    for (const double degrees : {0.5, 1.0}) {
        const double a = degrees * 3.141592653589793 / 180;
        piece p({0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}, 4);
        p.style(LJ_round).prepare();
        EXPECT_EQ(p.rec[1].joint, degrees < 0.81 ? LJ_miter : LJ_round) << degrees;
    }

    piece miter({0, 0}, {10, 0}, {20, 0}, 4), round({0, 0}, {10, 0}, {20, 0}, 4);
    std::vector<recorded_draw> round_draws;
    const std::string out = captured_stdout_of([&] { round_draws = round.style(LJ_round).draw(); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(count_mode(round_draws, GL_TRIANGLE_STRIP), 0);
    expect_same_draws(miter.draw(), round_draws);
}

// A full reversal has parallel outer edges: one message, the leaving segment's vectors as
// the joint's, and the piece is drawn all the same.
// A reversal is drawn as its two arms, so it has no joint to find and nothing to report; its
// records, taken on their own, still meet the parallel edges.
TEST(Anchor, FullReversalIsDrawnWithoutAMessage) {
    piece p({0, 0}, {10, 0}, {0, 0}, 4);
    std::vector<recorded_draw> draws;
    const std::string out = captured_stdout_of([&] { draws = p.draw(); });
    EXPECT_EQ(out, "");
    EXPECT_FALSE(draws.empty());

    captured_stdout_of([&] { p.prepare(); });
    EXPECT_EQ(p.rec[1].joint_T.y, p.rec[1].T.y);
    EXPECT_EQ(p.rec[1].joint_R.y, p.rec[1].R.y);
}

// Two equal points: no direction, so the cosine is a negative zero.
TEST(Anchor, ZeroLengthSegmentPrintsNegativeZeroCosine) {
    piece p({0, 0}, {10, 0}, {10, 0}, 4);
    const std::string out = captured_stdout_of([&] { p.draw(); });
    char expected[96];
    std::snprintf(expected, sizeof expected,
                  "intersection failed: cos(angle)=-0.0000, angle=%.4f(degree)\n",
                  std::acos(-0.0) * 180 / 3.14159);
    EXPECT_EQ(out, expected);
}

// ---------------------------------------------------------------------------------------
// Widths and colours

TEST(Anchor, ThinPointsFadeByTheirWidth) {
    struct row { double w0; float alpha0; } rows[] = {
        {0.25, 0.25f}, {0.0, 0.0f}, {0.75, 0.75f}, {1.0, 1.0f}, {-1.0, 1.0f}, {NAN, 1.0f}};
    for (const row& r : rows) {
        piece p({0, 0}, {10, 0}, {20, 5}, r.w0, 2, 2);
        p.prepare();
        EXPECT_EQ(p.piece_colors[0].a, r.alpha0) << r.w0;
        EXPECT_EQ(p.piece_colors[0].r, 1.0f);
        EXPECT_EQ(p.piece_colors[1].a, green.a);
        EXPECT_EQ(p.piece_colors[2].a, blue.a);
    }
    // The product is taken in double and then rounded: 0.8f times 0.1 in float would give
    // a different float.
    piece tenth({0, 0}, {10, 0}, {20, 5}, 2, 0.1, 2);
    tenth.prepare();
    EXPECT_EQ(tenth.piece_colors[1].a, static_cast<float>(double(green.a) * 0.1));
    EXPECT_NE(tenth.piece_colors[1].a, green.a * 0.1f);

    // Every vertex of the first point's colour carries the faded alpha.
    piece p({0, 0}, {10, 0}, {20, 5}, 0.25, 2, 2);
    const std::vector<recorded_draw> draws = p.draw();
    ASSERT_FALSE(draws.empty());
    const recorded_vertex& S1 = draws.back().vertices[0];
    EXPECT_EQ(S1.color.r, 1.0f);
    EXPECT_EQ(S1.color.a, 0.25f);
}

// With varying widths each end of a segment has the thickness of its own point; equal
// widths give the same vectors at both ends.
TEST(Anchor, VaryingWidthsGiveEachEndItsThickness) {
    piece varying({0, 0}, {10, 0}, {20, 5}, 2, 4, 6);
    varying.prepare();
    EXPECT_NEAR(varying.rec[0].T.length(), core_t(2), 1e-12);
    EXPECT_NEAR(varying.rec[1].T_in.length(), core_t(4), 1e-12);
    EXPECT_NEAR(varying.rec[1].T.length(), core_t(4), 1e-12);
    EXPECT_NEAR(varying.rec[2].T.length(), core_t(6), 1e-12);
    EXPECT_FLOAT_EQ(varying.rec[0].t, static_cast<float>(core_t(2)));
    EXPECT_FLOAT_EQ(varying.rec[1].t, static_cast<float>(core_t(4)));
    // The outer corner is the miter of the joint's own width: t(4) from both segments' lines,
    // not where the tapering outer edges meet.
    const Point M1 = varying.P(1) + varying.rec[1].joint_T;
    EXPECT_NEAR(-M1.y, core_t(4), 1e-9);
    const Point v = (varying.P(2) - varying.P(1)) * (1 / (varying.P(2) - varying.P(1)).length());
    EXPECT_NEAR(std::fabs((M1 - varying.P(1)).x * v.y - (M1 - varying.P(1)).y * v.x), core_t(4), 1e-9);

    piece equal({0, 0}, {10, 0}, {20, 5}, 4);
    equal.prepare();
    EXPECT_EQ(equal.rec[1].T_in.x, equal.rec[0].T.x);
    EXPECT_EQ(equal.rec[1].T_in.y, equal.rec[0].T.y);
    EXPECT_EQ(equal.rec[2].T.x, equal.rec[1].T.x);
    EXPECT_EQ(equal.rec[2].T.y, equal.rec[1].T.y);
}

// A pressure brush's sharp turn between short segments that widen away from the joint: the
// miter reaches as far as a line of the joint's width turning there, t / sin(half the angle)
// from the joint point. The tapering outer edges, extended past the joint, meet some 9 px
// short of that, and the tip of the stroke went missing. The core's tip is the farthest
// vertex in the joint's own colour; the rims beyond it fade out to a cut across the tip.
TEST(Anchor, SharpTaperedMiterReachesTheJointWidthsTip) {
    piece p({72, 104}, {73, 98}, {74, 105.5}, 12.98, 12.248, 12.72);
    p.style(LJ_miter);
    const std::vector<recorded_draw> draws = p.draw();
    const Point P1 = p.P(1);
    Point u = P1 - p.P(0), v = p.P(2) - P1;
    u.normalize();
    v.normalize();
    const double sin_half = std::sqrt((1 + (u.x * v.x + u.y * v.y)) / 2);
    const double tip = core_t(12.248) / sin_half;
    double farthest = 0;
    for (const recorded_draw& d : draws)
        for (const recorded_vertex& k : d.vertices)
            if (k.color.a >= green.a) farthest = std::fmax(farthest, (Point(k.x, k.y) - P1).length());
    EXPECT_GT(tip, 30);
    EXPECT_NEAR(farthest, tip, 1e-3);
}

// A nearly straight joint (a turn of about 1.5 degrees) whose widths narrow, widen or stay:
// the tapered outer edges cross just ahead of the joint, and the miter tip must still lie
// on the outer side, or the inner corner mirrored from it would sit on the outer edge and
// the inner half of the core would be missing around the joint.
TEST(Anchor, TaperedNearlyStraightJointKeepsItsTipOutside) {
    const Vec2 a{268.7, 275.69}, b{287.83, 280.59}, c{306.96, 286.02};
    const struct {
        const char* what;
        double w0, w1, w2;
    } cases[] = {{"narrowing", 10.27, 9.18, 8.07}, {"widening", 8.07, 9.18, 10.27}, {"equal", 9.18, 9.18, 9.18}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (signed char style : {LJ_miter, LJ_bevel, LJ_round}) {
            piece p(a, b, c, k.w0, k.w1, k.w2);
            p.style(style).prepare();
            const _st_polyline& j = p.rec[1];
            EXPECT_GT(j.joint_T.x * j.T.x + j.joint_T.y * j.T.y, 0.9 * j.T.length() * j.T.length());
            EXPECT_GT(j.joint_T.x * j.T_in.x + j.joint_T.y * j.T_in.y, 0.9 * j.T.length() * j.T.length());
            // The inner corner lies below the chord from the first point to the last, on the
            // inner side of this turn (clockwise on the y-down screen).
            const Point inner = p.P(1) - j.joint_T;
            EXPECT_GT(Point::signed_area(p.P(0), p.P(2), inner), 0) << inner.x << ", " << inner.y;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Caps

// The cap vectors pull the core in from the given end points: one pixel, or the fade
// scale unless the caps are exempted from it.
TEST(Anchor, CapVectorsFollowTheFadeOptions) {
    struct row { bool scaled; double scale; bool cap_unscaled, side_unscaled; double length; } rows[] = {
        {false, 2, false, false, 1}, {true, 2, false, false, 2}, {true, 2, true, false, 1},
        {true, 2, false, true, 2},   {true, 0.5, false, false, 0.5}};
    for (const row& r : rows) {
        piece p({0, 0}, {10, 0}, {20, 0}, 4);
        p.opt.fade_scaled = r.scaled;
        p.opt.fade_scale = r.scale;
        p.opt.cap_fade_unscaled = r.cap_unscaled;
        p.opt.side_fade_unscaled = r.side_unscaled;
        p.caps(true, true).prepare();
        EXPECT_EQ(p.cap_start.x, -r.length);
        EXPECT_EQ(p.cap_start.y, 0.0);
        EXPECT_EQ(p.cap_end.x, r.length);
        EXPECT_EQ(p.cap_end.y, 0.0);

        // The core begins cap length after the first point and ends as far before the last.
        const std::vector<recorded_draw> draws = p.draw();
        ASSERT_FALSE(draws.empty());
        const std::vector<recorded_vertex>& v = draws.back().vertices;
        EXPECT_FLOAT_EQ(v[0].x, static_cast<float>(r.length));   // S1
        EXPECT_FLOAT_EQ(v[8].x, static_cast<float>(20 - r.length));  // E1
    }
    piece none({0, 0}, {10, 0}, {20, 0}, 4);
    none.caps(false, false).prepare();
    EXPECT_TRUE(none.cap_start.is_zero());
    EXPECT_TRUE(none.cap_end.is_zero());
    piece last_only({0, 0}, {10, 0}, {20, 0}, 4);
    last_only.caps(false, true).prepare();
    EXPECT_TRUE(last_only.cap_start.is_zero());
    EXPECT_EQ(last_only.cap_end.x, 1.0);
}

TEST(Anchor, NullArraysDrawNothing) {
    const Vec2 pts[3] = {{0, 0}, {10, 0}, {20, 5}};
    const Color cols[3] = {red, green, blue};
    const double ws[3] = {2, 2, 2};
    recorder rec;
    anchor(nullptr, cols, ws, nullptr, true, true);
    anchor(pts, nullptr, ws, nullptr, true, true);
    anchor(pts, cols, nullptr, nullptr, true, true);
    EXPECT_TRUE(rec.sink.draws.empty());
    anchor(pts, cols, ws, nullptr, true, true);  // a null options record is all zeros
    EXPECT_FALSE(rec.sink.draws.empty());
}

// ---------------------------------------------------------------------------------------
// Short segments

// The leaving segment is shorter than the line is wide: the long segment's inner edges
// stop on the line across its far end, and a knife along them trims its cap.
TEST(Anchor, ShortLeavingSegmentIsCrossed) {
    piece p({0, 0}, {20, 0}, {16, 4}, 10);
    p.prepare();
    const double t = core_t(10), r = fade_r(10);
    const _st_polyline& j = p.rec[1];
    EXPECT_TRUE(j.core_crossed);
    EXPECT_TRUE(j.fade_crossed);
    EXPECT_TRUE(j.crossed_next);
    // The line across (16, 4) is x - y = 12; the arriving inner edges are y = t and t + r.
    EXPECT_NEAR(j.cut_core.y, t, 1e-9);
    EXPECT_NEAR(j.cut_core.x - j.cut_core.y, 12.0, 1e-9);
    EXPECT_FLOAT_EQ(j.cut_ratio, static_cast<float>(j.cut_core.x / 20.0));
    EXPECT_TRUE(j.knife);
    EXPECT_NEAR(j.cut_fade.y, t + r, 1e-9);
    EXPECT_NEAR(j.cut_fade.x - j.cut_fade.y, 12.0, 1e-9);

    // A leaving segment long enough for the line's width crosses nothing.
    piece long_enough({0, 0}, {20, 0}, {10, 14}, 10);
    long_enough.prepare();
    EXPECT_FALSE(long_enough.rec[1].core_crossed);
    EXPECT_FALSE(long_enough.rec[1].fade_crossed);
}

// The knife runs across the short segment's given end point, where its cap ends, not
// across the end of its core, which the cap vector pulls in by one pixel; the crossing of
// the cores stays on the core's end line.
TEST(Anchor, KnifeRunsAcrossTheGivenEndPoint) {
    struct row { Vec2 p0, p1, p2; bool short_next; } rows[] = {
        {{0, 0}, {20, 0}, {16, 4}, true},   // the leaving segment is short
        {{16, 4}, {20, 0}, {0, 0}, false},  // the same turn walked backwards
    };
    const double t = core_t(10), r = fade_r(10);
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.short_next ? "leaving segment short" : "arriving segment short");
        piece p(rw.p0, rw.p1, rw.p2, 10);
        p.caps(true, true).prepare();
        const _st_polyline& j = p.rec[1];
        ASSERT_TRUE(j.fade_crossed);
        ASSERT_TRUE(j.knife);
        EXPECT_EQ(j.crossed_next, rw.short_next);
        // The line across the given end (16, 4) is x - y = 12; the core's end lies one pixel
        // back towards the joint, on x - y = 12 + sqrt(2). The long segment's inner edges
        // are y = t and y = t + r.
        EXPECT_NEAR(j.cut_fade.y, t + r, 1e-9);
        EXPECT_NEAR(j.cut_fade.x - j.cut_fade.y, 12.0, 1e-9);
        EXPECT_NEAR(j.cut_core.y, t, 1e-9);
        EXPECT_NEAR(j.cut_core.x - j.cut_core.y, 12.0 + std::sqrt(2.0), 1e-9);
    }
}

// A hairpin: the fade line across the leaving segment's end meets the arriving inner fade
// edge just after its far end, while the core line there meets the arriving inner core
// edge's line just before it, at a negative parameter. The crossing is taken all the same,
// and its ratio is raised to the floor: its square root blends the crossing colour.
TEST(Anchor, FadeCrossingBeforeTheFarEndTakesTheRatioFloor) {
    piece p({0, 0}, {16, 0}, {0, 2}, 3);
    p.prepare();
    const _st_polyline& j = p.rec[1];
    ASSERT_TRUE(j.fade_crossed);
    EXPECT_FALSE(j.core_crossed);
    EXPECT_TRUE(j.crossed_next);
    EXPECT_EQ(j.cut_ratio, cri_core_adapt);
    // The core line across (0, 2) runs along (2, 16) and meets y = t at x = (t - 2) / 8.
    const double t = core_t(3);
    EXPECT_NEAR(j.cut_core.x, (t - 2) / 8, 1e-12);
    EXPECT_NEAR(j.cut_core.y, t, 1e-12);

    for (const recorded_draw& d : p.draw())
        for (const recorded_vertex& v : d.vertices)
            EXPECT_TRUE(std::isfinite(v.color.r) && std::isfinite(v.color.g) && std::isfinite(v.color.b) &&
                        std::isfinite(v.color.a));
}

// Cores crossed while the fades are not: the inner fade corner is taken beyond the
// crossing, so the inner rims stay in the band.
TEST(Anchor, CoreCrossedAloneStaysInTheBand) {
    struct row { Vec2 p1, p2; double w0, w1, w2; } rows[] = {
        {{101, 100}, {106, 88}, 4, 4, 4},
        {{102, 100}, {93, 109}, 8, 6, 4},
    };
    for (const row& rw : rows) {
        piece p({100, 100}, rw.p1, rw.p2, rw.w0, rw.w1, rw.w2);
        SCOPED_TRACE(testing::Message() << "to (" << rw.p2.x << ", " << rw.p2.y << ")");
        p.style(LJ_bevel).prepare();
        const _st_polyline& j = p.rec[1];
        ASSERT_TRUE(j.core_crossed);
        ASSERT_FALSE(j.fade_crossed);
        EXPECT_FALSE(j.crossed_next);
        // The arriving segment is the short one. cut_ratio places cut_core along the leaving
        // segment's inner core edge, 0 at its far end; that edge's ends stand square on the
        // segment's own, so the place is measured along the centre line.
        Point long_dir = p.P(1) - p.P(2);
        const double long_len = long_dir.normalize();
        EXPECT_NEAR(j.cut_ratio, dot(j.cut_core - p.P(2), long_dir) / long_len, 1e-6);
        expect_within_band(p.draw(), p.P(0), p.P(1), p.P(2), core_t(rw.w0) + fade_r(rw.w0) + 1);
    }
}

// Both segments short, and the fade and core tests name different ones: every crossing
// datum describes one segment (the one whose core alone is crossed; with both cores
// crossed, the one whose fade is), and the piece stays within its band.
TEST(Anchor, BothSegmentsShortDescribeOneSegment) {
    struct row { Vec2 p1, p2; double w; bool short_next; } rows[] = {
        {{1, 0}, {2, 1}, 4, false},  // fade crosses the leaving segment, core the arriving one
        {{1, 0}, {2, 2}, 4, false},
        {{2, 0}, {4, 3}, 8, false},
        {{2, 0}, {0, 2}, 4, false},  // both fades, the arriving core only
        {{2, 0}, {3, 1}, 6, true},   // fade crosses the arriving segment, core the leaving one
        {{2, 0}, {1, 1}, 4, false},  // both cores, the arriving fade only
    };
    for (const row& rw : rows) {
        piece p({0, 0}, rw.p1, rw.p2, rw.w);
        SCOPED_TRACE(testing::Message() << "(" << rw.p1.x << ", 0) to (" << rw.p2.x << ", " << rw.p2.y << ")");
        p.style(LJ_bevel).prepare();
        const _st_polyline& j = p.rec[1];
        ASSERT_TRUE(j.core_crossed);
        ASSERT_TRUE(j.fade_crossed);
        EXPECT_EQ(j.crossed_next, rw.short_next);

        const double t = core_t(rw.w), r = fade_r(rw.w);
        const Point long_far = rw.short_next ? p.P(0) : p.P(2);
        const Point short_far = rw.short_next ? p.P(2) : p.P(0);
        const Point inner = short_far - p.P(1);
        // cut_core lies on the long segment's inner core edge and on the line across the
        // short segment's far end; cut_fade on the long inner fade edge; cut_ratio is
        // cut_core's place along the long edge, 0 at its far end.
        EXPECT_NEAR(side_distance(j.cut_core, long_far, p.P(1), inner), t, 1e-9);
        Point short_dir = short_far - p.P(1);
        short_dir.normalize();
        EXPECT_NEAR(dot(j.cut_core - short_far, short_dir), 0.0, 1e-9);
        EXPECT_NEAR(side_distance(j.cut_fade, long_far, p.P(1), inner), t + r, 1e-9);
        Point long_dir = p.P(1) - long_far;
        const double long_len = long_dir.normalize();
        EXPECT_NEAR(j.cut_ratio, dot(j.cut_core - long_far, long_dir) / long_len, 1e-6);

        // Every vertex within t + r of the two segments, plus the one-pixel push of the outer
        // fade corners along them.
        expect_within_band(p.draw(), p.P(0), p.P(1), p.P(2), t + r + 1);
    }
}

// Only the fade crosses, and the core test that it chooses meets a parallel line: there is
// no crossing parameter. The cut is then taken at the long edge's far end (ratio 0), not
// at whatever intersect left for parallel lines.
TEST(Anchor, ParallelCoreTestFallsBackToTheFarEnd) {
    const double t0 = core_t(0), t1 = core_t(2), r1 = fade_r(2);
    // The arriving inner core edge runs from (100, 50 + t0) to (110, 50 + t1); the leaving
    // segment is perpendicular to it, so the core line across its far end is parallel to it,
    // while the arriving inner fade edge (whose fade grows from 0.48 to 1.08) still crosses
    // the fade line across that end.
    Point dir(-(t1 - t0), 10);
    dir.normalize();
    const Point P1(110, 50);
    const Point P2 = P1 + dir * (t1 + r1 - 0.05);
    piece p({100, 50}, P1.vec(), P2.vec(), 0, 2, 2);
    p.style(LJ_bevel).prepare();
    const _st_polyline& j = p.rec[1];
    ASSERT_TRUE(j.fade_crossed);
    EXPECT_FALSE(j.core_crossed);
    EXPECT_TRUE(j.crossed_next);
    EXPECT_EQ(j.cut_ratio, 0.0f);
    EXPECT_NEAR(j.cut_core.x, 100.0, 1e-12);
    EXPECT_NEAR(j.cut_core.y, 50.0 + t0, 1e-12);

    expect_within_band(p.draw(), p.P(0), p.P(1), p.P(2), t1 + r1 + 1);
}

}  // namespace
