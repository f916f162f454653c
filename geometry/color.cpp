#include "geometry/color.h"

#include <cmath>

namespace meshpanel {

namespace {

float MAX(float a, float b, float c) {
    if (a > b) return b > c ? a : (a > c ? a : c);
    return b > c ? b : c;
}

float MIN(float a, float b, float c) { return -MAX(-a, -b, -c); }

// The nearest doubles to 1/2.4 and 1/2.2, as the encoding curves want them.
constexpr double inv_2_4 = 1.0 / 2.4;
constexpr double inv_2_2 = 1.0 / 2.2;

}  // namespace

float& Color_get(Color& c, int channel) {
    switch (channel) {
    case 1: return c.g;
    case 2: return c.b;
    default: return c.r;
    }
}

Color Color_between(const Color& A, const Color& B, float t) {
    // Written so that a factor that is not a number takes the first colour, as 0 does.
    if (!(t >= 0)) t = 0;
    if (t > 1) t = 1;
    const float k = 1 - t;
    return Color{A.r * k + B.r * t, A.g * k + B.g * t, A.b * k + B.b * t, A.a * k + B.a * t};
}

void sRGBtolinear(Color& c, bool exact) {
    for (int i = 0; i < 3; ++i) {
        float& ch = Color_get(c, i);
        const double v = ch;
        if (!exact)
            ch = static_cast<float>(std::pow(v, 2.2));
        else if (v > 0.04045)
            ch = static_cast<float>(std::pow((v + 0.055) / 1.055, 2.4));
        else
            ch = static_cast<float>(v / 12.92);
    }
}

void lineartosRGB(Color& c, bool exact) {
    for (int i = 0; i < 3; ++i) {
        float& ch = Color_get(c, i);
        const double v = ch;
        if (!exact)
            ch = static_cast<float>(std::pow(v, inv_2_2));
        else if (v > 0.0031308)
            ch = static_cast<float>(1.055 * std::pow(v, inv_2_4) - 0.055);
        else
            ch = static_cast<float>(12.92 * v);
    }
}

void RGBtoHSV(float r, float g, float b, float* h, float* s, float* v) {
    const float min = MIN(r, g, b);
    const float max = MAX(r, g, b);
    *v = max;
    const float delta = max - min;
    if (max == 0) {
        *s = 0;
        *h = -1;
        return;
    }
    *s = delta / max;
    // A grey has no hue; 0 keeps it a number instead of 0/0.
    if (delta == 0) {
        *h = 0;
        return;
    }
    float hue;
    if (r == max)
        hue = (g - b) / delta;
    else if (g == max)
        hue = 2 + (b - r) / delta;
    else
        hue = 4 + (r - g) / delta;
    hue *= 60;
    if (hue < 0) hue += 360;
    // A hue a hair below 0 becomes 360 in float once 360 is added; 360 is red again, hue 0.
    if (hue >= 360) hue = 0;
    *h = hue;
}

void HSVtoRGB(float* r, float* g, float* b, float h, float s, float v) {
    if (s == 0) {
        *r = *g = *b = v;
        return;
    }
    // A full turn is red again, not the start of a seventh sector.
    if (h == 360) h = 0;
    h /= 60;
    // Sectors outside 0..4 all take the last row; a hue too large for an int, or NaN,
    // is one of them, and is kept away from a conversion that would be undefined.
    const float sector = std::floor(h);
    const int i = (sector >= 0 && sector <= 4) ? static_cast<int>(sector) : 5;
    const float f = h - sector;
    const float p = v * (1 - s);
    const float q = v * (1 - s * f);
    const float t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
    }
}

}  // namespace meshpanel
