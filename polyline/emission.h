/// @file
/// Turns one prepared three-point piece into triangles and draws them: core, inner rim,
/// joint fill, outer rims, joint rim, caps.
/// @ingroup pipeline_stages
#pragma once

#include "geometry/color.h"
#include "geometry/point.h"
#include "holder/vertex_array_holder.h"
#include "polyline/export.h"
#include "polyline/polyline.h"

namespace meshpanel {

/// The cosine of the joint angle at and above which a miter becomes a bevel: the miter
/// length over the width, 1 / sin(angle / 2), reaches the limit where cos(angle) =
/// 1 - 2 sin^2(angle / 2) = 1 - 2 / limit^2. No miter is shorter than the width, so a limit
/// of 1 or less (or NaN) makes every miter a bevel.
constexpr double miter_switch_cos(double miter_limit) {
    return miter_limit > 1 ? 1.0 - 2.0 / (miter_limit * miter_limit) : -1.0;
}

/// The switching cosine of the default miter limit: 0.979386, the tessellator's switch of old.
constexpr double default_miter_switch_cos = miter_switch_cos(ostrel_default_miter_limit);

/// Marks a point without a joint (the ends of a piece).
constexpr signed char LJ_end = 101;

/// The smallest cut_ratio that counts.
constexpr float cri_core_adapt = 0.0001f;

/// One point of a piece. T, R, T_in, R_in and joint_T point to the outer side of the turn.
struct _st_polyline {
    Point joint_T;      ///< joint point -> outer core corner (miter tip)
    Point joint_R;      ///< outer core corner -> outer fade corner
    Point T;            ///< thickness vector of this point's segment
    Point R;            ///< fade vector of this point's segment
    Point C;            ///< unit direction of this point's segment; (0, 0) at gentle turns
    Point T_in;         ///< thickness vector of the arriving segment, at this point's width
    Point R_in;         ///< fade vector of the arriving segment
    float t;            ///< core thickness
    float r;            ///< fade radius
    bool core_crossed;  ///< a short segment's far core line is crossed by the other's inner core edge
    bool fade_crossed;  ///< ... its far fade line by the other's inner fade edge
    bool crossed_next;  ///< the short segment is the leaving one
    Point cut_core;     ///< long segment's inner core edge on the short segment's far line
                        ///< (the inner core corner, when inner_crossed)
    Point cut_fade;     ///< long segment's inner fade edge there; the knife's second point
                        ///< (the inner fade corner, when inner_crossed)
    float cut_ratio;    ///< cut_core along the long inner core edge: 0 far end, 1 joint
    bool knife;         ///< cut_core -> cut_fade trims the short segment's cap
    signed char joint;  ///< LJ_miter, LJ_bevel, LJ_round, other (no fill) or LJ_end
    /// Where the widths change at the joint, the inner corners are where the two segments'
    /// inner core and fade edges cross, not the outer corner mirrored through the joint:
    /// cut_core and cut_fade, which no short segment's crossing needs then.
    bool inner_crossed = false;
    /// A hairline along an axis (a hard core, no fade) meets a segment of a line thinner than
    /// a pixel, whose core is a tenth of a pixel wide and whose alpha is scaled down.
    bool hairline_meets_thin = false;

    /// Only the points start at (0, 0); the anchoring sets every scalar that emission reads
    /// for the record it fills, and nothing reads the others.
    _st_polyline() {}
};

/// Emits and draws the piece; records are read, never written. A cap vector of (0, 0)
/// means that end has no cap. A cap fades along its vector, from the core's end to the end
/// point; for LC_round it is the radius of a half disc around the core's end instead.
/// miter_switch_cos is the cosine of the joint angle at which the line's miter limit makes
/// a bevel (the default limit's by default). line_points are the piece's points as the line
/// has them, before a butt, square or round cap moved its ends to `points`; null when they
/// are `points`. Whether a corner sticks out of the line is measured from them.
MESHPANEL_POLYLINE_EXPORT
void anchor_late(const Vec2* points, const Color* colors, _st_polyline* records, int count,
                 Point cap_start, Point cap_end, signed char cap_style = LC_fade,
                 double miter_switch_cos = default_miter_switch_cos, const Vec2* line_points = nullptr);

/// Two triangles: (Q0, Q1, Q2), then (Q1, Q2, Q3) when reflexed (strip order) or
/// (Q0, Q2, Q3) when the points run around the quadrilateral.
MESHPANEL_POLYLINE_EXPORT
void push_quad(vertex_array_holder& holder, const Point& Q0, const Point& Q1, const Point& Q2,
               const Point& Q3, const Color& k0, const Color& k1, const Color& k2, const Color& k3,
               bool t0, bool t1, bool t2, bool t3, bool reflexed);

/// Whether Q2 and Q3 are in the wrong order to continue a strip from Q0, Q1.
MESHPANEL_POLYLINE_EXPORT
bool quad_is_reflexed(const Point& Q0, const Point& Q1, const Point& Q2, const Point& Q3);

/// Continues a strip from the holder's last two vertices with A and B, in whichever order
/// keeps it from folding over. The holder must hold two: with fewer, the order is chosen
/// from slots behind its count.
MESHPANEL_POLYLINE_EXPORT
void push_quad_safe(vertex_array_holder& holder, const Point& A, const Color& KA, bool tA,
                    const Point& B, const Color& KB, bool tB);

}  // namespace meshpanel
