/// @file
/// Arcs of vertex pairs around a centre, for round joints: a band between two radii, or a
/// fan towards a fixed point, in a holder the caller has set to GL_TRIANGLE_STRIP.
/// @ingroup pipeline_stages
#pragma once

#include "geometry/color.h"
#include "geometry/point.h"
#include "holder/vertex_array_holder.h"
#include "polyline/export.h"

namespace meshpanel {

/// π in double precision, for the arc angles.
constexpr double ostrel_pi = 3.141592653589793;

/// Walks angle1 -> angle2 (radians, anticlockwise on screen) in steps of dangle, pushing at
/// each angle the vertex on radius r1 (C1) and then the one on radius r2, or
/// *apparent_centre, (C2). Ends less than a full turn apart are joined the short way round,
/// never more than half a turn. With ignore_ends the two end angles get no pair. A walk is
/// cut off after 102 pairs with a "trapped in loop: ..." message, so a step of 0, or one
/// too small for the span, never finishes the arc.
MESHPANEL_POLYLINE_EXPORT
void inner_arc(vertex_array_holder& holder, const Point& P, const Color& C1, const Color& C2,
               float dangle, float angle1, float angle2, float r1, float r2, bool ignore_ends,
               Point* apparent_centre);

/// The arc from vector A to vector B (both of length r1, leaving P).
MESHPANEL_POLYLINE_EXPORT
void vectors_to_arc(vertex_array_holder& holder, const Point& P, const Color& C1, const Color& C2,
                    Point A, Point B, float dangle, float r1, float r2, bool ignore_ends,
                    Point* apparent_centre);

/// The angle step: 2 pixels along the outer circle for thin cores, 3 for thick ones.
MESHPANEL_POLYLINE_EXPORT
float get_LJ_round_dangle(float t, float r);

}  // namespace meshpanel
