// The polyline tessellator's public interface: points, each with its own colour and width,
// become a solid core bordered by rims that fade to alpha 0, with miter, bevel or round
// joints and fading caps, drawn through the current OpenGL context (or vertex sink).
#pragma once

#include "geometry/color.h"
#include "geometry/point.h"

// Joint styles. Any other value draws joints without fill.
constexpr signed char LJ_miter = 0;  // becomes a bevel at very sharp joints
constexpr signed char LJ_bevel = 1;
constexpr signed char LJ_round = 2;

struct polyline_opt {
    signed char joint_style;
    bool fade_scaled;          // multiply the fade by fade_scale ...
    double fade_scale;
    bool cap_fade_unscaled;    // ... but not the caps
    bool side_fade_unscaled;   // ... but not the side rims
};

// The pixel density the width table is tuned for, and the display's (96 until set).
constexpr double ostrel_standard_PPI = 111.94;
extern double ostrel_actual_PPI;

// Draws the polyline of `count` points; fewer than two points or a null array draw
// nothing. `options` may be null: miter joints, no fade scaling.
void polyline(const Vec2* points, const Color* colors, const double* widths, int count,
              polyline_opt* options);
