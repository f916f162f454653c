// A piece's records without the drawing, and the two-point segment: seams the tests check
// the anchoring through. Not installed (no detail folder is): a program that draws lines
// reaches them through polyline() alone.
#pragma once

#include "polyline/export.h"

#include "geometry/color.h"
#include "geometry/point.h"
#include "polyline/emission.h"
#include "polyline/polyline.h"

// Exported from a shared library only where the tests are built (see meshpanel_library).
#ifdef MESHPANEL_TEST_SEAMS
#define MESHPANEL_POLYLINE_SEAM MESHPANEL_POLYLINE_EXPORT
#else
#define MESHPANEL_POLYLINE_SEAM
#endif

namespace meshpanel {

// What anchor decides about a piece before a vertex is pushed: the three records, the
// colours after the thin-line fade and the two cap vectors. Returns false, writing
// nothing, when an array is missing. Kept apart from the drawing so that the records can
// be checked on their own.
MESHPANEL_POLYLINE_SEAM
bool anchor_records(const Vec2* points, const Color* colors, const double* widths,
                    const polyline_opt* options, bool cap_first, bool cap_last, _st_polyline* rec,
                    Color* piece_colors, Point& cap_start, Point& cap_end);

// The two-point line points[0..1], drawn with caps on request.
MESHPANEL_POLYLINE_SEAM
void segment(const Vec2* points, const Color* colors, const double* widths, const polyline_opt* options,
             bool cap_first, bool cap_last);

}  // namespace meshpanel
