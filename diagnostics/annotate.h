/// @file
/// Aids for looking at geometry while it is drawn: a numbered cross at a point, a direction
/// vector as a line, and a point printed on standard output. The two drawing aids draw at
/// once in immediate mode, on top of what is there; call them only from inside a draw of
/// the window, with its context current.
/// @ingroup tools
#pragma once

#include "diagnostics/export.h"
#include "geometry/point.h"

namespace meshpanel {

///@{
/// A red 8 by 8 cross at P with a number beside it. The numbers run on from marker to
/// marker, starting at 0; a label other than -1 restarts the numbering at that value.
MESHPANEL_DIAGNOSTICS_EXPORT
void annotate(const Point& P, int label);
MESHPANEL_DIAGNOSTICS_EXPORT
void annotate(const Point& P);
///@}

/// V scaled by 10 as a line from P, red at P fading to pale pink at the tip; the label, if
/// not null, in black just right of the tip.
MESHPANEL_DIAGNOSTICS_EXPORT
void draw_vector(const Point& P, const Point& V, const char* label);

/// Writes "<prefix>(x,y) " with four decimals and flushes, so the text shows at once even
/// though the line is left open for the next print.
MESHPANEL_DIAGNOSTICS_EXPORT
void printpoint(const Point& P, const char* prefix);

}  // namespace meshpanel
