/// @file
/// RGBA colours as four floats, nominally 0..1, and the blend and conversion routines.
/// @ingroup public_api
#pragma once

#include "geometry/export.h"

namespace meshpanel {

/// A colour as red, green, blue and alpha, in this order.
struct Color {
    ///@{
    /// A channel, nominally 0..1.
    float r, g, b, a;
    ///@}
};

/// Channel by number: 0 r, 1 g, 2 b; any other number gives r (alpha is not reachable).
MESHPANEL_GEOMETRY_EXPORT
float& Color_get(Color& c, int channel);

/// A·(1 − t) + B·t in all four channels, t clamped to 0..1 first (a NaN t as 0: A).
MESHPANEL_GEOMETRY_EXPORT
Color Color_between(const Color& A, const Color& B, float t);

///@{
/// In place on r, g, b (alpha untouched): exact selects the piecewise sRGB curve, otherwise
/// the power 2.2.
MESHPANEL_GEOMETRY_EXPORT
void sRGBtolinear(Color& c, bool exact);
MESHPANEL_GEOMETRY_EXPORT
void lineartosRGB(Color& c, bool exact);
///@}

///@{
/// h in degrees, 0 up to but excluding 360 (−1 for black, 0 for any other grey), s and v in
/// 0..1. HSVtoRGB takes 360 as 0 but wraps no other hue: one below 0 or above 360 takes the
/// formula of the last sector, 300 to 360 (−30 gives 330's colour, 420 gives 300's).
MESHPANEL_GEOMETRY_EXPORT
void RGBtoHSV(float r, float g, float b, float* h, float* s, float* v);
MESHPANEL_GEOMETRY_EXPORT
void HSVtoRGB(float* r, float* g, float* b, float h, float s, float v);
///@}

}  // namespace meshpanel
