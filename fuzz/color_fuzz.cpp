// The colour routines on any floats. On nominal channels (0..1) the results must be finite
// and in range, and the conversions must come back where they started; on any other input,
// NaN and infinities included, they must only run without undefined behaviour.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "geometry/color.h"

using namespace meshpanel;

namespace {

[[noreturn]] void fail(const char* what, double a = 0, double b = 0, double c = 0) {
    std::fprintf(stderr, "color_fuzz: %s (%.9g, %.9g, %.9g)\n", what, a, b, c);
    std::abort();
}

bool nominal(float x) { return x >= 0 && x <= 1; }

// A channel value 0..1, with the exact ends and subnormals as likely as the rest.
float channel(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return 0;
    case 1: return 1;
    case 2: return in.ConsumeIntegralInRange<uint32_t>(0, 0x7fffff) * 1.4e-45f;  // subnormal
    default: return in.ConsumeProbability<float>();
    }
}

float any_float(FuzzedDataProvider& in) {
    const uint32_t bits = in.ConsumeIntegral<uint32_t>();
    float f;
    static_assert(sizeof f == sizeof bits, "32-bit float");
    __builtin_memcpy(&f, &bits, sizeof f);
    return f;
}

// A·(1 − t) + B·t stays between A and B, up to the rounding of the two products and sum;
// t at or below 0 gives A exactly.
void check_between(const Color& A, const Color& B, float t) {
    const Color m = Color_between(A, B, t);
    const float a[4] = {A.r, A.g, A.b, A.a}, b[4] = {B.r, B.g, B.b, B.a}, c[4] = {m.r, m.g, m.b, m.a};
    for (int k = 0; k < 4; ++k) {
        // Relative for normal values; subnormal products round to a multiple of the least
        // subnormal instead.
        const float slack = 4 * 0x1p-24f * (std::fabs(a[k]) + std::fabs(b[k])) + 2 * 0x1p-149f;
        if (!std::isfinite(c[k]) || c[k] < std::fmin(a[k], b[k]) - slack || c[k] > std::fmax(a[k], b[k]) + slack)
            fail("blend outside its ends", a[k], b[k], t);
    }
    if (t <= 0 && !(m.r == A.r && m.g == A.g && m.b == A.b && m.a == A.a)) fail("t <= 0 is not A", t);
}

void check_srgb(float r, float g, float b, bool exact) {
    Color c{r, g, b, 0.5f};
    sRGBtolinear(c, exact);
    if (!nominal(c.r) || !nominal(c.g) || !nominal(c.b) || c.a != 0.5f) fail("linear out of range", c.r, c.g, c.b);
    lineartosRGB(c, exact);
    if (!nominal(c.r) || !nominal(c.g) || !nominal(c.b) || c.a != 0.5f) fail("sRGB out of range", c.r, c.g, c.b);
    // Float rounding of the linear value, seen through the curve's steepest slope (the power
    // 1/2.2 near 0, where values that small vanish, is steeper still: an absolute bound).
    const float back[3] = {c.r, c.g, c.b}, start[3] = {r, g, b};
    for (int k = 0; k < 3; ++k)
        if (std::fabs(back[k] - start[k]) > (exact ? 2e-6f : 2e-5f) && !(start[k] < 2e-3f && back[k] < 2e-3f))
            fail("sRGB round trip", start[k], back[k], exact);
}

void check_hsv(float r, float g, float b) {
    float h, s, v;
    RGBtoHSV(r, g, b, &h, &s, &v);
    const float max = std::fmax(r, std::fmax(g, b));
    if (v != max) fail("v is not the largest channel", r, g, b);
    if (!nominal(s)) fail("s out of range", r, g, b);
    if (max == 0 ? h != -1 : !(h >= 0 && h < 360)) fail("hue out of range", r, g, b);
    float r2, g2, b2;
    HSVtoRGB(&r2, &g2, &b2, h, s, v);
    if (!nominal(r2) || !nominal(g2) || !nominal(b2)) fail("HSV back out of range", r, g, b);
    // A hue near 360 is a float good to 2^-15 degrees, 5e-7 of a 60-degree sector; h / 60
    // rounds once more (4.8e-7 near 6) before the fraction scales the channel.
    const float slack = 3e-6f;
    if (std::fabs(r2 - r) > slack || std::fabs(g2 - g) > slack || std::fabs(b2 - b) > slack) {
        std::fprintf(stderr, "back %.9g %.9g %.9g from h %.9g s %.9g v %.9g\n", r2, g2, b2, h, s, v);
        fail("HSV round trip", r, g, b);
    }
}

void check_hsv_to_rgb(float h, float s, float v) {
    float r, g, b;
    HSVtoRGB(&r, &g, &b, h, s, v);
    if (!nominal(r) || !nominal(g) || !nominal(b)) fail("RGB out of range", h, s, v);
    float r0, g0, b0;
    HSVtoRGB(&r0, &g0, &b0, std::fmod(h, 360.0f), s, v);
    if (h == 360 && !(r == r0 && g == g0 && b == b0)) fail("360 is not 0", s, v);
}

// Anything at all: no undefined behaviour, which the sanitizers would stop on.
void run_raw(FuzzedDataProvider& in) {
    const Color A{any_float(in), any_float(in), any_float(in), any_float(in)};
    const Color B{any_float(in), any_float(in), any_float(in), any_float(in)};
    Color m = Color_between(A, B, any_float(in));
    sRGBtolinear(m, in.ConsumeBool());
    lineartosRGB(m, in.ConsumeBool());
    float h, s, v, r, g, b;
    RGBtoHSV(any_float(in), any_float(in), any_float(in), &h, &s, &v);
    HSVtoRGB(&r, &g, &b, h, s, v);
    HSVtoRGB(&r, &g, &b, any_float(in), any_float(in), any_float(in));
    float& channel_ref = Color_get(m, in.ConsumeIntegral<int>());
    channel_ref = r + g + b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: {
            const Color A{channel(in), channel(in), channel(in), channel(in)};
            const Color B{channel(in), channel(in), channel(in), channel(in)};
            const float t = in.ConsumeBool() ? channel(in) : in.ConsumeFloatingPointInRange<float>(-1e30f, 1e30f);
            check_between(A, B, t);
            break;
        }
        case 1: check_srgb(channel(in), channel(in), channel(in), in.ConsumeBool()); break;
        case 2: check_hsv(channel(in), channel(in), channel(in)); break;
        case 3: {
            const float h = in.ConsumeBool() ? 360.0f : in.ConsumeFloatingPointInRange<float>(0, 360);
            check_hsv_to_rgb(h, channel(in), channel(in));
            break;
        }
        default: run_raw(in); break;
        }
    }
    return 0;
}
