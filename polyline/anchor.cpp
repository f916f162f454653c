// Joint anchoring: the thickness and fade vectors of a three-point piece, turned to the
// outer side of its turn, the outer corner of the joint, the joint style, and the crossing
// points where one segment is shorter than the line is wide.
#include "polyline/anchor.h"

#include <cmath>
#include <cstring>

#include "polyline/detail/pieces.h"
#include "polyline/emission.h"
#include "holder/messages.h"
#include "polyline/thickness.h"

namespace meshpanel {

namespace {

// Below this cosine the piece is straight: a turn of less than about 0.81 degrees.
constexpr double straight_cos = -0.9999;

// A point narrower than one pixel is drawn fainter rather than thinner.
inline bool is_thin(double w) { return w >= 0 && w < 1; }

inline bool scales_cap(const polyline_opt& opt) {
    return opt.fade_scaled && !opt.cap_fade_unscaled;
}

// Which way the pair of vectors of one segment end faces: its fade vector, or its thickness
// vector where there is no fade (r = 0).
inline const Point& facing(const Point& T, const Point& R) { return R.is_zero() ? T : R; }

// Turns the pair (T, R) of one segment end: `turn` decides on R, and T takes R's signs.
// A zero R (r = 0: a one-pixel line along an axis, a negative width, a fade scaled to
// nothing) faces no side, and taking its signs would turn T off its segment's perpendicular
// (every component made non-positive); T is then turned by the same test itself.
template <class Turn>
void turn_pair(Point& T, Point& R, Turn turn) {
    turn(R);
    if (R.is_zero())
        turn(T);
    else
        T.follow_signs(R);
}

// One line across a segment's far end tested against the other segment's inner edge,
// which runs from edge_far (the far end, parameter 0) to edge_joint (the joint, 1).
struct crossing {
    bool held;     // the crossing lies within both segments
    Point at;      // the crossing point
    double along;  // its parameter along the inner edge
};

// When the two lines are parallel or coincide there is no single crossing, and intersect
// leaves the parameter unwritten (and puts its point at the origin or on the first line).
// The edge is then taken as uncut: the crossing falls back to the edge's own far end,
// parameter 0, which lies on the edge and inside the band; a cut_ratio of 0 is below the
// ratio at which the long segment's core is split, and its colour is the far end point's.
inline crossing cross(const Point& across_a, const Point& across_b, const Point& edge_far,
               const Point& edge_joint) {
    crossing c{false, Point(), 0.0};
    const int n = Point::intersect(across_a, across_b, edge_far, edge_joint, c.at, nullptr, &c.along);
    if (n == 0 || n == 2) {
        c.at = edge_far;
        c.along = 0.0;
        return c;
    }
    c.held = (n == 1);
    return c;
}

// The point of the inner edge edge_far -> edge_joint nearest, by parameter, to a crossing
// that may lie beyond either end of it.
Point on_edge(const crossing& c, const Point& edge_far, const Point& edge_joint) {
    if (c.held) return c.at;
    double s = c.along;
    if (!(s > 0)) s = 0;  // also a NaN parameter
    if (s > 1) s = 1;
    return edge_far + (edge_joint - edge_far) * s;
}

// Whether two values are the same bits: then every computation made from them agrees.
inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool same_bits(const Point& a, const Point& b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y); }

inline bool is_shaped_cap(signed char cap) { return cap == LC_butt || cap == LC_round || cap == LC_square; }

// A butt, square or round cap at the end point P, where the line leaves along the unit
// vector `outward` with core thickness t and fade r. Writes the cap's band vector, from the
// core's end to where the cap's rims have faded to 0, and returns that far end.
//
// The side edges of a line lie where its alpha passes 1/2, t + r/2 from the centre line:
// half the nominal width. A butt cap puts that line through the end point, so its core
// stops r/2 short of it; a square cap puts it half a width beyond, so its core reaches t
// past the end point. A round cap is centred on the end point: its band vector is the
// radius t of its core, pointing out, and the core of the line stops at the end point.
Point shaped_cap(signed char cap, const Point& P, const Point& outward, double t, double r, Point& band) {
    if (cap == LC_round) {
        band = outward * t;
        return P + band;
    }
    const double core_end = cap == LC_square ? t : -0.5 * r;
    band = outward * r;
    return P + outward * (core_end + r);
}

}  // namespace

void same_side_of_line(Point& V, const Point& ref, const Point& a, const Point& b) {
    const bool ref_side = Point::signed_area(a + ref, a, b) >= 0;
    const bool v_side = Point::signed_area(a + V, a, b) >= 0;
    if (ref_side != v_side) V.opposite();
}

namespace {

// The working values of one piece between the anchoring's steps. The segment vectors at the
// joint: the arriving segment's at w0 (its far end) and w1 (the joint), the leaving one's at
// w1 and w2, turned first to the outer side of the turn and then, for the crossing tests, to
// the inner side.
struct piece_frame {
    Point P0, P1, P2;    // the given points
    Point P0c, P2c;      // where the core ends: short of where the caps end
    double w0, w1, w2;
    bool varying;        // the widths differ (a NaN width counts as differing)
    width_t_r tr0, tr1, tr2;

    // The first and the last segment at their end points' widths, before they are turned.
    Point T0, R0, C0;
    Point T2, R2, C2;
    double t0 = 0, r0 = 0, t2 = 0, r2 = 0;

    Point Ta0, Ra0, Ta1, Ra1, Tl1, Rl1, Tl2, Rl2;
    Point u, v;          // the segments' unit directions
    double t1 = 0, r1 = 0;
    double cos_theta = 0;
    bool near_straight = false;
    // Exactly one segment has no fade at the joint (a line of a pixel or less along an axis
    // meeting one off the axes): the two sides' fade edges are not parallel to their core
    // edges in the same ratio.
    bool fades_differ = false;
};

// Lines thinner than a pixel keep the width table's thinnest core and fade out instead:
// their alpha is scaled by the width.
void fade_thin_points(const Color* colors, const double* widths, Color* piece_colors) {
    for (int i = 0; i < 3; ++i) {
        piece_colors[i] = colors[i];
        const double w = widths[i];
        if (is_thin(w)) piece_colors[i].a = static_cast<float>(piece_colors[i].a * (w - std::trunc(w)));
    }
}

// Each distinct width's t and r once, and the first and last segments' vectors at their end
// points; a segment end whose points and width are the same bits as another's has the same
// vectors, so the later steps copy them rather than make them again.
void end_segments(piece_frame& f, const Vec2* points, const double* widths, piece_context& line) {
    f.P0 = Point(points[0]);
    f.P1 = Point(points[1]);
    f.P2 = Point(points[2]);
    f.w0 = widths[0];
    f.w1 = widths[1];
    f.w2 = widths[2];
    f.varying = (f.w0 != f.w1) || (f.w1 != f.w2);
    f.tr0 = line.t_r(f.w0);
    f.tr1 = same_bits(f.w1, f.w0) ? f.tr0 : line.t_r(f.w1);
    f.tr2 = same_bits(f.w2, f.w1) ? f.tr1 : line.t_r(f.w2);
    segment_T_R_C(f.P1, f.P2, f.w2, f.tr2, &f.T2, &f.R2, &f.C2, &f.r2, &f.t2);
    segment_T_R_C(f.P0, f.P1, f.w0, f.tr0, &f.T0, &f.R0, &f.C0, &f.r0, &f.t0);
}

// First point: its record faces away from P2, the outer side of the turn. The joint's
// arriving vectors start from the same segment.
void first_record(piece_frame& f, _st_polyline* rec) {
    Point T = f.T0, R = f.R0;
    if (f.varying) {
        segment_T_R_C(f.P0, f.P1, f.w1, f.tr1, &rec[1].T_in, &rec[1].R_in, nullptr, nullptr, nullptr);
    } else {
        rec[1].T_in = T;
        rec[1].R_in = R;
    }
    turn_pair(T, R, [&](Point& V) { Point::anchor_outward(V, f.P1, f.P2, false); });
    rec[0].C = f.C0;
    rec[0].T = T;
    rec[0].R = R;
    rec[0].t = static_cast<float>(f.t0);
    rec[0].r = static_cast<float>(f.r0);
    rec[0].joint = LJ_end;
    rec[0].core_crossed = rec[0].fade_crossed = false;
}

// The cap vectors, and where the caps end: the given end points, unless a butt, square or
// round cap moves them. The core ends short of that by the cap vectors; the caps fade out
// over the rest.
void cap_ends(piece_frame& f, const polyline_opt& opt, bool cap_first, bool cap_last, Point& cap_start,
              Point& cap_end, Point& end_first, Point& end_last) {
    cap_start.clear();
    cap_end.clear();
    end_first = f.P0;
    end_last = f.P2;
    if (cap_first) {
        cap_start = -f.C0;
        if (scales_cap(opt)) cap_start *= opt.fade_scale;
        if (is_shaped_cap(opt.cap)) end_first = shaped_cap(opt.cap, f.P0, -f.C0, f.t0, f.r0, cap_start);
    }
    if (cap_last) {
        cap_end = f.C2;
        if (scales_cap(opt)) cap_end *= opt.fade_scale;
        if (is_shaped_cap(opt.cap)) end_last = shaped_cap(opt.cap, f.P2, f.C2, f.t2, f.r2, cap_end);
    }
    f.P0c = end_first - cap_start;
    f.P2c = end_last - cap_end;
}

// The segment vectors at the joint, between the cores' ends, and the joint's record of the
// leaving segment.
void joint_segments(piece_frame& f, _st_polyline* rec) {
    const bool first_uncapped = same_bits(f.P0c, f.P0);
    const bool last_uncapped = same_bits(f.P2c, f.P2);
    if (first_uncapped) {
        f.Ta0 = f.T0;
        f.Ra0 = f.R0;
        f.u = f.C0;
    } else {
        segment_T_R_C(f.P0c, f.P1, f.w0, f.tr0, &f.Ta0, &f.Ra0, &f.u, nullptr, nullptr);
    }
    if (f.varying) {
        segment_T_R_C(f.P0c, f.P1, f.w1, f.tr1, &f.Ta1, &f.Ra1, nullptr, nullptr, nullptr);
    } else {
        f.Ta1 = f.Ta0;
        f.Ra1 = f.Ra0;
    }
    Point C1;
    if (last_uncapped && same_bits(f.w1, f.w2)) {
        f.Tl1 = f.T2;
        f.Rl1 = f.R2;
        C1 = f.C2;
        f.t1 = f.t2;
        f.r1 = f.r2;
    } else {
        segment_T_R_C(f.P1, f.P2c, f.w1, f.tr1, &f.Tl1, &f.Rl1, &C1, &f.r1, &f.t1);
    }
    f.v = C1;
    if (!f.varying) {
        f.Tl2 = f.Tl1;
        f.Rl2 = f.Rl1;
    } else if (last_uncapped) {
        f.Tl2 = f.T2;
        f.Rl2 = f.R2;
    } else {
        segment_T_R_C(f.P1, f.P2c, f.w2, f.tr2, &f.Tl2, &f.Rl2, nullptr, nullptr, nullptr);
    }
    rec[1].T = f.Tl1;
    rec[1].R = f.Rl1;
    rec[1].C = C1;
    rec[1].t = static_cast<float>(f.t1);
    rec[1].r = static_cast<float>(f.r1);
    rec[1].core_crossed = rec[1].fade_crossed = false;
    rec[2].T_in = f.Tl2;
    rec[2].R_in = f.Rl2;
}

// The angle at the joint. At gentle turns (above 90 degrees) the outer fade corners need no
// push along the segments, so those directions are cleared.
void joint_angle(piece_frame& f, _st_polyline* rec) {
    Point uv;
    Point::dot(f.u, f.v, uv);
    f.cos_theta = -uv.x - uv.y;
    f.near_straight = f.cos_theta < straight_cos;
    if (f.cos_theta < 0) {
        rec[0].C.clear();
        rec[1].C.clear();
    }
}

// Outward: each segment's vectors point away from the other segment's far end.
void turn_outward(piece_frame& f, _st_polyline* rec) {
    Point::anchor_outward(f.Ta0, f.P1, f.P2c, false);
    f.Ra0.follow_signs(f.Ta0);
    Point::anchor_outward(f.Ta1, f.P1, f.P2c, false);
    f.Ra1.follow_signs(f.Ta1);
    rec[1].T_in.follow_signs(f.Ta1);
    rec[1].R_in.follow_signs(f.Ta1);

    Point::anchor_outward(f.Tl1, f.P1, f.P0c, false);
    f.Rl1.follow_signs(f.Tl1);
    rec[1].T.follow_signs(f.Tl1);
    rec[1].R.follow_signs(f.Tl1);
    Point::anchor_outward(f.Tl2, f.P1, f.P0c, false);
    f.Rl2.follow_signs(f.Tl2);
}

// Where two fade edges, each from a segment's far end (0) to its joint end (1), cross: not
// beyond either far end, and past the joint ends by no more than the edges' own lengths. A
// fade edge of a segment without fade is its core edge, which the other segment's fade
// edge may meet a little past the joint.
bool fade_edges_cross(const Point& a_far, const Point& a_joint, const Point& b_far, const Point& b_joint, Point& at) {
    double ua = 0, ub = 0;
    const int n = Point::intersect(a_far, a_joint, b_far, b_joint, at, &ua, &ub);
    if (n == 0 || n == 2) return false;
    return ua >= 0 && ub >= 0 && ua <= 2 && ub <= 2;
}

// Where one segment has a fade at the joint and the other none, the joint's fade vector in
// the leaving segment's ratio to its thickness vector puts the outer fade corner off one of
// the two fade edges: none at all beyond the tip where the leaving segment has no fade, a
// corner far out where only it has one. The corner is where the outer fade edges cross, when
// they cross near the joint. Taken once the tip has its final side; the frame's vectors
// point inward by then.
// The edges arrive as points of their own, not as the frame: handed to an out-of-line call,
// the frame would be kept in memory for every piece rather than in registers.
[[gnu::noinline]] void fade_corner_where_fade_edges_cross(const Point& arriving_far, const Point& arriving_joint,
                                                          const Point& leaving_far, const Point& leaving_joint,
                                                          const Point& P1, const Point& inward,
                                                          _st_polyline& joint) {
    Point Q2;
    if (!fade_edges_cross(arriving_far, arriving_joint, leaving_far, leaving_joint, Q2)) return;
    const bool outward = -(joint.joint_T.x * inward.x) - joint.joint_T.y * inward.y >= 0;
    const Point tip = outward ? joint.joint_T : -joint.joint_T;
    const Point fade = Q2 - (P1 + tip);
    joint.joint_R = outward ? fade : -fade;
}

// At a sharp turn where one segment has no fade at the joint (a hairline along an axis) and
// the other has, the inner fade corner mirrored from the tip lies r / t times the tip's length
// beyond the inner core corner, a dozen times for a thin line's core of a twentieth of a pixel:
// it sticks out of the line and is taken back to the core corner, and the faded segment's
// inner rim ends in a point there. The pixels near the joint between the hairline's inner edge
// and the other segment's inner fade edge were left undrawn, under half the ink the stroke has
// there at a chart's steps. The inner fade corner is where those two edges meet (the
// hairline's fade edge is its core edge), as the fade edges of two faded segments meet; the
// inner core corner stays the mirrored tip. At a gentle turn the two edges meet far back along
// the hairline, over its core, and the corners stay as they were. Taken once the tip has its
// final side and no other step has placed the inner corners; the edges arrive as points of
// their own, as in fade_corner_where_fade_edges_cross.
[[gnu::noinline]] void inner_fade_corner_on_the_hairline_edge(const Point& arriving_far, const Point& arriving_joint,
                                                            const Point& leaving_far, const Point& leaving_joint,
                                                            const Point& P1, _st_polyline& joint) {
    if (joint.inner_crossed || joint.core_crossed || joint.fade_crossed) return;
    Point Q;
    if (Point::intersect(arriving_far, arriving_joint, leaving_far, leaving_joint, Q, nullptr, nullptr) == 0) return;
    joint.inner_crossed = true;
    joint.cut_core = P1 - joint.joint_T;
    joint.cut_fade = Q;
}

// Whether the core of the segment from the joint P1 to its end runs back to or past the
// joint: the core ends behind P1 when the segment is shorter than its cap, and on it when
// the segment is exactly as long (a one-pixel step with a fading cap), where the core has no
// direction at all.
inline bool core_runs_back(const Point& P1, const Point& end, const Point& core_end) {
    const Point along = end - P1, core = core_end - P1;
    return along.x * core.x + along.y * core.y < 0 || (core.is_zero() && !along.is_zero());
}

// The outer edges have no crossing. An end segment shorter than its cap, whose core runs
// back past the joint and seems to reverse, is no failure either: its joint takes the long
// segment's own corners instead. Out of line, with copies of the points, so that the common
// path keeps them in registers.
[[gnu::cold, gnu::noinline]] void report_no_crossing(double cos_theta, Point P1, Point P0, Point P0c, Point P2,
                                                     Point P2c) {
    if (core_runs_back(P1, P0, P0c) || core_runs_back(P1, P2, P2c)) return;
    report_messagef("intersection failed: cos(angle)=%.4f, angle=%.4f(degree)", cos_theta,
                    std::acos(std::fmin(cos_theta, 1.0)) * 180 / 3.14159);
}

// Outer corner: where the two outer core edges meet (the miter tip), each taken parallel to
// its segment at the joint's own width. Where the widths change, the segments' edges taper,
// and those extended past the joint meet nearer to it or farther out than a line of the
// joint's width turning there: at a sharp turn of a pressure brush the tip fell short by a
// quarter of its length. With one width the two are the same edges, bit for bit.
void outer_corner(const piece_frame& f, _st_polyline& joint) {
    Point Q;
    const int n = Point::intersect(f.P0c + f.Ta1, f.P1 + f.Ta1, f.P2c + f.Tl1, f.P1 + f.Tl1, Q, nullptr, nullptr);
    if (n != 0) {
        joint.joint_T = Q - f.P1;
        joint.joint_R = joint.joint_T * (f.r1 / f.t1);
        return;
    }
    joint.joint_T = joint.T;
    joint.joint_R = joint.R;
    // A straight piece whose outer edges miss coincidence by rounding lands here too; its
    // joint vectors are replaced later, so that is no failure. The cosine of two unit vectors
    // can pass 1 by a rounding error, where the arc cosine has no value; the angle is then 0.
    if (!f.near_straight) report_no_crossing(f.cos_theta, f.P1, f.P0, f.P0c, f.P2, f.P2c);
}

// From here on the working vectors point to the inner side of the turn.
void turn_inward(piece_frame& f) {
    f.Ta0.opposite();
    f.Ra0.opposite();
    f.Ta1.opposite();
    f.Ra1.opposite();
    f.Tl1.opposite();
    f.Rl1.opposite();
    f.Tl2.opposite();
    f.Rl2.opposite();
}

// Whether the core crossing held on one side only lies on the inner edge of the shorter
// segment, naming the longer one short. Beside a step far shorter than the line is wide (a
// pen dwelling in sub-pixel steps while the width grows, a hand's tremor stepping a pixel
// aside at a sharp turn), the long segment's far core line can reach across the line to the
// short step's inner core edge, which lies out at the turn, while the short step's own far
// line misses the long segment. Taken as found, the crossing cut the long segment's core off
// at its own far line and left a wedge of its inner half undrawn beside the joint, some
// pixels deep. Such a crossing names no short segment: the piece is drawn as one whose far
// lines cross nothing, its inner corners drawn back where they reach past both far ends. Of
// two cores of one length neither is the longer, and the crossing stands.
inline bool core_crossing_names_the_longer(const Point& P0c, const Point& P1, const Point& P2c, bool next) {
    const double la = Point::distance_squared(P1, P0c), ll = Point::distance_squared(P2c, P1);
    return la != ll && (la < ll) == next;
}

// Crossing tests: a line across one segment's far end against the other's inner edge, for
// the fade (F) and the core (K); _next: the leaving segment is short; _prev: the arriving one.
//
// The short segment whose crossings the joint record describes. When both segments are
// short the fade test may name one and the core test the other. A core crossed on one side
// only decides, because its crossing replaces the joint's inner core corner: the long
// segment's inner core edge has to stop at the short segment's far core line, or the core
// would reach past that segment's end. With both cores crossed (or neither) the fade test
// decides, the leaving segment first. Every crossing datum then follows that one segment,
// so that the inner rim runs from cut_core to cut_fade along one and the same long edge,
// and the knife trims the cap of the segment that is really cut. Wherever the two tests
// agree this is the order in which they are taken anyway.
void short_segment_crossings(const piece_frame& f, const Point& end_first, const Point& end_last,
                             _st_polyline& joint) {
    const Point &P0c = f.P0c, &P1 = f.P1, &P2c = f.P2c;
    const Point &Ta0 = f.Ta0, &Ra0 = f.Ra0, &Ta1 = f.Ta1, &Ra1 = f.Ra1;
    const Point &Tl1 = f.Tl1, &Rl1 = f.Rl1, &Tl2 = f.Tl2, &Rl2 = f.Rl2;
    const Point fade_edge_prev_far = P0c + Ta0 + Ra0, fade_edge_prev_joint = P1 + Ta1 + Ra1;
    const Point fade_edge_next_far = P2c + Tl2 + Rl2, fade_edge_next_joint = P1 + Tl1 + Rl1;
    const crossing F_next = cross(P2c - Tl2 - Rl2, P2c + Tl2 + Rl2, fade_edge_prev_far, fade_edge_prev_joint);
    const crossing F_prev = cross(P0c - Ta0 - Ra0, P0c + Ta0 + Ra0, fade_edge_next_far, fade_edge_next_joint);
    const crossing K_next = cross(P2c - Tl2, P2c + Tl2, P0c + Ta0, P1 + Ta1);
    const crossing K_prev = cross(P0c - Ta0, P0c + Ta0, P2c + Tl2, P1 + Tl1);
    // Rare, and kept off the common path's way: written as a plain condition, the compiler
    // laid the whole function out anew, some 10 to 20 instructions a piece dearer.
    if (__builtin_expect(K_next.held != K_prev.held, 0)) {
        if (core_crossing_names_the_longer(P0c, P1, P2c, K_next.held)) return;
    }

    const bool core_crossed = K_next.held || K_prev.held;
    const bool fade_crossed = F_next.held || F_prev.held;
    bool short_next = K_next.held;
    if (K_next.held == K_prev.held && fade_crossed) short_next = F_next.held;

    if (fade_crossed) {
        const crossing& K = short_next ? K_next : K_prev;
        const crossing& F = short_next ? F_next : F_prev;
        joint.fade_crossed = true;
        joint.cut_core = K.at;
        // F fails here only when the core test overruled the fade test: the long segment's
        // inner fade edge meets the far fade line beyond the end of one of the two, and the
        // rim's fade corner is kept on that edge, at the crossing or the edge's nearer end.
        joint.cut_fade = short_next ? on_edge(F, fade_edge_prev_far, fade_edge_prev_joint)
                                    : on_edge(F, fade_edge_next_far, fade_edge_next_joint);
        float ratio = static_cast<float>(K.along);
        if (ratio < 0) ratio = cri_core_adapt;
        joint.cut_ratio = ratio;
        joint.crossed_next = short_next;
        joint.knife = false;

        // The knife runs across the short segment's end where its cap ends (the given end
        // for a fading cap, not pulled in by it), from its outer fade edge to its inner core
        // edge, and ends on the long segment's inner fade edge.
        const Point& E0 = end_first;
        const Point& E2 = end_last;
        Point K_point;
        const int k = short_next
                          ? Point::intersect(E2 - Tl2 - Rl2, E2 + Tl2, E0 + Ta0 + Ra0, P1 + Ta1 + Ra1,
                                             K_point, nullptr, nullptr)
                          : Point::intersect(E0 - Ta0 - Ra0, E0 + Ta0, E2 + Tl2 + Rl2, P1 + Tl1 + Rl1,
                                             K_point, nullptr, nullptr);
        if (k == 1) {
            joint.knife = true;
            joint.cut_fade = K_point;
        }
    }
    if (core_crossed) {
        const crossing& K = short_next ? K_next : K_prev;
        joint.core_crossed = true;
        joint.crossed_next = short_next;
        joint.cut_core = K.at;
        joint.cut_ratio = static_cast<float>(K.along);
    }
}

// Where the widths change at the joint, the inner edges taper towards it at different rates,
// and the outer corner mirrored through the joint point lies off the inner edges: beyond
// the fade where the line widens into the turn, inside the core, cutting a wedge of it,
// where it narrows. The inner corners are where the two inner core edges, and the two inner
// fade edges, cross: the core edges' crossing on both edges, the fade edges' near the joint.
// A core crossing beyond an edge's ends belongs to a short segment, which the crossing tests
// have decided already.
// The edges arrive as points of their own, as in fade_corner_where_fade_edges_cross.
struct inner_edges {
    Point core_arriving_far, core_arriving_joint, core_leaving_far, core_leaving_joint;
    Point fade_arriving_far, fade_arriving_joint, fade_leaving_far, fade_leaving_joint;
};

// The piece's inner edges, once its working vectors point inward.
inline inner_edges inner_edges_of(const piece_frame& f) {
    return {f.P0c + f.Ta0,         f.P1 + f.Ta1,         f.P2c + f.Tl2,         f.P1 + f.Tl1,
            f.P0c + f.Ta0 + f.Ra0, f.P1 + f.Ta1 + f.Ra1, f.P2c + f.Tl2 + f.Rl2, f.P1 + f.Tl1 + f.Rl1};
}

// Where the widths change and the inner edges do not cross near the joint, the inner corners
// stay the outer ones mirrored through the joint point. Beside a step of less than a pixel (a
// pen dwelling in sub-pixel steps while the width grows) the mirrored corner lies past the
// step's far end but short of the long segment's: the long core's inner edge then starts out
// along the long segment, and the wedge between there and the long segment's own inner corner
// at the joint is drawn by neither core, the tiny step's reaching hardly past the joint: a hole
// of a few pixels on the inner side, where the pen moves off. The long segment's own inner
// corners, which lie beyond the tiny core's end, are taken as the joint's instead: its core is
// whole up to the joint, and the tiny step's core and rim meet it there, within its band.
// `e` holds the inner edges (the working vectors point inward).
void long_corners_beside_a_tiny_step(const inner_edges& e, const Point& P0c, const Point& P1, const Point& P2c,
                                     _st_polyline& joint) {
    const Point arriving = P0c - P1, leaving = P2c - P1;  // from the joint to the cores' ends
    const double la = arriving.x * arriving.x + arriving.y * arriving.y;
    const double ll = leaving.x * leaving.x + leaving.y * leaving.y;
    const bool arriving_tiny = la < ll;
    const double shorter = arriving_tiny ? la : ll, longer = arriving_tiny ? ll : la;
    if (!(shorter < 1 && longer > 1 && longer > 4 * shorter)) return;
    const Point& tiny = arriving_tiny ? arriving : leaving;
    const Point T = (arriving_tiny ? e.core_leaving_joint : e.core_arriving_joint) - P1;
    if (!(T.x * tiny.x + T.y * tiny.y > shorter)) return;
    const Point d = -(joint.joint_T + joint.joint_R);  // the mirrored inner fade corner
    const bool past_arriving = d.x * arriving.x + d.y * arriving.y > la;
    const bool past_leaving = d.x * leaving.x + d.y * leaving.y > ll;
    if (past_arriving == past_leaving || past_arriving != arriving_tiny) return;
    joint.inner_crossed = true;
    joint.cut_core = arriving_tiny ? e.core_leaving_joint : e.core_arriving_joint;
    joint.cut_fade = arriving_tiny ? e.fade_leaving_joint : e.fade_arriving_joint;
}

// The same tiny step in a line of one width, at a turn sharper than a right angle: a mouse or
// pen at rest steps back a tenth of a pixel between two long steps (the piece's half of it a
// twentieth), and the line turns there by more than 90 degrees. No far line crosses an inner edge, so the inner corners are
// the miter tip mirrored through the joint point, which lies far out along the long segment
// (14 px down a segment 17 px wide at a turn of 120 degrees). The long segment's core then
// runs from that corner, and the wedge of its inner half between the joint and the corner,
// which the tiny step's core hardly reaches into, was drawn by nothing: a hole of a dozen
// pixels beside the joint. The long segment's own inner corners are taken as the joint's, as
// where the widths change. Only a long segment at least as long as its core is thick has such
// a wedge; beside a shorter one, and at gentler turns, the mirrored corner stays, since the
// long corner would lay the tiny core over a notch of the stroke's edge or over the long
// core, drawing a translucent line darker there. Pieces with caps leave their end segments
// to keep_long_segment_corner. The working vectors point inward by now.
//
// Whether the piece is such a one, its two halves taken between the cores' ends: inline, and
// asked last, so that the common piece pays for two squared lengths at most. The edges then
// arrive as points of their own, as in fade_corner_where_fade_edges_cross.
inline bool tiny_step_beside_a_long_one(const Point& P0c, const Point& P1, const Point& P2c, double t) {
    const double la = Point::distance_squared(P1, P0c), ll = Point::distance_squared(P2c, P1);
    return (la < 1 && ll > t * t) || (ll < 1 && la > t * t);
}
[[gnu::noinline]] void long_corners_beside_a_tiny_step_of_one_width(const inner_edges& e, Point P0c, Point P1,
                                                                  Point P2c, _st_polyline& joint) {
    long_corners_beside_a_tiny_step(e, P0c, P1, P2c, joint);
}

[[gnu::noinline]] void inner_corners_where_edges_cross(const inner_edges& e, Point P0c, Point P1, Point P2c,
                                                     _st_polyline& joint) {
    Point core, fade;
    if (Point::intersect(e.core_arriving_far, e.core_arriving_joint, e.core_leaving_far, e.core_leaving_joint, core,
                         nullptr, nullptr) != 1 ||
        !fade_edges_cross(e.fade_arriving_far, e.fade_arriving_joint, e.fade_leaving_far, e.fade_leaving_joint, fade)) {
        long_corners_beside_a_tiny_step(e, P0c, P1, P2c, joint);
        return;
    }
    joint.inner_crossed = true;
    joint.cut_core = core;
    joint.cut_fade = fade;
}

// At a gentle turn the miter tip lies between the joint's two thickness vectors, within a
// quarter turn of each. The second outward pass measures the tip against the leaving
// segment's far end, along which a nearly straight joint's tip hardly reaches: where the
// widths change, the tapered outer edges cross a little ahead of or behind the joint, and
// that along-the-line offset alone may decide the side. A tip turned to the other side of
// both thickness vectors puts the inner corner, the tip mirrored through the joint point,
// on the outer edge, and the core loses its inner half around the joint. Such a tip is put
// back beside them.
void keep_tip_beside_the_core_edges(_st_polyline& joint, double cos_theta) {
    if (!(cos_theta < 0)) return;
    const Point sides = joint.T + joint.T_in;
    if (joint.joint_T.x * sides.x + joint.joint_T.y * sides.y >= 0) return;
    joint.joint_T.opposite();
    joint.joint_R.opposite();
}

// Where one segment has no fade at the joint (a line of a pixel or less along an axis) and
// the other has, their core edges lie at offsets as different as 0.5 and 0.05 though their
// visible edges meet. At a gentle turn those core edges cross far ahead of the joint: at a
// turn of 4 degrees, 6.6 px down the leaving segment, and the inner corner mirrored from
// there cuts the hard core away, a whole straight edge after a rounded corner undrawn. A
// tip more than twice as far out as the thicker core's own miter would reach is no corner
// of this joint: the thicker segment's own corner is taken, its core whole up to the joint.
// Taken once the joint's vectors face outward. Where the widths change too, the outer edges
// are taken at the joint's own width, half a pixel and a twentieth of it from the line, and
// the tip they give runs farther still (23 px down a hairline after a slanted step of 1/64
// px); the inner corners there are where the inner edges cross, whatever the tip.
[[gnu::noinline]] void keep_tip_near_a_thin_joint(double cos_theta, _st_polyline& joint) {
    const double leaving = joint.T.x * joint.T.x + joint.T.y * joint.T.y;
    const double arriving = joint.T_in.x * joint.T_in.x + joint.T_in.y * joint.T_in.y;
    const double thick = leaving > arriving ? leaving : arriving;
    // The miter of the thicker core reaches t / cos(turn / 2), and cos^2(turn / 2) is
    // (1 - cos_theta) / 2; twice that, squared, is 8 t^2 / (1 - cos_theta).
    const double tip = joint.joint_T.x * joint.joint_T.x + joint.joint_T.y * joint.joint_T.y;
    if (!(tip * (1 - cos_theta) > 8 * thick)) return;
    joint.joint_T = leaving > arriving ? joint.T : joint.T_in;
    joint.joint_R = leaving > arriving ? joint.R : joint.R_in;
}

// Outward, second pass, measured against the first record's fade vector (its thickness
// vector where it has no fade).
void orient_joint(const piece_frame& f, _st_polyline* rec) {
    Point first_facing = facing(rec[0].T, rec[0].R);
    const bool reverse = !Point::anchor_outward_D(first_facing, f.P1, f.P2c);
    Point::anchor_outward(rec[1].joint_T, f.P1, f.P2c, reverse);
    rec[1].joint_R.follow_signs(rec[1].joint_T);
    turn_pair(rec[1].T, rec[1].R, [&](Point& V) { Point::anchor_outward(V, f.P1, f.P0c, reverse); });
    turn_pair(rec[1].T_in, rec[1].R_in, [&](Point& V) { Point::anchor_outward(V, f.P1, f.P2c, reverse); });
    keep_tip_beside_the_core_edges(rec[1], f.cos_theta);
}

// A fading cap's visible end lies half its length in from the end point: a last step
// shorter than that turns nothing that shows.
inline bool visible_turn(const Point& P1, const Point& P2, const Point& cap) {
    const Point step = P2 - P1;
    return step.x * step.x + step.y * step.y > 0.25 * (cap.x * cap.x + cap.y * cap.y);
}

// The short last segment's core runs back, so the turn the anchoring saw is the line's turn
// reversed: a sharp turn seen as a gentle one, on the other side. A pen at rest turns back
// sharply in a step of a pixel, and the stroke there has a miter tip some widths long on the
// side away from the short step; the long segment's own corner there, taken as the tip, drew
// a bevel and left the whole tip undrawn. The tip is where the two segments' outer core edges
// meet, the segments taken between the line's own points; the inner corner stays the long
// segment's own (the tip mirrored would lie widths out on the inner side). The arriving
// vectors face the line's outer side by now, turned to face as its far end's do; the leaving
// ones faced away from a core end behind the joint, and are turned to the outer side with the
// last record's. Where the arriving ones do not face out, or the line's turn is past the
// miter limit, the bevel stays. Where the short core ends on the joint point (a step of one
// pixel on whole pixels, exactly as long as its fading cap) the joint's vectors for it have
// no direction of their own: its end record's, taken between the line's own points, stand in
// for them, or a right-angled turn onto the step left its square outer corner undrawn. A
// short first step is the same joint drawn backwards, its tip as long and as undrawn: the
// roles of the two segments swap.
[[gnu::cold, gnu::noinline]] void miter_tip_of_the_points(const Vec2* points, bool first_short, bool core_on_joint,
                                                          double miter_switch_cos, double fade_ratio,
                                                          _st_polyline& first, _st_polyline& joint,
                                                          _st_polyline& last) {
    // Where the short step is the first, the same tip is found on the line taken backwards:
    // from the long segment's far point, its vectors the leaving ones, the first record's the
    // short step's end.
    const Point P0(points[first_short ? 2 : 0]), P1(points[1]), P2(points[first_short ? 0 : 2]);
    Point& long_T = first_short ? joint.T : joint.T_in;
    Point& long_R = first_short ? joint.R : joint.R_in;
    _st_polyline& short_end = first_short ? first : last;
    Point& short_T = first_short ? joint.T_in : joint.T;
    Point& short_R = first_short ? joint.R_in : joint.R;
    const Point u = P1 - P0, v = P2 - P1;
    // The outer side is the one the line does not turn to, for both segments alike.
    const double side = u.x * v.y - u.y * v.x;
    // A long leaving segment's vectors were turned against the first record's, which the short
    // core running back leaves facing either way: the whole long segment, its last record with
    // it, may be turned to the outer side. Long arriving vectors face as their far end's do.
    const bool long_turn = first_short && (u.x * long_T.y - u.y * long_T.x) * side > 0;
    const Point O = long_turn ? -long_T : long_T;
    if (!((u.x * O.y - u.y * O.x) * side < 0)) return;
    const double lu = std::sqrt(u.x * u.x + u.y * u.y), lv = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(lu > 0 && lv > 0) || -(u.x * v.x + u.y * v.y) / (lu * lv) >= miter_switch_cos) return;
    if (core_on_joint) {
        short_T = short_end.T;
        short_R = short_end.R;
    }
    const bool turn = (v.x * short_T.y - v.y * short_T.x) * side > 0;
    const Point L = turn ? -short_T : short_T;
    Point Q;
    if (Point::intersect(P0 + O, P1 + O, P2 + L, P1 + L, Q, nullptr, nullptr) == 0) return;
    if (long_turn) {
        long_T.opposite();
        long_R.opposite();
        last.T.opposite();
        last.R.opposite();
    }
    if (turn) {
        short_T.opposite();
        short_R.opposite();
        short_end.T.opposite();
        short_end.R.opposite();
    }
    joint.cut_core = P1 - long_T;
    joint.cut_fade = joint.cut_core - long_R;
    joint.inner_crossed = true;
    joint.joint_T = Q - P1;
    joint.joint_R = joint.joint_T * fade_ratio;
}

// A bevel or round joint onto an end step exactly as long as its fading cap (a step of one
// pixel on whole pixels): the step's core ends on the joint point, and the joint's vectors
// for it, made between the core's ends, have no direction, so its outer corner at the joint
// was the joint point itself; the bevel's fill or the round joint's arc between the two
// segments' outer corners was not drawn, a hole the size of the turn's corner. The step's
// end record, made between the line's own points, stands in for them, turned to the outer
// side, where the long segment's vectors face the outer side of the line's own turn.
[[gnu::cold, gnu::noinline]] void short_vectors_of_its_end(const Vec2* points, bool first_short, _st_polyline& first,
                                                          _st_polyline& joint, _st_polyline& last) {
    const Point P0(points[first_short ? 2 : 0]), P1(points[1]), P2(points[first_short ? 0 : 2]);
    const Point u = P1 - P0, v = P2 - P1;
    const double side = u.x * v.y - u.y * v.x;
    const Point& long_T = first_short ? joint.T : joint.T_in;
    if (!((u.x * long_T.y - u.y * long_T.x) * side < 0)) return;
    _st_polyline& short_end = first_short ? first : last;
    Point& short_T = first_short ? joint.T_in : joint.T;
    Point& short_R = first_short ? joint.R_in : joint.R;
    short_T = short_end.T;
    short_R = short_end.R;
    if ((v.x * short_T.y - v.y * short_T.x) * side > 0) {
        short_T.opposite();
        short_R.opposite();
        short_end.T.opposite();
        short_end.R.opposite();
    }
}

// An end segment shorter than its cap: its core ends behind the joint, so the core's own
// direction runs back along the segment and the piece looks like a sharp turn that the line
// does not make. The joint's corners taken from that turn put the inner corner at the joint
// point, or the mirrored miter tip beyond the long segment's inner edge, and the long
// segment loses a wedge of its inner half along its whole length. The long segment keeps
// its own inner core corner there instead: the joint's corner vectors are its thickness and
// fade vectors at the joint (so a miter's tip is its outer corner, and the miter a bevel,
// unless the short step turns visibly: see miter_tip_of_the_points),
// and the short segment's few triangles lie within its cap's reach of the joint.
// Only a piece with a cap has a core end apart from its end point; it is the only one asked,
// once its records are complete. `ends` are where the caps end, the cores ending short of
// them by the cap vectors.
// A straight piece keeps the corners that straighten gave it.
// A core that ends on the joint point gave every outward test a zero reference, so the long
// arriving segment's joint vectors may face the other side from its far end's: its core and
// rims would then twist across the line, a wedge missing along its whole length. They are
// turned to face as the far end's do.
[[gnu::noinline]] void keep_long_segment_corner(const Vec2* points, const Vec2* ends, const Point& cap_start,
                                                const Point& cap_end, bool straight, double miter_switch_cos,
                                                double fade_ratio, _st_polyline& first, _st_polyline& joint,
                                                _st_polyline& last) {
    const Point P1(points[1]);
    const bool first_short = core_runs_back(P1, Point(points[0]), Point(ends[0]) - cap_start);
    const bool last_short = core_runs_back(P1, Point(points[2]), Point(ends[2]) - cap_end);
    if (first_short == last_short) return;
    if (last_short && joint.T_in.x * first.T.x + joint.T_in.y * first.T.y < 0) {
        joint.T_in.opposite();
        joint.R_in.opposite();
    }
    if (!straight) {
        joint.joint_T = last_short ? joint.T_in : joint.T;
        joint.joint_R = last_short ? joint.R_in : joint.R;
        const Point& short_cap = last_short ? cap_end : cap_start;
        const int far = last_short ? 2 : 0;
        const bool core_on_joint = (Point(ends[far]) - short_cap - P1).is_zero();
        if (visible_turn(P1, Point(points[far]), short_cap)) {
            if (joint.joint == LJ_miter)
                miter_tip_of_the_points(points, first_short, core_on_joint, miter_switch_cos, fade_ratio, first, joint,
                                        last);
            else if (core_on_joint)
                short_vectors_of_its_end(points, first_short, first, joint, last);
        }
    }
    // The crossings were found against the short segment's inner edges, which that turn put
    // on the wrong side: there is nothing to cut.
    joint.core_crossed = joint.fade_crossed = false;
}

// A straight piece has no outer side: every outward test saw vectors perpendicular to its
// reference up to rounding, so each may have landed on either side. All joint vectors are
// put on the side of the first record's, the arriving ones included, or the core of the
// first half would run from one edge to the other and collapse to a wedge.
void straighten(const piece_frame& f, _st_polyline* rec) {
    // The line's points are copied: handing the frame's own to the out-of-line side test
    // would keep the whole frame in memory rather than in registers.
    const Point P1 = f.P1, P0c = f.P0c;
    const Point& first_facing = facing(rec[0].T, rec[0].R);
    const auto beside_first = [&](Point& V) { same_side_of_line(V, first_facing, P1, P0c); };
    turn_pair(rec[1].T, rec[1].R, beside_first);
    turn_pair(rec[1].T_in, rec[1].R_in, beside_first);
    rec[1].joint_T = rec[1].T;
    rec[1].joint_R = rec[1].R;
    rec[1].joint = LJ_miter;
}

// Last point: same side as the joint's leaving vectors.
void last_record(const piece_frame& f, _st_polyline* rec) {
    Point T = f.T2, R = f.R2;
    const Point P1 = f.P1, P2 = f.P2;  // copies, as in straighten
    const Point& joint_facing = facing(rec[1].T, rec[1].R);
    turn_pair(T, R, [&](Point& V) { same_side_of_line(V, joint_facing, P1, P2); });
    rec[2].T = T;
    rec[2].R = R;
    rec[2].C = f.C2;
    rec[2].joint = LJ_end;
    rec[2].core_crossed = rec[2].fade_crossed = false;
}

// Exact arithmetic for the reversal test: a product and a sum as the rounded value and the
// exact error beside it. Doubles throughout, with no contraction into fused operations,
// so the errors are exact on every target.
inline void split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

inline void two_product(double a, double b, double& x, double& y) {
    x = a * b;
    double ahi, alo, bhi, blo;
    split(a, ahi, alo);
    split(b, bhi, blo);
    y = alo * blo - (((x - ahi * bhi) - alo * bhi) - ahi * blo);
}

inline void two_sum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bv = x - a, av = x - bv;
    y = (a - av) + (b - bv);
}

// Whether the turn a -> b -> c has no side at all: the three points lie on one line, not
// merely within rounding of it. The cross product is summed from its six exact products,
// as an expansion of non-overlapping parts whose largest non-zero part gives its sign.
[[gnu::noinline]] bool exactly_collinear(const Point& a, const Point& b, const Point& c) {
    const double terms[6][2] = {{b.x, c.y}, {-a.x, c.y}, {a.x, b.y}, {-b.y, c.x}, {a.y, c.x}, {-a.y, b.x}};
    double e[12];
    int n = 0;
    for (const auto& t : terms) {
        double x, y;
        two_product(t[0], t[1], x, y);
        const double parts[2] = {y, x};
        for (const double part : parts) {
            double q = part;
            for (int i = 0; i < n; ++i) two_sum(q, e[i], q, e[i]);
            e[n++] = q;
        }
    }
    for (int i = n - 1; i >= 0; --i)
        if (e[i] != 0) return false;
    return true;
}

// Whether the piece turns back along its own line: its two segments on one line, the
// second running back. Such a turn has no inner or outer side, and the crossings that the
// anchoring takes its joint from are parallel lines, decided by rounding. The cross
// product is measured first in doubles: beyond its rounding bound it is certainly not 0.
bool exact_reversal(const Vec2* points) {
    const Point P0(points[0]), P1(points[1]), P2(points[2]);
    const Point u = P1 - P0, v = P2 - P1;
    if (!(u.x * v.x + u.y * v.y < 0)) return false;
    const double left = (P0.x - P2.x) * (P1.y - P2.y), right = (P0.y - P2.y) * (P1.x - P2.x);
    const double bound = (3.0 + 16.0 * 0x1p-53) * 0x1p-53 * (std::fabs(left) + std::fabs(right));
    if (std::fabs(left - right) > bound) return false;
    return exactly_collinear(P0, P1, P2);
}

// Everything anchor decides about a piece before a vertex is pushed: the three records, the
// colours after the thin-line fade, the two cap vectors and where the caps end (the given
// end points, unless a butt, square or round cap moves them). Returns false, writing
// nothing, when an array is missing. Kept apart from the drawing so that the records can be
// checked on their own. `ends` receives the piece's points as the emission reads them, with
// the caps' ends in place of the end points.
bool anchor_records_to_ends(const Vec2* points, const Color* colors, const double* widths, piece_context& line,
                            bool cap_first, bool cap_last, _st_polyline* rec, Color* piece_colors, Point& cap_start,
                            Point& cap_end, Vec2* ends, bool* reverses = nullptr,
                            const Vec2* around = nullptr) {
    if (!points || !colors || !widths) return false;
    const polyline_opt& opt = line.options();
    Point end_first, end_last;

    fade_thin_points(colors, widths, piece_colors);
    piece_frame f;
    end_segments(f, points, widths, line);
    first_record(f, rec);
    cap_ends(f, opt, cap_first, cap_last, cap_start, cap_end, end_first, end_last);
    joint_segments(f, rec);
    joint_angle(f, rec);
    // With one width the arriving segment's fade at the joint is the one at its far end.
    f.fades_differ = f.varying ? f.Ra1.is_zero() != f.Rl1.is_zero() : (f.r0 == 0) != (f.r1 == 0);
    // A reversal is drawn as two arms, not from these records: they stop here. Only a piece
    // whose core ends lie nearly on one line, in either order, is tested exactly.
    if (reverses && (f.cos_theta > 0.99 || f.cos_theta < -0.99) && exact_reversal(around ? around : points)) {
        *reverses = true;
        return true;
    }
    turn_outward(f, rec);
    outer_corner(f, rec[1]);
    turn_inward(f);
    short_segment_crossings(f, end_first, end_last, rec[1]);
    if ((f.varying || f.fades_differ) && !f.near_straight && !rec[1].core_crossed && !rec[1].fade_crossed)
        inner_corners_where_edges_cross(inner_edges_of(f), Point(f.P0c), Point(f.P1), Point(f.P2c), rec[1]);
    else if (__builtin_expect(f.cos_theta > 0 && !f.near_straight && !rec[1].core_crossed && !rec[1].fade_crossed &&
                                  !cap_first && !cap_last && tiny_step_beside_a_long_one(f.P0c, f.P1, f.P2c, f.t1),
                              0))
        long_corners_beside_a_tiny_step_of_one_width(inner_edges_of(f), Point(f.P0c), Point(f.P1), Point(f.P2c),
                                                     rec[1]);

    rec[1].joint = opt.joint_style;
    if (opt.joint_style == LJ_miter && f.cos_theta >= line.miter_switch_cos()) rec[1].joint = LJ_bevel;

    orient_joint(f, rec);
    if (f.fades_differ && !f.near_straight) {
        rec[1].hairline_meets_thin = is_thin(f.w1);
        keep_tip_near_a_thin_joint(f.cos_theta, rec[1]);
        fade_corner_where_fade_edges_cross(f.P0c - f.Ta0 - f.Ra0, f.P1 - f.Ta1 - f.Ra1, f.P2c - f.Tl2 - f.Rl2,
                                           f.P1 - f.Tl1 - f.Rl1, Point(f.P1), Point(f.Ta1), rec[1]);
        if (!rec[1].C.is_zero())  // a sharp turn
            inner_fade_corner_on_the_hairline_edge(f.P0c + f.Ta0 + f.Ra0, f.P1 + f.Ta1 + f.Ra1, f.P2c + f.Tl2 + f.Rl2,
                                                   f.P1 + f.Tl1 + f.Rl1, Point(f.P1), rec[1]);
    }
    if (f.near_straight) straighten(f, rec);
    last_record(f, rec);
    ends[0] = end_first.vec();
    ends[1] = points[1];
    ends[2] = end_last.vec();
    if (cap_first || cap_last)
        keep_long_segment_corner(points, ends, cap_start, cap_end, f.near_straight, line.miter_switch_cos(),
                                 f.r1 / f.t1, rec[0], rec[1], rec[2]);
    return true;
}

// An arm of a reversal: the straight piece from its far point F to the joint point J,
// ending at J as the joint's style ends a line there (flat for a bevel, and so for a miter,
// which the limit bevels at a reversal; a half disc for a round joint), and at F with the
// line's own cap where the piece has one. Where the two ends' caps differ the arm is two
// straight pieces, halved at its midpoint.
void draw_reversal_arm(const Vec2& F, const Vec2& J, const Color& kF, const Color& kJ, double wF, double wJ,
                       bool cap_far, piece_context& line, piece_context& joint_end) {
    const auto halfway = [](const Vec2& a, const Vec2& b) { return Point::midpoint(a, b).vec(); };
    const auto draw_straight = [&](const Vec2& a, const Vec2& b, const Color& ka, const Color& kb, double wa,
                                   double wb, piece_context& caps, bool cap_a) {
        const Vec2 points[3] = {a, halfway(a, b), b};
        const Color colors[3] = {ka, Color_between(ka, kb, 0.5f), kb};
        const double widths[3] = {wa, (wa + wb) * 0.5, wb};
        anchor(points, colors, widths, caps, cap_a, true);
    };
    if (!cap_far || line.options().cap == joint_end.options().cap) {
        draw_straight(F, J, kF, kJ, wF, wJ, joint_end, cap_far);
        return;
    }
    const Vec2 M = halfway(F, J);
    const Color kM = Color_between(kF, kJ, 0.5f);
    const double wM = (wF + wJ) * 0.5;
    // The far half runs from M to F, so that its cap is the piece's last.
    draw_straight(M, F, kM, kF, wM, wF, line, false);
    draw_straight(M, J, kM, kJ, wM, wJ, joint_end, false);
}


}  // namespace

piece_context::piece_context(const polyline_opt* options)
    : opt_(options ? *options : polyline_opt{}), miter_switch_cos_(meshpanel::miter_switch_cos(opt_.miter_limit)) {}

width_t_r piece_context::t_r(double w) {
    if (remembered_ && same_bits(w, last_width_)) return last_t_r_;
    last_width_ = w;
    last_t_r_ = line_t_r(w, opt_);
    remembered_ = true;
    return last_t_r_;
}

bool anchor_records(const Vec2* points, const Color* colors, const double* widths,
                    const polyline_opt* options, bool cap_first, bool cap_last, _st_polyline* rec,
                    Color* piece_colors, Point& cap_start, Point& cap_end) {
    piece_context line(options);
    Vec2 ends[3];
    return anchor_records_to_ends(points, colors, widths, line, cap_first, cap_last, rec, piece_colors, cap_start,
                                  cap_end, ends);
}

void draw_reversal(const Vec2* points, const Color* colors, const double* widths, piece_context& line,
                   bool cap_first, bool cap_last) {
    polyline_opt ends = line.options();
    ends.cap = ends.joint_style == LJ_round ? LC_round : LC_butt;
    piece_context joint_end(&ends);
    draw_reversal_arm(points[0], points[1], colors[0], colors[1], widths[0], widths[1], cap_first, line,
                      joint_end);
    draw_reversal_arm(points[2], points[1], colors[2], colors[1], widths[2], widths[1], cap_last, line,
                      joint_end);
}

bool anchor_unless_reversal(const Vec2* points, const Color* colors, const double* widths, piece_context& line,
                            bool cap_first, bool cap_last, const Vec2* around) {
    _st_polyline rec[3];
    Color piece_colors[3];
    Point cap_start, cap_end;
    Vec2 ends[3];
    bool reverses = false;
    if (!anchor_records_to_ends(points, colors, widths, line, cap_first, cap_last, rec, piece_colors, cap_start,
                                cap_end, ends, &reverses, around))
        return true;
    if (reverses) return false;
    // The emission reads the piece's ends as the points where its caps end, and measures
    // what sticks out of the line from the given points.
    anchor_late(ends, piece_colors, rec, 3, cap_start, cap_end, line.options().cap, line.miter_switch_cos(), points);
    return true;
}

void anchor(const Vec2* points, const Color* colors, const double* widths, piece_context& line, bool cap_first,
            bool cap_last) {
    if (!anchor_unless_reversal(points, colors, widths, line, cap_first, cap_last))
        draw_reversal(points, colors, widths, line, cap_first, cap_last);
}

void anchor(const Vec2* points, const Color* colors, const double* widths, const polyline_opt* options,
            bool cap_first, bool cap_last) {
    piece_context line(options);
    anchor(points, colors, widths, line, cap_first, cap_last);
}

}  // namespace meshpanel
