#include "polyline/emission.h"

#include <GL/gl.h>
#include <cmath>

#include "holder/knife_cut.h"
#include "polyline/polyline.h"
#include "polyline/round_arc.h"

namespace meshpanel {

// Checked here rather than in the header: an exact comparison of doubles in a header
// warns in every program that includes it with -Wfloat-equal.
static_assert(default_miter_switch_cos == 0.979386, "the default miter limit keeps the old switch");

namespace {

// The finest angle step a round joint may take. An arc spans at most half a turn, so at
// this step it needs some 90 pairs, which stays inside the arc walker's guard of 102
// pairs; the pixel-based step alone would need more than that once t + r passes about 96
// pixels, and the arc would stop short of the leaving segment.
const float round_joint_min_dangle = static_cast<float>(ostrel_pi / 90);

float round_joint_dangle(float t, float r) {
    const float dangle = get_LJ_round_dangle(t, r);
    return dangle < round_joint_min_dangle ? round_joint_min_dangle : dangle;
}

// A rim band whose inner edge (Q0, Q1) is opaque and whose outer edge (Q2, Q3) fades to
// alpha 0; the four corners are in strip order.
void push_rim(vertex_array_holder& holder, const Point& Q0, const Point& Q1, const Point& Q2,
              const Point& Q3, const Color& k0, const Color& k1, const Color& k2, const Color& k3) {
    holder.push_strip_quad(Q0, Q1, Q2, Q3, k0, k1, k2, k3, false, false, true, true);
}

// The cap of one end: the core's end fades out over the length of the cap vector, from
// the core corners at V to the line across the given end point, and two corner triangles
// close the side rims. Returns K5, the corner on the inner fade edge at the end point.
Point push_cap(vertex_array_holder& cap, const Point& V, const Point& cap_vector,
               const _st_polyline& record, const Color& color) {
    const Point& T = record.T;
    const Point& R = record.R;
    const Point K1 = V + T + R;
    const Point K2 = K1 + cap_vector;
    const Point K3 = V + T;
    const Point K4 = V - T;
    const Point K5 = V - T - R + cap_vector;
    const Point K6 = V - T - R;
    cap.push3(K1, K2, K3, color, color, color, true, true, false);
    cap.push3(K2, K3, K5, color, color, color, true, false, true);
    cap.push3(K3, K5, K4, color, color, color, false, true, false);
    cap.push3(K5, K4, K6, color, color, color, true, false, true);
    return K5;
}

// A round cap: a half disc of the core's radius around the core's end V, from T through
// the cap vector (pointing out, of length t) to -T, in two quarter arcs so that each walk
// takes the short way round; then its rim, a half ring from t out to t + r fading to alpha
// 0, as a round joint's. Drawn at once, as a round joint's arcs are, each in turn in the
// scratch holder.
void draw_round_cap(vertex_array_holder& scratch, const Point& V, const Point& cap_vector,
                    const _st_polyline& record, const Color& color) {
    const Point& T = record.T;
    const float t = static_cast<float>(cap_vector.length());
    const float r = static_cast<float>(record.R.length());
    const float dangle = round_joint_dangle(t, r);

    vertex_array_holder& disc = scratch.reset(GL_TRIANGLE_STRIP);
    Point centre = V;
    vectors_to_arc(disc, V, color, color, T, cap_vector, dangle, t, 0, false, &centre);
    vectors_to_arc(disc, V, color, color, cap_vector, -T, dangle, t, 0, false, &centre);
    disc.draw();

    if (!(r > 0)) return;
    Color faded = color;
    faded.a = 0.0f;
    vertex_array_holder& rim = scratch.reset(GL_TRIANGLE_STRIP);
    vectors_to_arc(rim, V, color, faded, T, cap_vector, dangle, t, t + r, false, nullptr);
    vectors_to_arc(rim, V, color, faded, cap_vector, -T, dangle, t, t + r, false, nullptr);
    rim.draw();
}

// std::fmax, which the compiler leaves to a library call: the larger of the two, or the
// one that is a number.
inline double larger(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a < b ? b : a;
}

// How far the piece's line reaches from its centre line: the largest core half width plus
// fade at any of its ends.
double piece_reach(const _st_polyline* records) {
    const double first = records[0].T.length() + records[0].R.length();
    const double arriving = records[1].T_in.length() + records[1].R_in.length();
    const double leaving = records[1].T.length() + records[1].R.length();
    const double last = records[2].T.length() + records[2].R.length();
    return larger(larger(first, arriving), larger(leaving, last));
}

inline double distance_to_segment(const Point& V, const Point& A, const Point& B) {
    const Point AB = B - A, AV = V - A;
    const double length_squared = AB.x * AB.x + AB.y * AB.y;
    double s = length_squared > 0 ? (AV.x * AB.x + AV.y * AB.y) / length_squared : 0.0;
    // Clamped to 0..1, a parameter that is not a number to 0. The sign of a zero drops out
    // of the length below.
    s = s > 0 ? (s < 1 ? s : 1.0) : 0.0;
    return (AV - AB * s).length();
}

// The piece's line as the test of what sticks out sees it: its given points and records,
// and how far from the joint point a corner may lie and be near enough to both segments for
// certain. The reach itself is measured only for a corner beyond that.
struct piece_outline {
    const Vec2* points;
    const _st_polyline* records;
    double sure_squared;

    double reach() const { return piece_reach(records); }
    // Twice the reach and a pixel or two.
    double allowed() const { return 2 * reach() + 2; }
};

piece_outline outline_of(const Vec2* points, const _st_polyline* records) {
    // Both segments end at the joint point, so a corner nearer to it than the allowed
    // distance is near enough to both; the leaving segment's reach at the joint is at most
    // the line's. The distances to the segments are rounded, with errors of a tiny fraction
    // of the coordinates and lengths involved; a margin far larger than those keeps this
    // shortcut to the corners the full test would keep as well. At coordinates too large for
    // the margin to leave anything, the full test decides alone.
    const double allowed = 2 * (records[1].T.length() + records[1].R.length()) + 2;
    const Point P0(points[0]), P1(points[1]), P2(points[2]);
    const double scale = std::fabs(P0.x) + std::fabs(P0.y) + 3 * (std::fabs(P1.x) + std::fabs(P1.y)) +
                         std::fabs(P2.x) + std::fabs(P2.y) + 4 * allowed;
    const double sure = allowed - 1e-9 * scale;
    return piece_outline{points, records, sure > 0 ? sure * sure : 0.0};
}

// Whether V lies outside the piece's line: farther from both of its segments than twice the
// line's reach and a pixel or two. Corners within that distance may sit off the true outline,
// but no one can see them stick out, so they are kept as they are.
bool sticks_out(const Point& V, const piece_outline& line) {
    const Point P1(line.points[1]);
    if (Point::distance_squared(V, P1) < line.sure_squared) return false;
    const Point P0(line.points[0]), P2(line.points[2]);
    const double allowed = line.allowed();
    return !(distance_to_segment(V, P0, P1) <= allowed) && !(distance_to_segment(V, P1, P2) <= allowed);
}

// A miter's tip lies t / sin(θ/2) out from the joint point when both edges are parallel
// to their segments. Where the widths differ along the segments their outer edges taper,
// and where the taper and the turn nearly cancel, the edges meet far out or nowhere (their
// crossing then is rounding error): a spike, not a miter. Such a tip, beyond the reach any
// miter of this line has at this angle, is treated as the miter limit treats a tip that
// reaches too far: the joint becomes a bevel.
// The angle is the given points', not the core ends': a cap longer than its segment pulls
// the core's end back past the joint, and the angle between the core ends is then not the
// line's.
bool miter_sticks_out(const Point& M2, const piece_outline& line, double miter_switch_cos) {
    if (!sticks_out(M2, line)) return false;
    const Vec2* points = line.points;
    const double reach = line.reach();
    const Point P1(points[1]);
    Point u = P1 - Point(points[0]), v = Point(points[2]) - P1;
    u.normalize();
    v.normalize();
    const double cos_theta = -(u.x * v.x) - u.y * v.y;
    // Sharper than the miter limit, the line itself has no miter here; the anchoring kept
    // it only because a cap longer than its segment bent the core's end.
    if (cos_theta >= miter_switch_cos) return true;
    const double sin_half = std::sqrt(std::fmax(0.0, (1 - cos_theta) / 2));
    return !((M2 - P1).length() * sin_half <= reach + 2 * sin_half);
}

// Where both segments are shorter than the line is wide, their inner edges cross beyond the
// far end of one or both, as much as a width out from the line, and the core quads reaching
// to that crossing draw a slab outside the stroke, on the inner side of the turn. Each corner
// is drawn back along its line from the joint point until it lies across from neither
// segment's far end: it then stays inside both segments' rectangles, its side distance
// shrinking with it. A corner short of both far ends is left where it is.
Point short_of_far_ends(const Point& I, const Point& P0, const Point& P1, const Point& P2) {
    const Point d = I - P1;
    double s[2] = {1, 1};
    const Point ends[2] = {P0, P2};
    for (int i = 0; i < 2; ++i) {
        const Point e = ends[i] - P1;
        const double along = d.x * e.x + d.y * e.y, length_squared = e.x * e.x + e.y * e.y;
        if (along > length_squared) s[i] = length_squared / along;
    }
    if (!(s[0] < 1 && s[1] < 1)) return I;
    return P1 + d * std::fmin(s[0], s[1]);
}
// What the drawn-back corner cuts off one segment's core lies within the other's while that
// core reaches about as far. Beside a core far shorter than its own (a back-step of a hand's
// jitter, a fraction of a pixel against a width of ten or more; a first step of a pixel or
// two whose square cap takes the core half a width on), a core more than a pixel long loses
// a wedge of its inner half beside the joint, some pixels deep, that the short core covers
// next to nothing of. The long segment then keeps its own inner corners at the joint for its
// core and inner rim, which stay within its rectangle; the short one's keep the drawn-back
// corner, within both. Cores of about one length keep the shared corner: what each loses lies
// within the other, and a translucent line would show where both cores covered it.
// `core_first` and `core_last` are where the cores end. Returns which keeps its own: 1 the
// arriving segment, 2 the leaving one, 0 neither.
[[gnu::cold, gnu::noinline]] int draw_back_to_far_ends(Point& I1, Point& I2, const Point& P0, const Point& P1,
                                                       const Point& P2, const _st_polyline& joint,
                                                       Point core_first, Point core_last) {
    I1 = short_of_far_ends(I1, P0, P1, P2);
    I2 = short_of_far_ends(I2, P0, P1, P2);
    const Point e0 = core_first - P1, e2 = core_last - P1;
    const double l0 = e0.x * e0.x + e0.y * e0.y, l2 = e2.x * e2.x + e2.y * e2.y;
    const bool arriving_long = l0 > l2;
    const double longer = arriving_long ? l0 : l2, shorter = arriving_long ? l2 : l0;
    if (!(longer > 1 && longer > 4 * shorter)) return 0;
    // The long segment's inner core corner (its thickness vector points out) lies beyond the
    // short core's end.
    const Point& T = arriving_long ? joint.T_in : joint.T;
    const Point& e = arriving_long ? e2 : e0;
    if (!(-(T.x * e.x) - T.y * e.y > shorter)) return 0;
    return arriving_long ? 1 : 2;
}
// The inner fade corner lies beyond the core corner: where it is across from a far end at
// most, so is the core corner, and both stay.
inline int keep_short_of_far_ends(Point& I1, Point& I2, const Vec2* points, const _st_polyline& joint,
                                  Point core_first, Point core_last) {
    const Point P0(points[0]), P1(points[1]), P2(points[2]);
    const Point d = I2 - P1, e0 = P0 - P1, e2 = P2 - P1;
    if (d.x * e0.x + d.y * e0.y > e0.x * e0.x + e0.y * e0.y && d.x * e2.x + d.y * e2.y > e2.x * e2.x + e2.y * e2.y)
        return draw_back_to_far_ends(I1, I2, P0, P1, P2, joint, core_first, core_last);
    return 0;
}

// The short segment's far core line may meet the long inner core edge only past its joint end
// (a cut ratio above 1: segments about as long as the line is wide, at a right-angled turn of
// a GPS track), out in the turn beyond the short segment. The long core split there reached
// up to a width past the line's outer edge. Where that crossing lies more than a pixel beyond
// the line's reach from both segments, the long core is split at its inner edge's own joint
// end instead, in the joint's colour; returns split_at_joint_end then, else 0. The crossing
// stays the knife's point.
constexpr int split_at_joint_end = 4;
[[gnu::cold, gnu::noinline]] int split_within_the_line(Point& X, const piece_outline& line,
                                                      const _st_polyline& joint) {
    const Point P0(line.points[0]), P1(line.points[1]), P2(line.points[2]);
    const double reach = static_cast<double>(joint.t) + static_cast<double>(joint.r) + 1;
    if (!(distance_to_segment(X, P0, P1) > reach && distance_to_segment(X, P1, P2) > reach)) return 0;
    X = P1 - (joint.crossed_next ? joint.T_in : joint.T);
    return split_at_joint_end;
}

// The inner corner is the outer corner mirrored through the joint point: where the inner
// core edges cross. At a sharp turn between short segments, and where the outer edges are
// nearly parallel (a reversal, whose edges then meet by rounding error, on either side),
// that crossing lies beyond the far end of a segment or behind the joint, up to any
// distance away, and the core quads reaching to it leave the line altogether. Each
// segment's core then has no corner in common with the other's; the joint point itself is
// the one point inside both cores, so every quad that ends there stays within its own
// segment's rectangle. What this cuts off a core (between the joint point, the inner core
// edge and its far end) lies within the other segment's core: the inner edges cross only
// beyond the far ends, so near the joint each inner edge runs inside the other core.
// The inner fade corner lies farther out on the same line; where it alone sticks out, the
// inner rim closes at the inner corner, which the other segment's core covers.
void keep_inner_corners(Point& I1, Point& I2, const piece_outline& line) {
    if (sticks_out(I1, line)) I1 = I2 = Point(line.points[1]);
    if (sticks_out(I2, line)) I2 = I1;
}

}  // namespace

void push_quad(vertex_array_holder& holder, const Point& Q0, const Point& Q1, const Point& Q2,
               const Point& Q3, const Color& k0, const Color& k1, const Color& k2, const Color& k3,
               bool t0, bool t1, bool t2, bool t3, bool reflexed) {
    holder.push3(Q0, Q1, Q2, k0, k1, k2, t0, t1, t2);
    if (reflexed)
        holder.push3(Q1, Q2, Q3, k1, k2, k3, t1, t2, t3);
    else
        holder.push3(Q0, Q2, Q3, k0, k2, k3, t0, t2, t3);
}

bool quad_is_reflexed(const Point& Q0, const Point& Q1, const Point& Q2, const Point& Q3) {
    return Point::distance_squared(Q0, Q2) + Point::distance_squared(Q1, Q3) >
           Point::distance_squared(Q0, Q3) + Point::distance_squared(Q1, Q2);
}

void push_quad_safe(vertex_array_holder& holder, const Point& A, const Color& KA, bool tA,
                    const Point& B, const Color& KB, bool tB) {
    const Point Q0 = holder.get_relative_end(-2);
    const Point Q1 = holder.get_relative_end(-1);
    if (quad_is_reflexed(Q0, Q1, A, B)) {
        holder.push(B, KB, tB);
        holder.push(A, KA, tA);
    } else {
        holder.push(A, KA, tA);
        holder.push(B, KB, tB);
    }
}

namespace {

// The corners of one piece's triangles. S: at the first point's core end, E: at the last
// one's, each 1 and 2 on the outer core and fade edges, 3 and 4 on the inner ones; U and D:
// the arriving and leaving segments' outer core (1) and fade (2) corners at the joint; M: the
// miter tip and its fade corner; I: the inner core and fade corners; X and Y: where a short
// segment's far lines cross the long segment's inner core and fade edges.
struct piece_corners {
    Point P0, P1, P2;
    Point S1, S2, S3, S4, E1, E2, E3, E4;
    Point U1, U2, D1, D2, M1, M2, I1, I2;
    Point X, Y;
};

// The corners as the records place them. The core stops short of the given end points by
// the cap vectors.
piece_corners corners_of(const Vec2* points, const _st_polyline* records, const Point& cap_start,
                         const Point& cap_end) {
    const _st_polyline& first = records[0];
    const _st_polyline& joint = records[1];
    const _st_polyline& last = records[2];
    const Point P0 = Point(points[0]) - cap_start;
    const Point P1 = Point(points[1]);
    const Point P2 = Point(points[2]) - cap_end;

    const Point S1 = P0 + first.T;
    const Point S2 = S1 + first.R;
    const Point S3 = P0 - first.T;
    const Point S4 = S3 - first.R;
    const Point E1 = P2 + last.T;
    const Point E2 = E1 + last.R;
    const Point E3 = P2 - last.T;
    const Point E4 = E3 - last.R;
    // The outer fade corners at the joint move one unit along their segments at sharp
    // turns (C is (0, 0) at gentle ones), so the two outer rims overlap a little.
    const Point U1 = P1 + joint.T_in;
    const Point U2 = U1 + joint.R_in + first.C;
    const Point D1 = P1 + joint.T;
    const Point D2 = D1 + joint.R - joint.C;
    const Point M1 = P1 + joint.joint_T;
    const Point M2 = M1 + joint.joint_R;
    const Point I1 = joint.inner_crossed ? joint.cut_core : P1 - joint.joint_T;
    const Point I2 = joint.inner_crossed ? joint.cut_fade : I1 - joint.joint_R;
    return piece_corners{P0, P1, P2, S1, S2, S3, S4, E1, E2, E3, E4, U1, U2, D1, D2, M1, M2, I1, I2,
                         joint.cut_core, joint.cut_fade};
}

// A hairline along an axis has a hard core half a pixel to either side and no fade; the
// segment of a thin line it meets has a core of a tenth of a pixel and a faint fade. Where
// that segment's far core line cuts the hairline's inner core edge (a sharp turn of a chart
// sampled every pixel or two), the cores meet at the cut, as two cores of one width do: the
// rest of the hairline's core up to the joint is left to the other core. But that core is
// far narrower: near the joint the hairline's core reaches past it, out into the other
// segment's faint outer rim, and a wedge of the hard core goes undrawn there, the pixel
// centres along the hairline's inner edge at the joint left with half the ink or less. The
// hairline then keeps its whole core up to the joint, its own inner corner (1 the arriving
// segment, 2 the leaving one), and so does the other segment's core: ended at the cut, it put
// a vertex on the piece's far core line, which the next piece crosses with one straight edge,
// and on whole-pixel input that cut is a pixel centre (a slanted unit step's midpoint, on the
// hairline's edge) that neither piece covered. Whole, that core adds a sliver a tenth of a
// pixel wide inside the hairline's. Its inner rim still ends at the cut. Returns 0 elsewhere.
inline int keep_the_hairline_core_whole(const _st_polyline& joint) {
    if (!joint.hairline_meets_thin || !joint.core_crossed) return 0;
    return joint.R_in.is_zero() ? 1 : 2;
}

// The crossing points, on the long segment's inner core and fade edges across from the
// short segment's far end. A crossing that falls beyond the long edge's far end (a parameter
// below 0, which the anchoring's cut_ratio already counts as 0) is taken at that far end,
// where the ratio puts it; far beyond it, it would stick out of the line. Where the core is
// crossed, the crossing is the inner corner. Returns which segment keeps its own inner
// corners for its core and inner rim (see keep_short_of_far_ends and
// keep_the_hairline_core_whole): 0 neither; or split_at_joint_end (see split_within_the_line).
int place_inner_corners(piece_corners& k, const _st_polyline& joint, const piece_outline& given) {
    int own = 0;
    if (joint.core_crossed || joint.fade_crossed) {
        if (sticks_out(k.X, given))
            k.X = joint.crossed_next ? k.S3 : k.E3;
        else if (joint.cut_ratio > 1)
            own = split_within_the_line(k.X, given, joint);
        if (sticks_out(k.Y, given)) k.Y = joint.crossed_next ? k.S4 : k.E4;
    }
    if (joint.core_crossed) {
        // The inner core edges cross before the joint: the crossing is the inner corner.
        // Without a fade crossing there is no crossing of the fade edges either, so the
        // inner fade corner lies beyond the new inner corner by the long segment's own fade
        // vector, X being on that segment's inner core edge. The joint's fade vector runs
        // along the bisector, r / sin(θ/2) long: at a sharp turn of short segments it put the
        // corner pixels beyond the stroke's edge, and the inner rim spilled out that far.
        k.I1 = k.X;
        k.I2 = joint.fade_crossed ? k.Y : k.X - (joint.crossed_next ? joint.R_in : joint.R);
    }
    // Where only the fade edges cross, the inner corner is still the mirrored one, and a
    // back-step far shorter than the width leaves it beyond both far ends just the same.
    if (!joint.core_crossed && !own)
        own = keep_short_of_far_ends(k.I1, k.I2, given.points, joint, k.P0, k.P2);
    keep_inner_corners(k.I1, k.I2, given);
    if (!own) own = keep_the_hairline_core_whole(joint);
    return own;
}

// The two cores, meeting at the inner corner; where only the fade edges cross, the long
// segment's core is split at X, on its inner core edge across from the short segment's far
// end, and cm is the colour there.
// Where the cores cross, the inner corner lies on the short segment's far core line, and the
// triangle from it to that line's two ends has next to no area; it is drawn all the same.
// Rounded to float, the corner falls a hair to either side of the line, and without that
// triangle the short segment's core ends on a broken edge beside the next piece's straight
// one: on whole-pixel input the crack between them runs through pixel centres, which neither
// piece then covers.
//
// This step and the next are always inlined into anchor_late: left to itself the compiler
// calls them, and handing the corners and colours over to calls of their own costs some 45
// instructions a piece.
[[gnu::always_inline]] inline void
push_cores(vertex_array_holder& holder, const piece_corners& k, const _st_polyline& joint,
           const Color& c0, const Color& c1, const Color& c2, const Color& cm) {
    const Point &S1 = k.S1, &S3 = k.S3, &E1 = k.E1, &E3 = k.E3, &U1 = k.U1, &D1 = k.D1, &I1 = k.I1, &X = k.X;
    if (joint.fade_crossed && !joint.core_crossed && joint.cut_ratio > cri_core_adapt) {
        if (joint.crossed_next) {
            holder.push3(I1, D1, E1, c1, c1, c2, false, false, false);
            holder.push3(I1, E1, E3, c1, c2, c2, false, false, false);
            holder.push3(S1, U1, I1, c0, c1, c1, false, false, false);
            holder.push3(S1, X, I1, c0, cm, c1, false, false, false);
            holder.push3(S1, X, S3, c0, cm, c0, false, false, false);
        } else {
            holder.push3(S1, U1, I1, c0, c1, c1, false, false, false);
            holder.push3(I1, S1, S3, c1, c0, c0, false, false, false);
            holder.push3(I1, D1, E1, c1, c1, c2, false, false, false);
            holder.push3(I1, X, E1, c1, cm, c2, false, false, false);
            holder.push3(E3, X, E1, c2, cm, c2, false, false, false);
        }
    } else {
        holder.push3(S1, U1, I1, c0, c1, c1, false, false, false);
        holder.push3(I1, S1, S3, c1, c0, c0, false, false, false);
        holder.push3(I1, D1, E1, c1, c1, c2, false, false, false);
        holder.push3(I1, E1, E3, c1, c2, c2, false, false, false);
    }
}

// Where only the fade edges cross, two triangles close the gap between the long segment's
// inner core edge at X and the short segment's far inner core corner, meeting at its middle
// Q. Each segment's inner rim reaches a fade's width before it fades out: where the two
// cores lie closer than two fades (the arms of a sharp turn of a thin line, a pixel or less
// apart), both rims still show at the middle, and fading the gap out there left a valley
// between the arms, fainter than either arm's own rim, where the stroke covers most of the
// pixel. The middle then keeps what one rim has at that distance; farther apart it fades
// out as before.
inline bool rims_meet(const Point& X, const Point& far_core_corner, float r) {
    const double reach = 2.0 * r;
    return Point::distance_squared(X, far_core_corner) < reach * reach;
}

// The two triangles of such a gap, meeting at its middle Q, which keeps one rim's alpha
// there where the rims meet and fades out otherwise.
inline void push_gap_between_the_rims(vertex_array_holder& holder, const Point& I1, const Point& X,
                                      const Point& far_core_corner, const Color& c1, const Color& cm,
                                      const Color& c_far, float r) {
    const Point Q = Point::midpoint(X, far_core_corner);
    if (!rims_meet(X, far_core_corner, r)) {
        holder.push3(I1, X, Q, c1, cm, c1, false, false, true);
        holder.push3(I1, far_core_corner, Q, c1, c_far, c1, false, false, true);
        return;
    }
    Color middle = c1;
    const double half = 0.5 * std::sqrt(Point::distance_squared(X, far_core_corner));
    middle.a = static_cast<float>(c1.a * (1 - half / r));
    holder.push3(I1, X, Q, c1, cm, middle, false, false, false);
    holder.push3(I1, far_core_corner, Q, c1, c_far, middle, false, false, false);
}

// The inner rims. Where the fade edges cross, the long segment's inner rim ends on the short
// segment's far lines; with the cores uncrossed, two triangles fill the gap between X and
// the inner corner.
[[gnu::always_inline]] inline void
push_inner_rims(vertex_array_holder& holder, const piece_corners& k, const _st_polyline& joint,
                const Color& c0, const Color& c1, const Color& c2, const Color& cm) {
    if (!joint.fade_crossed) {
        push_rim(holder, k.I1, k.S3, k.I2, k.S4, c1, c0, c1, c0);
        push_rim(holder, k.I1, k.E3, k.I2, k.E4, c1, c2, c1, c2);
        return;
    }
    const Color& cx = joint.core_crossed ? c1 : cm;
    if (joint.crossed_next) {
        push_rim(holder, k.X, k.S3, k.Y, k.S4, cx, c0, c1, c0);
        if (!joint.core_crossed) push_gap_between_the_rims(holder, k.I1, k.X, k.E3, c1, cm, c2, joint.r);
    } else {
        push_rim(holder, k.X, k.E3, k.Y, k.E4, cx, c2, c1, c2);
        if (!joint.core_crossed) push_gap_between_the_rims(holder, k.I1, k.X, k.S3, c1, cm, c0, joint.r);
    }
}

// The two cores and inner rims where one segment keeps its own inner corners at the joint (own:
// 1 the arriving one, 2 the leaving one, the cores uncrossed; where the fade edges cross, the
// long core is whole and needs no split at X) and the other the joint's; or, own
// split_at_joint_end, where the long core is split at its inner edge's joint end, in the
// joint's colour.
[[gnu::noinline]] void push_cores_keeping_own(vertex_array_holder& holder, const piece_corners& k,
                                              const _st_polyline& joint, const Color& c0, const Color& c1,
                                              const Color& c2, int own) {
    if (own == split_at_joint_end) {
        push_cores(holder, k, joint, c0, c1, c2, c1);
        push_inner_rims(holder, k, joint, c0, c1, c2, c1);
        return;
    }
    Point A1 = k.I1, A2 = k.I2, L1 = k.I1, L2 = k.I2;
    if (own == 1) {
        A1 = k.P1 - joint.T_in;
        A2 = A1 - joint.R_in;
    } else {
        L1 = k.P1 - joint.T;
        L2 = L1 - joint.R;
    }
    // Beside a hairline kept whole, the other core runs whole up to the joint as well (its
    // inner rim still ends at the cut): see keep_the_hairline_core_whole.
    Point A_core = A1, L_core = L1;
    if (own == keep_the_hairline_core_whole(joint)) {
        if (own == 2)
            A_core = k.P1 - joint.T_in;
        else
            L_core = k.P1 - joint.T;
    }
    holder.push3(k.S1, k.U1, A_core, c0, c1, c1, false, false, false);
    holder.push3(A_core, k.S1, k.S3, c1, c0, c0, false, false, false);
    holder.push3(L_core, k.D1, k.E1, c1, c1, c2, false, false, false);
    holder.push3(L_core, k.E1, k.E3, c1, c2, c2, false, false, false);
    push_rim(holder, A1, k.S3, A2, k.S4, c1, c0, c1, c0);
    push_rim(holder, L1, k.E3, L2, k.E4, c1, c2, c1, c2);
}

// The joint's fill between the two outer core corners; a round one is a fan from the inner
// corner along the arc of radius t, covering the bevel too, drawn at once from the scratch
// holder.
void fill_joint(vertex_array_holder& holder, vertex_array_holder& scratch, const piece_corners& k,
                const _st_polyline& joint, signed char style, const Color& c1) {
    switch (style) {
    case LJ_miter:
        holder.push3(k.U1, k.D1, k.M1, c1, c1, c1, false, false, false);
        // A miter is the bevel plus its tip.
        holder.push3(k.U1, k.D1, k.I1, c1, c1, c1, false, false, false);
        break;
    case LJ_bevel:
        holder.push3(k.U1, k.D1, k.I1, c1, c1, c1, false, false, false);
        break;
    case LJ_round: {
        vertex_array_holder& arc = scratch.reset(GL_TRIANGLE_STRIP);
        Point apex = k.I1;
        vectors_to_arc(arc, k.P1, c1, c1, joint.T_in, joint.T, round_joint_dangle(joint.t, joint.r),
                       joint.t, 0, false, &apex);
        arc.draw();
        break;
    }
    default:
        break;
    }
}

// A miter's fade corner lies r / sin(θ/2) beyond its core tip, θ the angle between the two
// segments: at a sharp turn its rims fade out along the tip over many times a side's fade,
// and a faint whisker runs on for pixels past the point where the stroke's visible edges
// meet (t + r/2 from both centre lines), at a chart's spikes or a stroke's sharp hooks.
// Each rim is cut off across the tip half a fade beyond that point, as a side's fade ends
// half a fade beyond its visible edge; along the sides, where the rims run parallel to the
// core edges, they stay as they were.
[[gnu::cold, gnu::noinline]] void rim_miter_cut_across_the_tip(vertex_array_holder& holder, const piece_corners& k,
                                                              const _st_polyline& joint, const Color& c1,
                                                              double fade_squared) {
    const double fade_length = std::sqrt(fade_squared);
    const Point along = joint.joint_R * (1.0 / fade_length);
    const double to_cut = 0.5 * (fade_length + joint.r);
    const Point cut = k.M1 + along * to_cut;
    // Where the cut crosses the tip's own line, the fade has run this far of its way.
    Color at_cut = c1;
    at_cut.a = static_cast<float>(c1.a * (1.0 - to_cut / fade_length));
    // Each side's fade edge, from its fade corner to the tip's, meets the cut here.
    const auto fade_at_cut = [&](const Point& fade) {
        const Point edge = k.M2 - fade, rest = cut - fade;
        const double run = edge.x * along.x + edge.y * along.y;
        double s = run > 0 ? (rest.x * along.x + rest.y * along.y) / run : 1.0;
        s = s > 0 ? (s < 1 ? s : 1.0) : 0.0;
        return fade + edge * s;
    };
    const Point FD = fade_at_cut(k.D2), FU = fade_at_cut(k.U2);
    // The fill beyond the core tip up to the cut, then each side's rim up to it.
    holder.push3(k.D1, k.M1, cut, c1, c1, at_cut, false, false, false);
    holder.push3(k.M1, cut, k.U1, c1, at_cut, c1, false, false, false);
    holder.push3(cut, k.D1, FD, at_cut, c1, c1, false, false, true);
    holder.push3(k.D1, FD, k.D2, c1, c1, c1, false, true, true);
    holder.push3(cut, k.U1, FU, at_cut, c1, c1, false, false, true);
    holder.push3(k.U1, FU, k.U2, c1, c1, c1, false, true, true);
}

// The joint's rim beyond its fill; a round one is a ring from the core's radius t out to
// t + r, fading to alpha 0.
void rim_joint(vertex_array_holder& holder, vertex_array_holder& scratch, const piece_corners& k,
               const _st_polyline& joint, signed char style, const Color& c1) {
    switch (style) {
    case LJ_miter: {
        // The tip's fade longer than four times a side's (the segments less than 29 degrees
        // apart, where the whisker shows): the rims are cut across the tip.
        const double fade_squared = joint.joint_R.x * joint.joint_R.x + joint.joint_R.y * joint.joint_R.y;
        if (fade_squared > 16.0 * joint.r * joint.r && joint.r > 0) {
            rim_miter_cut_across_the_tip(holder, k, joint, c1, fade_squared);
            break;
        }
        push_rim(holder, k.M1, k.D1, k.M2, k.D2, c1, c1, c1, c1);
        push_rim(holder, k.M1, k.U1, k.M2, k.U2, c1, c1, c1, c1);
        break;
    }
    case LJ_bevel:
        // An arriving hairline along an axis has no fade: its fade corner is its core corner
        // with alpha 0, and the band's diagonal from there would fade the bevel out from the
        // hard core's very corner, a notch at the joint where that corner lies on a pixel
        // centre. The band is then split along its other diagonal, from the opaque corner.
        if (k.U2.x == k.U1.x && k.U2.y == k.U1.y)
            push_rim(holder, k.D1, k.U1, k.D2, k.U2, c1, c1, c1, c1);
        else
            push_rim(holder, k.U1, k.D1, k.U2, k.D2, c1, c1, c1, c1);
        break;
    case LJ_round: {
        vertex_array_holder& arc = scratch.reset(GL_TRIANGLE_STRIP);
        Color c1_faded = c1;
        c1_faded.a = 0.0f;
        vectors_to_arc(arc, k.P1, c1, c1_faded, joint.T_in, joint.T, round_joint_dangle(joint.t, joint.r),
                       joint.t, joint.t + joint.r, false, nullptr);
        arc.draw();
        break;
    }
    default:
        break;
    }
}

// Caps, built apart so the short segment's cap can be trimmed along the long segment's
// inner edge before it joins the piece's one draw. A round cap's arcs are strips of their
// own: the knife, which cuts triangles, leaves them whole.
void push_caps(vertex_array_holder& holder, vertex_array_holder& scratch, const Vec2* points,
               const Color* colors, const _st_polyline* records, int count, const Point& cap_start,
               const Point& cap_end, signed char cap_style) {
    const _st_polyline& joint = records[1];
    const int ends[2] = {0, count - 1};
    const Point cap_vectors[2] = {cap_start, cap_end};
    for (int k = 0; k < 2; ++k) {
        vertex_array_holder& cap = scratch.reset(GL_TRIANGLES);
        const int j = ends[k];
        const Point& cap_vector = cap_vectors[k];
        const Point V = Point(points[j]) - cap_vector;
        if (!cap_vector.non_zero()) continue;
        if (cap_style == LC_round) {
            draw_round_cap(scratch, V, cap_vector, records[j], colors[j]);
            continue;
        }
        const Point K5 = push_cap(cap, V, cap_vector, records[j], colors[j]);

        // knife and crossed_next carry meaning only once the fade edges have crossed.
        if (joint.fade_crossed && joint.knife && (k == 1) == joint.crossed_next)
            vah_knife_cut(cap, joint.cut_core, joint.cut_fade, K5);
        holder.push(cap);
    }
}

}  // namespace

void anchor_late(const Vec2* points, const Color* colors, _st_polyline* records, int count,
                 Point cap_start, Point cap_end, signed char cap_style, double miter_switch_cos,
                 const Vec2* line_points) {
    // Whether a corner sticks out is measured from the line's own points. A butt, square or
    // round cap moves the piece's end to where the cap ends, up to t + r beyond the line's
    // end point; measured from there, the inner corner of a reversal or of a short segment
    // next to the cap could be kept up to t + r farther out past the end than beside a
    // fading cap, well past the cap's own extent (t + r for square and round, r/2 for
    // butt), whose vertices lie within the piece's reach of the end point anyway. For a
    // fading cap the two are the same points.
    const Vec2* given = line_points ? line_points : points;
    const _st_polyline& joint = records[1];
    const Color& c0 = colors[0];
    const Color& c1 = colors[1];
    const Color& c2 = colors[2];

    vertex_array_holder holder;
    holder.set_gl_draw_mode(GL_TRIANGLES);
    // The round joint's two arcs and the two caps each need a holder of their own, but
    // never two at once: each arc is drawn, and each cap appended, before the next is begun.
    // They take turns in one, which keeps a call's stack to two holders.
    vertex_array_holder scratch;

    piece_corners k = corners_of(points, records, cap_start, cap_end);

    // Where a short segment is crossed, the long segment's inner edge ends at a point of
    // its own length; its colour runs from the long segment's far end (ratio 0) to c1.
    Color cm = c1;
    if (joint.core_crossed || joint.fade_crossed) {
        const float s = static_cast<float>(std::sqrt(static_cast<double>(joint.cut_ratio)));
        cm = joint.crossed_next ? Color_between(c0, c1, s) : Color_between(c1, c2, 1.0f - s);
    }

    // How far the line reaches here, against which corners are found to stick out.
    const piece_outline line = outline_of(given, records);
    const signed char style = joint.joint == LJ_miter && miter_sticks_out(k.M2, line, miter_switch_cos)
                                  ? LJ_bevel
                                  : joint.joint;
    const int own = place_inner_corners(k, joint, line);

    if (own) {
        push_cores_keeping_own(holder, k, joint, c0, c1, c2, own);
        // A hairline kept whole meets the joint's fill at its own inner corner, not inside
        // its core.
        if (own == keep_the_hairline_core_whole(joint)) k.I1 = own == 1 ? k.P1 - joint.T_in : k.P1 - joint.T;
    } else {
        push_cores(holder, k, joint, c0, c1, c2, cm);
        push_inner_rims(holder, k, joint, c0, c1, c2, cm);
    }
    fill_joint(holder, scratch, k, joint, style, c1);
    push_rim(holder, k.U1, k.S1, k.U2, k.S2, c1, c0, c1, c0);  // the outer rims of the segments
    push_rim(holder, k.D1, k.E1, k.D2, k.E2, c1, c2, c1, c2);
    rim_joint(holder, scratch, k, joint, style, c1);
    push_caps(holder, scratch, points, colors, records, count, cap_start, cap_end, cap_style);
    holder.draw();
}

}  // namespace meshpanel
