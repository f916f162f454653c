// What both geometries draw of the numbers a line is given: the same points make gaps, the
// same colours and widths are taken as drawable, whichever geometry strokes them. Not
// installed (no detail folder is).
#pragma once

#include <cmath>

#include "geometry/color.h"
#include "geometry/point.h"

namespace meshpanel {
namespace detail {

// The largest coordinate, width and fade scale drawn as given. Far beyond any screen, and
// small enough that every vertex made from such values (a point plus a few thickness, fade
// and cap vectors) still fits a float, whose largest value is about 3.4e38: beyond it a
// finite input would hand infinite vertices to OpenGL.
constexpr double drawable_limit = 1e30;

// A point with a coordinate that is not a number, infinite, or beyond drawable_limit has no
// place on the screen.
inline bool drawable_point(const Vec2& p) {
    return std::fabs(p.x) <= drawable_limit && std::fabs(p.y) <= drawable_limit;
}

// A colour component that is not a number, or infinite, has no intensity to give: 0.
inline float finite_or_0(float k) { return std::isfinite(k) ? k : 0.0f; }
inline Color drawable(Color c) { return Color{finite_or_0(c.r), finite_or_0(c.g), finite_or_0(c.b), finite_or_0(c.a)}; }

// A width that is not a number, infinite or negative draws as the thinnest line, 0 (which the
// pieces' thin-line fade makes fully transparent, and the compact geometry does not draw); a
// finite one beyond drawable_limit as that limit.
inline double drawable(double w) {
    if (!(std::isfinite(w) && w > 0)) return 0.0;
    return w > drawable_limit ? drawable_limit : w;
}

}  // namespace detail
}  // namespace meshpanel
