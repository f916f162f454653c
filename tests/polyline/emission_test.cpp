#include "polyline/emission.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "holder/knife_cut.h"
#include "polyline/polyline.h"
#include "polyline/round_arc.h"
#include "tests/support/recording_sink.h"

using namespace meshpanel;

namespace {

const Color c0{1.0f, 0.0f, 0.0f, 1.0f};
const Color c1{0.0f, 1.0f, 0.0f, 0.8f};
const Color c2{0.0f, 0.0f, 1.0f, 0.6f};

// One hand-built piece, as the anchoring would hand it over.
struct piece {
    Vec2 points[3];
    Color colors[3] = {c0, c1, c2};
    _st_polyline rec[3];
    Point cap_start, cap_end;

    void draw() { anchor_late(points, colors, rec, 3, cap_start, cap_end); }
};

// Members that the anchoring leaves unset without a crossing get values that would show
// up far off the piece if they were read.
void poison_crossing(_st_polyline& r) {
    r.cut_core = Point(1e6, 1e6);
    r.cut_fade = Point(-1e6, 1e6);
    r.cut_ratio = NAN;
    r.crossed_next = true;
    r.knife = true;
}

void end_record(_st_polyline& r, Point T, Point R, Point C, float t, float rr) {
    r.T = T;
    r.R = R;
    r.C = C;
    r.t = t;
    r.r = rr;
    r.joint = LJ_end;
    r.core_crossed = r.fade_crossed = false;
    poison_crossing(r);
}

// (0, 0), (10, 0), (20, 0): the outer side is taken as +y.
piece straight_piece(float t, float r) {
    piece p;
    p.points[0] = {0, 0};
    p.points[1] = {10, 0};
    p.points[2] = {20, 0};
    end_record(p.rec[0], Point(0, t), Point(0, r), Point(0, 0), t, r);
    end_record(p.rec[2], Point(0, t), Point(0, r), Point(1, 0), t, r);
    _st_polyline& j = p.rec[1];
    end_record(j, Point(0, t), Point(0, r), Point(0, 0), t, r);
    j.T_in = j.T;
    j.R_in = j.R;
    j.joint_T = j.T;
    j.joint_R = j.R;
    j.joint = LJ_miter;
    return p;
}

// (10, 50), (60, 50), (60, 0): right, then up the screen. The outer side is +y on the
// arriving segment and +x on the leaving one; the outer corner is (60 + t, 50 + t).
piece right_turn(float t, float r, signed char style) {
    piece p;
    p.points[0] = {10, 50};
    p.points[1] = {60, 50};
    p.points[2] = {60, 0};
    end_record(p.rec[0], Point(0, t), Point(0, r), Point(1, 0), t, r);
    end_record(p.rec[2], Point(t, 0), Point(r, 0), Point(0, -1), t, r);
    _st_polyline& j = p.rec[1];
    end_record(j, Point(t, 0), Point(r, 0), Point(0, -1), t, r);
    j.T_in = Point(0, t);
    j.R_in = Point(0, r);
    j.joint_T = Point(t, t);
    j.joint_R = Point(r, r);
    j.joint = style;
    return p;
}

// The named corners of a piece, straight from the records.
struct corners {
    Point S1, S2, S3, S4, E1, E2, E3, E4, U1, U2, D1, D2, M1, M2, I1, I2;
};

corners corners_of(const piece& p) {
    const _st_polyline* r = p.rec;
    const Point P0 = Point(p.points[0]) - p.cap_start;
    const Point P1 = Point(p.points[1]);
    const Point P2 = Point(p.points[2]) - p.cap_end;
    corners k;
    k.S1 = P0 + r[0].T;
    k.S2 = k.S1 + r[0].R;
    k.S3 = P0 - r[0].T;
    k.S4 = k.S3 - r[0].R;
    k.E1 = P2 + r[2].T;
    k.E2 = k.E1 + r[2].R;
    k.E3 = P2 - r[2].T;
    k.E4 = k.E3 - r[2].R;
    k.U1 = P1 + r[1].T_in;
    k.U2 = k.U1 + r[1].R_in + r[0].C;
    k.D1 = P1 + r[1].T;
    k.D2 = k.D1 + r[1].R - r[1].C;
    k.M1 = P1 + r[1].joint_T;
    k.M2 = k.M1 + r[1].joint_R;
    k.I1 = P1 - r[1].joint_T;
    k.I2 = k.I1 - r[1].joint_R;
    return k;
}

Color faded(Color c) {
    c.a = 0.0f;
    return c;
}

// The vertex list a draw should carry, built from named corners.
struct expected {
    std::vector<recorded_vertex> v;

    void vertex(const Point& P, const Color& c, bool transparent) {
        v.push_back({static_cast<float>(P.x), static_cast<float>(P.y), transparent ? faded(c) : c});
    }
    void tri(const Point& A, const Point& B, const Point& D, const Color& a, const Color& b,
             const Color& d) {
        vertex(A, a, false);
        vertex(B, b, false);
        vertex(D, d, false);
    }
    // A triangle whose last corner fades out.
    void tri_fading(const Point& A, const Point& B, const Point& D, const Color& a,
                    const Color& b, const Color& d) {
        vertex(A, a, false);
        vertex(B, b, false);
        vertex(D, d, true);
    }
    // A rim band: inner edge (Q0, Q1) opaque, outer edge (Q2, Q3) at alpha 0.
    void rim(const Point& Q0, const Point& Q1, const Point& Q2, const Point& Q3, const Color& k0,
             const Color& k1, const Color& k2, const Color& k3) {
        vertex(Q0, k0, false);
        vertex(Q1, k1, false);
        vertex(Q2, k2, true);
        vertex(Q1, k1, false);
        vertex(Q2, k2, true);
        vertex(Q3, k3, true);
    }
    void cap(const Point& V, const Point& cap, const Point& T, const Point& R, const Color& c) {
        const Point K1 = V + T + R, K2 = K1 + cap, K3 = V + T, K4 = V - T;
        const Point K5 = V - T - R + cap, K6 = V - T - R;
        vertex(K1, c, true), vertex(K2, c, true), vertex(K3, c, false);
        vertex(K2, c, true), vertex(K3, c, false), vertex(K5, c, true);
        vertex(K3, c, false), vertex(K5, c, true), vertex(K4, c, false);
        vertex(K5, c, true), vertex(K4, c, false), vertex(K6, c, true);
    }
    void append(const std::vector<recorded_vertex>& more) { v.insert(v.end(), more.begin(), more.end()); }

    // The plain core (no crossing): each segment's quadrilateral from its end edge to the
    // outer core edge and the inner corner.
    void plain_core(const corners& k) {
        tri(k.S1, k.U1, k.I1, c0, c1, c1);
        tri(k.I1, k.S1, k.S3, c1, c0, c0);
        tri(k.I1, k.D1, k.E1, c1, c1, c2);
        tri(k.I1, k.E1, k.E3, c1, c2, c2);
    }
    void plain_inner_rim(const corners& k) {
        rim(k.I1, k.S3, k.I2, k.S4, c1, c0, c1, c0);
        rim(k.I1, k.E3, k.I2, k.E4, c1, c2, c1, c2);
    }
    void outer_rims(const corners& k) {
        rim(k.U1, k.S1, k.U2, k.S2, c1, c0, c1, c0);
        rim(k.D1, k.E1, k.D2, k.E2, c1, c2, c1, c2);
    }
    // Joint fill, outer rims and joint rim for the styles drawn in the joint holder.
    void joint_and_outer_rims(const corners& k, signed char style) {
        if (style == LJ_miter) tri(k.U1, k.D1, k.M1, c1, c1, c1);
        if (style == LJ_miter || style == LJ_bevel) tri(k.U1, k.D1, k.I1, c1, c1, c1);
        outer_rims(k);
        if (style == LJ_miter) {
            rim(k.M1, k.D1, k.M2, k.D2, c1, c1, c1, c1);
            rim(k.M1, k.U1, k.M2, k.U2, c1, c1, c1, c1);
        }
        if (style == LJ_bevel) rim(k.U1, k.D1, k.U2, k.D2, c1, c1, c1, c1);
    }
};

std::vector<recorded_vertex> vertices_of(const vertex_array_holder& h) {
    std::vector<recorded_vertex> out;
    for (int i = 0; i < h.get_count(); ++i) {
        const Point P = h.get(i);
        out.push_back({static_cast<float>(P.x), static_cast<float>(P.y), h.get_color(i)});
    }
    return out;
}

// Positions are stored as floats: allow a few float steps of the magnitude.
bool near(float a, float b) { return std::fabs(a - b) <= 4 * FLT_EPSILON * std::fmax(1.0f, std::fabs(b)); }

void expect_vertices(const std::vector<recorded_vertex>& got, const std::vector<recorded_vertex>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const recorded_vertex& g = got[i];
        const recorded_vertex& w = want[i];
        EXPECT_TRUE(near(g.x, w.x) && near(g.y, w.y))
            << "vertex " << i << " at (" << g.x << ", " << g.y << "), expected (" << w.x << ", " << w.y << ")";
        EXPECT_TRUE(std::fabs(g.color.r - w.color.r) < 1e-6f && std::fabs(g.color.g - w.color.g) < 1e-6f &&
                    std::fabs(g.color.b - w.color.b) < 1e-6f && std::fabs(g.color.a - w.color.a) < 1e-6f)
            << "vertex " << i << " colour (" << g.color.r << ", " << g.color.g << ", " << g.color.b << ", "
            << g.color.a << "), expected (" << w.color.r << ", " << w.color.g << ", " << w.color.b << ", "
            << w.color.a << ")";
    }
}

// Draws the piece and returns its single joint-holder draw.
std::vector<recorded_vertex> draw_single(piece& p) {
    recorder rec;
    p.draw();
    if (rec.sink.draws.size() != 1) {
        ADD_FAILURE() << "expected one draw, got " << rec.sink.draws.size();
        return {};
    }
    EXPECT_EQ(rec.sink.draws[0].mode, GL_TRIANGLES);
    return rec.sink.draws[0].vertices;
}

}  // namespace

TEST(PushQuad, StripOrderOrAroundTheQuadrilateral) {
    const Point Q0(0, 0), Q1(1, 0), Q2(0, 1), Q3(1, 1);
    const Color k0{1, 0, 0, 1}, k1{0, 1, 0, 1}, k2{0, 0, 1, 1}, k3{1, 1, 1, 0.5f};
    for (const bool reflexed : {true, false}) {
        vertex_array_holder h;
        push_quad(h, Q0, Q1, Q2, Q3, k0, k1, k2, k3, false, true, false, true, reflexed);
        expected ex;
        ex.vertex(Q0, k0, false), ex.vertex(Q1, k1, true), ex.vertex(Q2, k2, false);
        if (reflexed)
            ex.vertex(Q1, k1, true), ex.vertex(Q2, k2, false), ex.vertex(Q3, k3, true);
        else
            ex.vertex(Q0, k0, false), ex.vertex(Q2, k2, false), ex.vertex(Q3, k3, true);
        SCOPED_TRACE(reflexed ? "reflexed" : "around");
        expect_vertices(vertices_of(h), ex.v);
    }
}

TEST(QuadIsReflexed, ComparesTheCrossedDiagonalsStrictly) {
    const Point A(0, 0), B(1, 0), C(1, 1), D(0, 1);
    EXPECT_FALSE(quad_is_reflexed(A, B, D, C));  // strip order already
    EXPECT_TRUE(quad_is_reflexed(A, B, C, D));   // around the square: Q2, Q3 swapped
    EXPECT_FALSE(quad_is_reflexed(A, A, A, A));  // equal sums are not reflexed
}

TEST(PushQuadSafe, ContinuesTheStripWithoutFolding) {
    const Color ka{1, 0, 0, 1}, kb{0, 0, 1, 1};
    struct {
        Point A, B;
        bool B_first;
    } const cases[] = {
        {Point(1, 1), Point(0, 1), true},   // A below Q1, B below Q0: swap to keep strip order
        {Point(0, 1), Point(1, 1), false},  // already in strip order
    };
    for (const auto& c : cases) {
        vertex_array_holder h;
        h.push(Point(0, 0), ka, false);
        h.push(Point(1, 0), ka, false);
        push_quad_safe(h, c.A, ka, false, c.B, kb, true);
        expected ex;
        ex.vertex(Point(0, 0), ka, false), ex.vertex(Point(1, 0), ka, false);
        if (c.B_first)
            ex.vertex(c.B, kb, true), ex.vertex(c.A, ka, false);
        else
            ex.vertex(c.A, ka, false), ex.vertex(c.B, kb, true);
        expect_vertices(vertices_of(h), ex.v);
    }
}

TEST(AnchorLate, StraightPieceWithoutCaps) {
    const float t = 1.5f, r = 1.0f;
    piece p = straight_piece(t, r);
    const corners k = corners_of(p);
    // The outer corners coincide; the inner corner is P1 - T; the ends are flush.
    EXPECT_EQ(k.U1.x, 10); EXPECT_EQ(k.U1.y, t);
    EXPECT_EQ(k.D1.x, 10); EXPECT_EQ(k.M1.y, t);
    EXPECT_EQ(k.I1.x, 10); EXPECT_EQ(k.I1.y, -t);
    EXPECT_EQ(k.S3.x, 0); EXPECT_EQ(k.E1.x, 20);

    expected ex;
    ex.plain_core(k);
    ex.plain_inner_rim(k);
    ex.joint_and_outer_rims(k, LJ_miter);
    ASSERT_EQ(ex.v.size(), 54u);  // 18 triangles and no cap
    expect_vertices(draw_single(p), ex.v);
}

TEST(AnchorLate, JointStylesFilledInTheJointHolder) {
    const signed char styles[] = {LJ_miter, LJ_bevel, 7};
    for (const signed char style : styles) {
        SCOPED_TRACE(testing::Message() << "joint " << int(style));
        piece p = right_turn(3.0f, 1.25f, style);
        const corners k = corners_of(p);
        expected ex;
        ex.plain_core(k);
        ex.plain_inner_rim(k);
        ex.joint_and_outer_rims(k, style);
        expect_vertices(draw_single(p), ex.v);
    }
}

TEST(AnchorLate, RoundJointDrawsFanAndRingBeforeThePiece) {
    const float t = 1.0f, r = 1.0f;
    piece p = right_turn(t, r, LJ_round);
    const corners k = corners_of(p);
    const _st_polyline& j = p.rec[1];
    const Point P1(p.points[1]);

    recorder rec;
    p.draw();
    ASSERT_EQ(rec.sink.draws.size(), 3u);
    EXPECT_EQ(rec.sink.draws[0].mode, GL_TRIANGLE_STRIP);
    EXPECT_EQ(rec.sink.draws[1].mode, GL_TRIANGLE_STRIP);
    EXPECT_EQ(rec.sink.draws[2].mode, GL_TRIANGLES);

    // The arcs are those of the pixel-based step: this line is far from the step's floor.
    const float dangle = get_LJ_round_dangle(t, r);
    ASSERT_GT(dangle, static_cast<float>(ostrel_pi / 90));
    {
        recorder arcs;
        vertex_array_holder fan, ring;
        fan.set_gl_draw_mode(GL_TRIANGLE_STRIP);
        ring.set_gl_draw_mode(GL_TRIANGLE_STRIP);
        Point I1 = k.I1;
        vectors_to_arc(fan, P1, c1, c1, j.T_in, j.T, dangle, t, 0, false, &I1);
        vectors_to_arc(ring, P1, c1, faded(c1), j.T_in, j.T, dangle, t, t + r, false, nullptr);
        SCOPED_TRACE("fan");
        expect_vertices(rec.sink.draws[0].vertices, vertices_of(fan));
        SCOPED_TRACE("ring");
        expect_vertices(rec.sink.draws[1].vertices, vertices_of(ring));
    }
    // The fan runs from U1 to D1 with every second vertex at the inner corner.
    const std::vector<recorded_vertex>& fan = rec.sink.draws[0].vertices;
    ASSERT_GE(fan.size(), 4u);
    EXPECT_TRUE(near(fan.front().x, float(k.U1.x)) && near(fan.front().y, float(k.U1.y)));
    EXPECT_TRUE(near(fan[fan.size() - 2].x, float(k.D1.x)) && near(fan[fan.size() - 2].y, float(k.D1.y)));
    for (size_t i = 1; i < fan.size(); i += 2)
        EXPECT_TRUE(near(fan[i].x, float(k.I1.x)) && near(fan[i].y, float(k.I1.y))) << i;

    // The joint holder has core and rims only.
    expected ex;
    ex.plain_core(k);
    ex.plain_inner_rim(k);
    ex.outer_rims(k);
    expect_vertices(rec.sink.draws[2].vertices, ex.v);
}

TEST(AnchorLate, RoundJointOfAVeryWideLineReachesTheLeavingSegment) {
    // A hairpin of a line some 400 pixels wide: its arcs span nearly half a turn, which
    // the 3-pixel step could not walk within the arc walker's guard.
    const float t = 200.0f, r = 1.0f;
    piece p = right_turn(t, r, LJ_round);
    _st_polyline& j = p.rec[1];
    const double back = ostrel_pi / 2 - 0.05;  // T nearly opposite T_in (0, t)
    j.T = Point(t * std::cos(back), -t * std::sin(back));
    j.R = j.T * (r / t);
    const Point P1(p.points[1]);
    const float step_floor = static_cast<float>(ostrel_pi / 90);
    ASSERT_LT(get_LJ_round_dangle(t, r), step_floor);

    // What the unguarded step would do.
    {
        recorder quiet;
        vertex_array_holder arc;
        arc.set_gl_draw_mode(GL_TRIANGLE_STRIP);
        testing::internal::CaptureStdout();
        vectors_to_arc(arc, P1, c1, c1, j.T_in, j.T, get_LJ_round_dangle(t, r), t, 0, false, nullptr);
        std::fflush(stdout);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("trapped in loop"), std::string::npos);
    }

    recorder rec;
    testing::internal::CaptureStdout();
    p.draw();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(rec.sink.draws.size(), 3u);

    recorder arcs;
    vertex_array_holder fan, ring;
    fan.set_gl_draw_mode(GL_TRIANGLE_STRIP);
    ring.set_gl_draw_mode(GL_TRIANGLE_STRIP);
    // The inner corner, 200 px past the far ends of both 50 px segments, is drawn back along
    // its line to the nearer far end: a quarter of the way out.
    Point I1 = P1 + (corners_of(p).I1 - P1) * 0.25;
    vectors_to_arc(fan, P1, c1, c1, j.T_in, j.T, step_floor, t, 0, false, &I1);
    vectors_to_arc(ring, P1, c1, faded(c1), j.T_in, j.T, step_floor, t, t + r, false, nullptr);
    expect_vertices(rec.sink.draws[0].vertices, vertices_of(fan));
    expect_vertices(rec.sink.draws[1].vertices, vertices_of(ring));

    // Both arcs end on the leaving segment's outer edges.
    const Point D1 = P1 + j.T;
    const Point D1_faded = P1 + j.T * ((t + r) / t);
    const std::vector<recorded_vertex>& f = rec.sink.draws[0].vertices;
    const std::vector<recorded_vertex>& g = rec.sink.draws[1].vertices;
    EXPECT_NEAR(f[f.size() - 2].x, D1.x, 1e-3);
    EXPECT_NEAR(f[f.size() - 2].y, D1.y, 1e-3);
    EXPECT_NEAR(g.back().x, D1_faded.x, 1e-3);
    EXPECT_NEAR(g.back().y, D1_faded.y, 1e-3);
}

// Crossings: the leaving or the arriving segment is short. The crossing points are
// placed on the inner side of the turn, away from every other corner.
piece crossed_turn(bool core_crossed, bool fade_crossed, bool crossed_next, float cut_ratio,
                   signed char style) {
    piece p = right_turn(4.0f, 2.0f, style);
    _st_polyline& j = p.rec[1];
    j.core_crossed = core_crossed;
    j.fade_crossed = fade_crossed;
    j.crossed_next = crossed_next;
    j.cut_core = Point(52, 47);
    j.cut_ratio = cut_ratio;
    if (fade_crossed) {
        j.cut_fade = Point(50, 45);
        j.knife = false;
    }
    return p;
}

TEST(AnchorLate, FadeCrossingSplitsTheLongCoreAtTheCrossing) {
    const Color mix01{0.5f, 0.5f, 0.0f, 0.9f};  // sqrt(0.25): halfway from c0 to c1
    const Color mix12{0.0f, 0.5f, 0.5f, 0.7f};  // halfway from c2 to c1
    for (const bool next : {true, false}) {
        SCOPED_TRACE(next ? "leaving segment short" : "arriving segment short");
        piece p = crossed_turn(false, true, next, 0.25f, LJ_bevel);
        const corners k = corners_of(p);
        const Point X = p.rec[1].cut_core, Y = p.rec[1].cut_fade;
        const Color cm = next ? mix01 : mix12;
        expected ex;
        if (next) {
            ex.tri(k.I1, k.D1, k.E1, c1, c1, c2);
            ex.tri(k.I1, k.E1, k.E3, c1, c2, c2);
            ex.tri(k.S1, k.U1, k.I1, c0, c1, c1);
            ex.tri(k.S1, X, k.I1, c0, cm, c1);
            ex.tri(k.S1, X, k.S3, c0, cm, c0);
            ex.rim(X, k.S3, Y, k.S4, cm, c0, c1, c0);
            const Point Q = Point::midpoint(X, k.E3);
            ex.tri_fading(k.I1, X, Q, c1, cm, c1);
            ex.tri_fading(k.I1, k.E3, Q, c1, c2, c1);
        } else {
            ex.tri(k.S1, k.U1, k.I1, c0, c1, c1);
            ex.tri(k.I1, k.S1, k.S3, c1, c0, c0);
            ex.tri(k.I1, k.D1, k.E1, c1, c1, c2);
            ex.tri(k.I1, X, k.E1, c1, cm, c2);
            ex.tri(k.E3, X, k.E1, c2, cm, c2);
            ex.rim(X, k.E3, Y, k.E4, cm, c2, c1, c2);
            const Point Q = Point::midpoint(X, k.S3);
            ex.tri_fading(k.I1, X, Q, c1, cm, c1);
            ex.tri_fading(k.I1, k.S3, Q, c1, c0, c1);
        }
        ex.joint_and_outer_rims(k, LJ_bevel);
        expect_vertices(draw_single(p), ex.v);
    }
}

TEST(AnchorLate, CrossingColourRunsFromTheFarEndToTheJoint) {
    // cm is blended by s = sqrt(cut_ratio) from the long segment's far end colour (s = 0)
    // to c1 (s = 1); it sits on X, the second corner of the core's fourth triangle.
    struct {
        float ratio;
        bool next;
        Color cm;
    } const cases[] = {
        {0.25f, true, {0.5f, 0.5f, 0.0f, 0.9f}},   // even mix of c0 and c1
        {0.25f, false, {0.0f, 0.5f, 0.5f, 0.7f}},  // even mix of c2 and c1
        {0.64f, true, {0.2f, 0.8f, 0.0f, 0.84f}},  // s = 0.8: mostly c1
        {0.64f, false, {0.0f, 0.8f, 0.2f, 0.76f}},
        {1.0f, false, c1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cut_ratio " << c.ratio << ", crossed_next " << c.next);
        piece p = crossed_turn(false, true, c.next, c.ratio, 7);
        const std::vector<recorded_vertex> got = draw_single(p);
        ASSERT_GT(got.size(), 10u);
        EXPECT_FLOAT_EQ(got[10].x, float(p.rec[1].cut_core.x));
        EXPECT_NEAR(got[10].color.r, c.cm.r, 1e-6);
        EXPECT_NEAR(got[10].color.g, c.cm.g, 1e-6);
        EXPECT_NEAR(got[10].color.b, c.cm.b, 1e-6);
        EXPECT_NEAR(got[10].color.a, c.cm.a, 1e-6);
    }
}

TEST(AnchorLate, FadeCrossingAtTheRatioFloorKeepsThePlainCore) {
    for (const float ratio : {cri_core_adapt, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "cut_ratio " << ratio);
        piece p = crossed_turn(false, true, true, ratio, 7);
        const corners k = corners_of(p);
        const Point X = p.rec[1].cut_core, Y = p.rec[1].cut_fade;
        // cm is c0 blended towards c1 by sqrt(ratio).
        const Color cm = Color_between(c0, c1, static_cast<float>(std::sqrt(double(ratio))));
        expected ex;
        ex.plain_core(k);
        ex.rim(X, k.S3, Y, k.S4, cm, c0, c1, c0);
        const Point Q = Point::midpoint(X, k.E3);
        ex.tri_fading(k.I1, X, Q, c1, cm, c1);
        ex.tri_fading(k.I1, k.E3, Q, c1, c2, c1);
        ex.outer_rims(k);
        expect_vertices(draw_single(p), ex.v);
    }
}

TEST(AnchorLate, CoreAndFadeCrossedMoveTheInnerCorners) {
    for (const bool next : {true, false}) {
        SCOPED_TRACE(next ? "leaving segment short" : "arriving segment short");
        piece p = crossed_turn(true, true, next, 0.5f, LJ_bevel);
        corners k = corners_of(p);
        k.I1 = p.rec[1].cut_core;
        k.I2 = p.rec[1].cut_fade;
        const Point& X = k.I1;
        const Point& Y = k.I2;
        expected ex;
        // Both cores whole, the short one's end triangle (all but flat) among them.
        ex.plain_core(k);
        if (next)
            ex.rim(X, k.S3, Y, k.S4, c1, c0, c1, c0);
        else
            ex.rim(X, k.E3, Y, k.E4, c1, c2, c1, c2);
        ex.joint_and_outer_rims(k, LJ_bevel);  // the bevel closes on the crossing
        expect_vertices(draw_single(p), ex.v);
    }
}

TEST(AnchorLate, CoreCrossedAloneFadesTheInnerRimsBeyondTheCrossing) {
    piece p = crossed_turn(true, false, false, 0.5f, LJ_miter);
    corners k = corners_of(p);
    k.I1 = p.rec[1].cut_core;
    // crossed_next false: the crossing lies on the leaving segment's inner core edge, and the
    // fade corner beyond it by that segment's own fade vector, inside the turn.
    k.I2 = p.rec[1].cut_core - p.rec[1].R;
    expected ex;
    ex.plain_core(k);
    ex.plain_inner_rim(k);
    ex.joint_and_outer_rims(k, LJ_miter);
    const std::vector<recorded_vertex> got = draw_single(p);
    expect_vertices(got, ex.v);
    // Nothing reaches towards the window origin.
    for (const recorded_vertex& v : got) EXPECT_GT(v.x, 5.0f);
}

TEST(AnchorLate, CapVectorOfOnePixel) {
    const float t = 2.0f, r = 1.0f;
    piece p = straight_piece(t, r);
    p.cap_start = Point(-1, 0);
    p.cap_end = Point(1, 0);
    const corners k = corners_of(p);
    // The core ends one pixel before each given end point.
    EXPECT_EQ(k.S1.x, 1);
    EXPECT_EQ(k.E3.x, 19);

    expected ex;
    ex.plain_core(k);
    ex.plain_inner_rim(k);
    ex.joint_and_outer_rims(k, LJ_miter);
    ex.cap(Point(1, 0), p.cap_start, p.rec[0].T, p.rec[0].R, c0);
    ex.cap(Point(19, 0), p.cap_end, p.rec[2].T, p.rec[2].R, c2);
    const std::vector<recorded_vertex> got = draw_single(p);
    expect_vertices(got, ex.v);

    // The first cap, literally: the core corners K3, K4 at x = 1 keep c0; K2 and K5 on the
    // line across the end point x = 0 have alpha 0.
    ASSERT_EQ(got.size(), 54u + 24u);
    const recorded_vertex* cap = &got[54];
    const struct {
        int slot;
        float x, y, a;
    } want[] = {{0, 1, t + r, 0}, {1, 0, t + r, 0}, {2, 1, t, 1}, {5, 0, -(t + r), 0},
                {8, 1, -t, 1},    {11, 1, -(t + r), 0}};
    for (const auto& w : want) {
        EXPECT_FLOAT_EQ(cap[w.slot].x, w.x) << w.slot;
        EXPECT_FLOAT_EQ(cap[w.slot].y, w.y) << w.slot;
        EXPECT_FLOAT_EQ(cap[w.slot].color.a, w.a) << w.slot;
    }
}

TEST(AnchorLate, KnifeTrimsOnlyTheShortSegmentsCap) {
    // Caps on both ends of a turn whose fade edges cross; the knife line runs through
    // whichever cap belongs to the short segment.
    struct {
        bool crossed_next;
        bool knife;
    } const cases[] = {{true, true}, {false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "crossed_next " << c.crossed_next << ", knife " << c.knife);
        piece p = crossed_turn(false, true, c.crossed_next, 0.5f, LJ_miter);
        p.cap_start = Point(-1, 0);
        p.cap_end = Point(0, -1);
        _st_polyline& j = p.rec[1];
        j.knife = c.knife;
        // From the long segment's inner core edge across the short segment's core end,
        // through its cap, to beyond the inner fade edge at the given end point.
        const Point V0 = Point(p.points[0]) - p.cap_start, V2 = Point(p.points[2]) - p.cap_end;
        if (c.crossed_next) {
            j.cut_core = V2 + Point(-1, 1.5);
            j.cut_fade = V2 + Point(-3.5, -1.5);
        } else {
            j.cut_core = V0 + Point(1.5, -1);
            j.cut_fade = V0 + Point(-1.5, -3.5);
        }

        vertex_array_holder cap0, cap1;
        expected e0, e1;
        e0.cap(V0, p.cap_start, p.rec[0].T, p.rec[0].R, c0);
        e1.cap(V2, p.cap_end, p.rec[2].T, p.rec[2].R, c2);
        for (const recorded_vertex& v : e0.v) cap0.push(Point(v.x, v.y), v.color, false);
        for (const recorded_vertex& v : e1.v) cap1.push(Point(v.x, v.y), v.color, false);
        const int whole = cap0.get_count();
        if (c.knife) {
            vertex_array_holder& short_cap = c.crossed_next ? cap1 : cap0;
            const _st_polyline& end = c.crossed_next ? p.rec[2] : p.rec[0];
            const Point& V = c.crossed_next ? V2 : V0;
            const Point& cap_vector = c.crossed_next ? p.cap_end : p.cap_start;
            vah_knife_cut(short_cap, j.cut_core, j.cut_fade, V - end.T - end.R + cap_vector);
            // The knife really takes something away.
            const std::vector<recorded_vertex> cut = vertices_of(short_cap);
            const std::vector<recorded_vertex>& uncut = (c.crossed_next ? e1 : e0).v;
            bool changed = cut.size() != uncut.size();
            for (size_t i = 0; !changed && i < cut.size(); ++i)
                changed = cut[i].x != uncut[i].x || cut[i].y != uncut[i].y;
            EXPECT_TRUE(changed);
        }

        const std::vector<recorded_vertex> got = draw_single(p);
        const size_t caps = size_t(cap0.get_count() + cap1.get_count());
        ASSERT_GE(got.size(), caps);
        const std::vector<recorded_vertex> tail(got.end() - long(caps), got.end());
        expected ex;
        ex.append(vertices_of(cap0));
        ex.append(vertices_of(cap1));
        expect_vertices(tail, ex.v);
        if (!c.knife) {
            EXPECT_EQ(cap0.get_count() + cap1.get_count(), 2 * whole);
        }
    }
}
