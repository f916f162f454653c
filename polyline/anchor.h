/// @file
/// Joint anchoring: the geometry of one three-point piece, oriented to the outer side of
/// its turn, handed to anchor_late. Also the two-point segment's end records.
#pragma once

#include "geometry/color.h"
#include "geometry/point.h"
#include "polyline/emission.h"
#include "polyline/polyline.h"

namespace meshpanel {

/// Prepares and draws the piece points[0..2]; caps on request at its first and last point.
void anchor(const Vec2* points, const Color* colors, const double* widths, const polyline_opt* options,
            bool cap_first, bool cap_last);

/// What anchor decides about a piece before a vertex is pushed: the three records, the
/// colours after the thin-line fade and the two cap vectors. Returns false, writing
/// nothing, when an array is missing. Kept apart from the drawing so that the records can
/// be checked on their own.
bool anchor_records(const Vec2* points, const Color* colors, const double* widths,
                    const polyline_opt* options, bool cap_first, bool cap_last, _st_polyline* rec,
                    Color* piece_colors, Point& cap_start, Point& cap_end);

/// Negates V unless it lies on the same side of the line a-b as ref (both taken from a);
/// an area of exactly 0 counts as the non-negative side.
void same_side_of_line(Point& V, const Point& ref, const Point& a, const Point& b);

/// The two-point line points[0..1], drawn with caps on request.
void segment(const Vec2* points, const Color* colors, const double* widths, const polyline_opt* options,
             bool cap_first, bool cap_last);

}  // namespace meshpanel
