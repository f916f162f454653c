/// @file
/// Joint anchoring: the geometry of one three-point piece, oriented to the outer side of
/// its turn, handed to anchor_late.
/// @ingroup pipeline_stages
#pragma once

#include "geometry/color.h"
#include "geometry/point.h"
#include "polyline/emission.h"
#include "polyline/export.h"
#include "polyline/polyline.h"
#include "polyline/thickness.h"

namespace meshpanel {

/// Prepares and draws the piece points[0..2]; caps on request at its first and last point.
MESHPANEL_POLYLINE_EXPORT
void anchor(const Vec2* points, const Color* colors, const double* widths, const polyline_opt* options,
            bool cap_first, bool cap_last);

/// What the pieces of one line share, made once for the line: its options, the miter
/// limit's switching cosine, and the core and fade of the width last turned into them.
/// Neighbouring pieces meet at a midpoint whose width both ask for, and a line of one
/// width asks for nothing else. Valid for as long as the density in force stays the same,
/// as it does while the driver draws one line.
class MESHPANEL_POLYLINE_EXPORT piece_context {
public:
    /// For a line drawn with these options; null: the defaults.
    explicit piece_context(const polyline_opt* options);

    /// The line's options (the defaults when it was given none).
    const polyline_opt& options() const { return opt_; }
    /// miter_switch_cos of the line's miter limit.
    double miter_switch_cos() const { return miter_switch_cos_; }
    /// line_t_r(w, options()), remembered for the last w.
    width_t_r t_r(double w);

private:
    polyline_opt opt_;
    double miter_switch_cos_;
    double last_width_ = 0.0;
    width_t_r last_t_r_{1.0, 0.0};
    bool remembered_ = false;
};

/// anchor for a piece of the line that `line` belongs to.
MESHPANEL_POLYLINE_EXPORT
void anchor(const Vec2* points, const Color* colors, const double* widths, piece_context& line, bool cap_first,
            bool cap_last);

/// anchor, except that a piece that turns back exactly along its own line is left undrawn and
/// false returned: the caller draws it with draw_reversal, once this call's records are off
/// the stack (each of the reversal's arms is a piece with records of its own). `around`, when
/// given, holds the line's own points before the joint, at it and after it, from which the
/// turn back is decided (a piece's end halfway to one lies on its segment only up to
/// rounding); by default the piece's points.
bool anchor_unless_reversal(const Vec2* points, const Color* colors, const double* widths, piece_context& line,
                            bool cap_first, bool cap_last, const Vec2* around = nullptr);

/// A piece that turns back exactly along its own line, drawn as its two arms, each ended at
/// the joint point as the joint style ends a line there.
void draw_reversal(const Vec2* points, const Color* colors, const double* widths, piece_context& line,
                   bool cap_first, bool cap_last);

/// Negates V unless it lies on the same side of the line a-b as ref (both taken from a);
/// an area of exactly 0 counts as the non-negative side.
MESHPANEL_POLYLINE_EXPORT
void same_side_of_line(Point& V, const Point& ref, const Point& a, const Point& b);

}  // namespace meshpanel
