/// @file
/// Splitting coloured triangles along a line. A knife is two points on the line and a
/// reference point naming a side of it: the reference side and the far side.
/// @ingroup tools
#pragma once

#include "geometry/color.h"
#include "geometry/point.h"
#include "holder/export.h"
#include "holder/vertex_array_holder.h"

namespace meshpanel {

/// One triangle cut: T1/C1 slots 0..2 hold the triangle on entry; on return T1 is the
/// far-side piece and T2 the reference-side piece. A piece of 4 vertices is a quadrilateral
/// in strip order, standing for the triangles (0, 1, 2) and (1, 2, 3).
struct _st_knife_cut {
    /// The triangle on entry; the far-side piece on return.
    Point T1[4];
    /// The colours of T1's vertices.
    Color C1[4];
    /// The reference-side piece on return.
    Point T2[4];
    /// The colours of T2's vertices.
    Color C2[4];
    /// How many vertices of T1 hold the far-side piece on return: 0, 3 or 4.
    int T1c;
    /// How many vertices of T2 hold the reference-side piece on return: 0, 3 or 4.
    int T2c;
};

/// Returns how many of the triangle's vertices lie on the reference side (0..3). Sides are
/// told by the sign of Point::signed_area alone: a vertex on the line counts as far side when
/// Kref's area is positive, else as reference side. So with Kref on the line the reference
/// side is the one of negative area, and with K0 = K1 every vertex is on it.
MESHPANEL_HOLDER_EXPORT
int triangle_knife_cut(const Point& K0, const Point& K1, const Point& Kref, _st_knife_cut& cut);

/// Keeps, in place, only the far-side part of every whole triangle of the holder. A triangle
/// wholly on the reference side is collapsed onto its first vertex, so the count never
/// shrinks; a split that leaves a quadrilateral appends its second triangle, and where that
/// would fill the holder it is dropped with the holder's refusal message instead (a flush
/// mid-pass would move the slots being cut). A trailing partial triangle stays last and
/// untouched; the holder's repeat_next_push, if set, is left for the caller's next push (the
/// cut's own vertices are not doubled).
MESHPANEL_HOLDER_EXPORT
void vah_knife_cut(vertex_array_holder& holder, const Point& K0, const Point& K1, const Point& Kref);

/// Appends to target what of every whole source triangle lies outside the wedge at apex K1
/// between the rays towards K0 and K2. The source is not changed; a target that fills up
/// draws and carries over, as any holder does.
MESHPANEL_HOLDER_EXPORT
void vah_dual_knife_cut(vertex_array_holder& source, vertex_array_holder& target,
                        const Point& K0, const Point& K1, const Point& K2);

}  // namespace meshpanel
