#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/color.h"

using namespace meshpanel;

namespace {

void expect_color(const Color& c, float r, float g, float b, float a) {
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

TEST(ColorTest, GetReachesTheColourChannelsOnly) {
    Color c{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(&Color_get(c, 0), &c.r);
    EXPECT_EQ(&Color_get(c, 1), &c.g);
    EXPECT_EQ(&Color_get(c, 2), &c.b);
    EXPECT_EQ(&Color_get(c, 3), &c.r);  // alpha cannot be reached by number
    EXPECT_EQ(&Color_get(c, -1), &c.r);
    Color_get(c, 2) = 0.9f;
    EXPECT_EQ(c.b, 0.9f);
}

TEST(ColorTest, BetweenClampsAndBlendsAllFourChannels) {
    const Color A{1.0f, 0.5f, 0.0f, 1.0f};
    const Color B{0.0f, 0.25f, 1.0f, 0.0f};
    expect_color(Color_between(A, B, -3), 1.0f, 0.5f, 0.0f, 1.0f);
    expect_color(Color_between(A, B, 7), 0.0f, 0.25f, 1.0f, 0.0f);
    expect_color(Color_between(A, B, 0), 1.0f, 0.5f, 0.0f, 1.0f);
    expect_color(Color_between(A, B, 1), 0.0f, 0.25f, 1.0f, 0.0f);
    expect_color(Color_between(A, B, 0.25f), 0.75f, 0.4375f, 0.25f, 0.75f);

    // k = 1 − t is a float and the blend is float arithmetic: 0.15·k + 0.4·t at t = 0.16
    // gives 0.190000027, where a blend in double would give 0.190000013 (float k) or
    // 0.189999998 (double k).
    EXPECT_EQ(Color_between(Color{0.15f, 0, 0, 0.15f}, Color{0.4f, 0, 0, 0.4f}, 0.16f).r, 0.190000027f);
    EXPECT_EQ(Color_between(Color{0.15f, 0, 0, 0.15f}, Color{0.4f, 0, 0, 0.4f}, 0.16f).a, 0.190000027f);

    // A NaN parameter takes the first colour, as 0 does.
    expect_color(Color_between(A, B, std::numeric_limits<float>::quiet_NaN()), 1.0f, 0.5f, 0.0f, 1.0f);
}

// The float channel nearest each threshold lies on one side of it; its neighbour on the
// other. The two branches differ in the last places, so the branch taken is visible.
TEST(ColorTest, SrgbDecodingBranchesAtThreshold) {
    const float below = 0.04045f;  // 0.04044999927...
    ASSERT_LT(static_cast<double>(below), 0.04045);
    const float above = std::nextafter(below, 1.0f);

    Color c{below, above, 0.5f, 0.5f};
    sRGBtolinear(c, true);
    EXPECT_EQ(c.r, static_cast<float>(below / 12.92));
    EXPECT_EQ(c.g, static_cast<float>(std::pow((static_cast<double>(above) + 0.055) / 1.055, 2.4)));
    EXPECT_NE(c.g, static_cast<float>(above / 12.92));
    EXPECT_NEAR(c.r, 0.0031308f, 1e-7f);  // the branches meet here
    EXPECT_NEAR(c.b, 0.21404f, 1e-5f);
    EXPECT_EQ(c.a, 0.5f);
}

TEST(ColorTest, SrgbEncodingBranchesAtThreshold) {
    const float above = 0.0031308f;  // 0.0031308000907...
    ASSERT_GT(static_cast<double>(above), 0.0031308);
    const float below = std::nextafter(above, 0.0f);

    Color c{below, above, 0.5f, 0.5f};
    lineartosRGB(c, true);
    EXPECT_EQ(c.r, static_cast<float>(12.92 * below));
    EXPECT_EQ(c.g, static_cast<float>(1.055 * std::pow(static_cast<double>(above), 1.0 / 2.4) - 0.055));
    EXPECT_NE(c.g, static_cast<float>(12.92 * above));
    EXPECT_NEAR(c.r, 0.04045f, 1e-6f);
    EXPECT_NEAR(c.b, 0.735357f, 1e-5f);
    EXPECT_EQ(c.a, 0.5f);
}

TEST(ColorTest, PowerCurvesAndRoundTrips) {
    Color c{0.5f, 0.0f, 1.0f, 0.25f};
    sRGBtolinear(c, false);
    EXPECT_EQ(c.r, static_cast<float>(std::pow(0.5, 2.2)));
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(c.a, 0.25f);
    lineartosRGB(c, false);
    EXPECT_NEAR(c.r, 0.5f, 1e-6f);

    for (float v : {0.0f, 0.01f, 0.2f, 0.7f, 1.0f}) {
        Color d{v, v, v, 1.0f};
        sRGBtolinear(d, true);
        lineartosRGB(d, true);
        EXPECT_NEAR(d.r, v, 1e-6f) << v;
    }
}

struct hsv_case {
    float r, g, b;
    float h, s, v;
};

TEST(ColorTest, RgbToHsvSectorsAndTies) {
    const hsv_case cases[] = {
        {1, 0, 0, 0, 1, 1},
        {0, 1, 0, 120, 1, 1},
        {0, 0, 1, 240, 1, 1},
        {1, 0, 1, 300, 1, 1},  // red sector gives -60, wrapped by 360
        {1, 1, 0, 60, 1, 1},   // red wins the tie for the maximum
        {0, 1, 1, 180, 1, 1},  // green wins over blue
        {0.2f, 0.4f, 0.6f, 210, 0.4f / 0.6f, 0.6f},
        {0, 0, 0, -1, 0, 0},   // black: no hue
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},  // grey: hue 0, not 0/0
        {1, 1, 1, 0, 0, 1},
    };
    for (const hsv_case& c : cases) {
        float h = 99, s = 99, v = 99;
        RGBtoHSV(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_FLOAT_EQ(h, c.h) << c.r << ' ' << c.g << ' ' << c.b;
        EXPECT_FLOAT_EQ(s, c.s) << c.r << ' ' << c.g << ' ' << c.b;
        EXPECT_EQ(v, c.v) << c.r << ' ' << c.g << ' ' << c.b;
    }
}

struct rgb_case {
    float h;
    float r, g, b;
};

TEST(ColorTest, HsvToRgbSectorTable) {
    // s = 0.5, v = 1, fraction 0.25 in every sector: p 0.5, q 0.875, t 0.625, all exact.
    const rgb_case cases[] = {
        {15, 1, 0.625f, 0.5f},   {75, 0.875f, 1, 0.5f},  {135, 0.5f, 1, 0.625f},
        {195, 0.5f, 0.875f, 1},  {255, 0.625f, 0.5f, 1}, {315, 1, 0.5f, 0.875f},
        {375, 1, 0.5f, 0.875f},  // sector 6 takes the last row
        {-45, 1, 0.5f, 0.875f},  // sector -1 as well
    };
    for (const rgb_case& c : cases) {
        float r = 9, g = 9, b = 9;
        HSVtoRGB(&r, &g, &b, c.h, 0.5f, 1);
        EXPECT_EQ(r, c.r) << c.h;
        EXPECT_EQ(g, c.g) << c.h;
        EXPECT_EQ(b, c.b) << c.h;
    }
}

TEST(ColorTest, HsvToRgbPrimariesGreyAndWrap) {
    float r, g, b;
    HSVtoRGB(&r, &g, &b, 0, 1, 1);
    EXPECT_EQ(r, 1); EXPECT_EQ(g, 0); EXPECT_EQ(b, 0);
    HSVtoRGB(&r, &g, &b, 120, 1, 1);
    EXPECT_EQ(r, 0); EXPECT_EQ(g, 1); EXPECT_EQ(b, 0);
    HSVtoRGB(&r, &g, &b, 240, 1, 1);
    EXPECT_EQ(r, 0); EXPECT_EQ(g, 0); EXPECT_EQ(b, 1);

    // A full turn is red again.
    HSVtoRGB(&r, &g, &b, 360, 1, 1);
    EXPECT_EQ(r, 1); EXPECT_EQ(g, 0); EXPECT_EQ(b, 0);

    float r330, g330, b330;
    HSVtoRGB(&r330, &g330, &b330, 330, 1, 1);
    HSVtoRGB(&r, &g, &b, -30, 1, 1);
    EXPECT_EQ(r, r330); EXPECT_EQ(g, g330); EXPECT_EQ(b, b330);
    EXPECT_EQ(r, 1); EXPECT_EQ(g, 0); EXPECT_EQ(b, 0.5f);

    // A hue that no int holds, or no number at all, takes the last row too, without an
    // undefined conversion (the sanitizer build would stop here).
    for (float h : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        HSVtoRGB(&r, &g, &b, h, 1, 1);
        EXPECT_EQ(r, 1) << h;
    }

    // No saturation: grey whatever the hue, so black's -1 converts back to black.
    HSVtoRGB(&r, &g, &b, -1, 0, 0);
    EXPECT_EQ(r, 0); EXPECT_EQ(g, 0); EXPECT_EQ(b, 0);
    HSVtoRGB(&r, &g, &b, 123, 0, 0.4f);
    EXPECT_EQ(r, 0.4f); EXPECT_EQ(g, 0.4f); EXPECT_EQ(b, 0.4f);
}

// A red with a trace of blue: its hue, -6e-44 degrees, rounds to 360 once 360 is added, and
// 360 would convert back as magenta.
TEST(ColorTest, HueJustBelowZeroIsZeroNot360) {
    float h = 99, s = 99, v = 99;
    RGBtoHSV(0.972549f, 0, 1.4e-45f, &h, &s, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(v, 0.972549f);
    float r, g, b;
    HSVtoRGB(&r, &g, &b, h, s, v);
    EXPECT_EQ(r, 0.972549f);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);

    // A hue that the wrap leaves below 360 stays as it is.
    RGBtoHSV(1, 0, 0.01f, &h, &s, &v);
    EXPECT_GT(h, 359);
    EXPECT_LT(h, 360);
}

TEST(ColorTest, HsvRoundTrip) {
    const float colours[][3] = {{0.9f, 0.3f, 0.1f}, {0.2f, 0.8f, 0.4f}, {0.1f, 0.2f, 0.7f},
                                {0.6f, 0.1f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}};
    for (const auto& c : colours) {
        float h, s, v, r, g, b;
        RGBtoHSV(c[0], c[1], c[2], &h, &s, &v);
        HSVtoRGB(&r, &g, &b, h, s, v);
        EXPECT_NEAR(r, c[0], 1e-6f);
        EXPECT_NEAR(g, c[1], 1e-6f);
        EXPECT_NEAR(b, c[2], 1e-6f);
    }
}

}  // namespace
