/// @file
/// The compact geometry (polyline_opt::geometry = LG_compact): one ring of four vertices a
/// point, the outer and core edge on each side, shared by the segments on either side of it;
/// each segment is six triangles between two rings, a rim quad on each side and the core
/// between them. A line thinner than its ramp has no core: its miter rings are three
/// vertices, the two core corners being the point itself, and its segments four triangles. Joints that need more (bevels, round joints, exact reversals) and caps add
/// their own vertices to the ring's and share its edges.
///
/// Output: indexed triangle lists, handed on with draw_indexed_triangles (holder/vertex_sink.h)
/// in pieces of at most compact_mesh_vertices vertices. Into a triangle_batch whose arrays
/// have room for a whole piece, the piece is written straight into them; else it is one
/// indexed append a piece, with no cache search (the batch records the same bits either
/// way, and allocates only as an append grows it); to any other sink, whatever its
/// draw_indexed_triangles does (by default, triangle lists); to OpenGL, one glDrawElements a
/// piece. The ring a piece ends on starts the next again, so a long line repeats four vertices
/// every few dozen points. Every triangle is counter-clockwise on screen (y down), as a
/// triangle_batch keeps them, and none has zero area: a batch takes the pieces as they are.
///
/// Width model, for coverage rather than the pieces' table: a line of width w has its core to
/// w/2 - r/2 from the centre line and a ramp of r pixels (1, or fade_scale when the fade is
/// scaled) centred on the ideal edge, so that the ink across it is exactly w. A line thinner
/// than the ramp keeps the ramp's shape and gets fainter instead: its alpha is scaled by w / r.
/// Caps: the fading cap is a butt half a ramp short of the end point, whose ramp ends there;
/// butt, square and round put the ramp's middle on the ideal end (at the end point, half a
/// width beyond it, on the half disc).
///
/// Input: the same as the pieces'. Points with a coordinate that is not finite or beyond
/// ±1e30 break the line; a point equal to the one before it (to a millionth of a pixel, more
/// for far coordinates) is dropped; a reversal (to about 1e-6 radians) ends both arms as caps
/// of the joint's style would (round: a half disc; bevel and miter: a butt); a closed line of
/// three points or more joins its last point to its first. Miter joints past the limit become bevels. Two
/// segments share their joint's inner corner only where it lies within half of each; past
/// that (a sharp turn, a short segment) each ends square on the joint point, keeping its
/// whole inner half, the two overlapping inside the turn and the wedge outside it filled
/// from the joint point. Allocates nothing; the stack holds one piece.
#pragma once

#include "geometry/color.h"
#include "geometry/point.h"
#include "polyline/export.h"
#include "polyline/polyline.h"

namespace meshpanel {

/// The most vertices one piece of compact output holds.
constexpr int compact_mesh_vertices = 256;

/// A line's points, colours and widths as the polyline forms take them: one of the three
/// point arrays, and either an array or one value for colours and for widths.
struct compact_line {
    const Vec2* vec2 = nullptr;       ///< the points, or null for one of the next two
    const double* doubles = nullptr;  ///< x0 y0 x1 y1 ...
    const float* floats = nullptr;    ///< x0 y0 x1 y1 ...
    const Color* colors = nullptr;    ///< null: one_color everywhere
    Color one_color{};                ///< the colour of every point without colors
    const double* widths = nullptr;   ///< null, with float_widths null: one_width everywhere
    const float* float_widths = nullptr;  ///< the widths as floats, each read as its double
    double one_width = 0.0;           ///< the width of every point without widths
};

/// Draws `count` points of `line` in the compact geometry with `options` (whose geometry
/// member is not read). Colour components that are not finite count as 0, and widths that
/// are not finite or not positive as 0 (nothing drawn), as in the pieces.
MESHPANEL_POLYLINE_EXPORT
void stroke_compact(const compact_line& line, int count, const polyline_opt& options);

}  // namespace meshpanel
