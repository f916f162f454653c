// The width model: the width table, the pixel-density scaling of thin lines, and the
// per-segment vectors with the one-pixel hairline override.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "polyline/thickness.h"

using namespace meshpanel;

namespace {

// ostrel_actual_PPI is a global that callers may set; every test here leaves it as found.
class WidthModel : public testing::Test {
protected:
    // The caller's density is saved before 96 goes in. k() and the literal values in the tests
    // hold only at 96 PPI, so a test that needs another density sets it itself after this has run.
    void SetUp() override { saved_ppi_ = ostrel_actual_PPI; ostrel_actual_PPI = 96.0; }
    // GoogleTest runs this after a failed assertion too, so a test may leave any density behind.
    void TearDown() override { ostrel_actual_PPI = saved_ppi_; }

    // The nearest double under w, for w above -1. Stepping by one representable value leaves no
    // gap between the probe and a band boundary.
    static double below(double w) { return std::nextafter(w, -1.0); }

    // The density factor at the default 96 PPI.
    static double k() { return 111.94 / 96.0; }

private:
    double saved_ppi_ = 0.0;
};

// One expected reading at width w: core t and fade r with a density factor of 1. Boundaries get a
// row on each side because r can jump: 0.48 + 0.32·w climbs to 0.8 just below 1, while 1.0 itself
// reads 0.768.
struct table_row {
    double w, t, r;
};

// The table as tuned, read at the density it was tuned for: at and just below every band
// boundary, and inside each band.
const table_row width_table[] = {
    {0.0, 0.05, 0.48},
    {0.5, 0.05, 0.64},
    {std::nextafter(1.0, 0.0), 0.05, 0.8},
    {1.0, 0.05, 0.768},
    {1.5, 0.215, 0.924},
    {1.6, 0.248, 0.9552},
    {std::nextafter(2.0, 0.0), 0.38, 1.08},
    {2.0, 0.38, 1.08},
    {2.5, 0.67, 1.08},
    {std::nextafter(3.0, 0.0), 0.96, 1.08},
    {3.0, 0.96, 1.08},
    {3.5, 1.2, 1.08},
    {std::nextafter(4.0, 0.0), 1.44, 1.08},
    {4.0, 1.44, 1.08},
    {4.5, 1.67, 1.08},
    {std::nextafter(5.0, 0.0), 1.9, 1.08},
    {5.0, 1.9, 1.08},
    {5.5, 2.2, 1.08},
    {std::nextafter(6.0, 0.0), 2.5, 1.08},
    {6.0, 2.5, 1.08},
    {10.0, 4.5, 1.08},
};

TEST_F(WidthModel, TableAtTheTunedDensityIsUnscaled)
{
    ostrel_actual_PPI = ostrel_standard_PPI;
    for (const table_row& row : width_table) {
        SCOPED_TRACE(testing::Message() << "w = " << row.w);
        // No row expects a negative value, so a -1 that survives the call shows an output that was
        // not written.
        double t = -1.0, r = -1.0;
        determine_t_r(row.w, t, r);
        // The rows just below a boundary list the limit at the boundary itself, so the comparison
        // needs a small tolerance.
        EXPECT_NEAR(t, row.t, 1e-12);
        EXPECT_NEAR(r, row.r, 1e-12);
    }
}

TEST_F(WidthModel, DefaultDensityScalesOnlyStrictlyBetweenZeroAndOnePointSix)
{
    for (const table_row& row : width_table) {
        SCOPED_TRACE(testing::Message() << "w = " << row.w);
        // The tuned density gives the baseline, so this test checks only the ratio between the two
        // densities and not the table values.
        ostrel_actual_PPI = ostrel_standard_PPI;
        double t_tuned = -1.0, r_tuned = -1.0;
        determine_t_r(row.w, t_tuned, r_tuned);

        ostrel_actual_PPI = 96.0;
        double t = -1.0, r = -1.0;
        determine_t_r(row.w, t, r);

        // Both ends are excluded. At 1.5 the core grows from 0.215 to about 0.251, which is
        // thicker than the unscaled 0.248 at 1.6.
        const double factor = (row.w > 0 && row.w < 1.6) ? k() : 1.0;
        EXPECT_DOUBLE_EQ(t, t_tuned * factor);
        EXPECT_DOUBLE_EQ(r, r_tuned * factor);
    }
}

// Uses literal values, so an error that shifted both densities alike, which a ratio cannot show,
// still fails here.
TEST_F(WidthModel, DefaultDensityValues)
{
    double t = 0, r = 0;
    determine_t_r(0.0, t, r);
    EXPECT_DOUBLE_EQ(t, 0.05);
    EXPECT_DOUBLE_EQ(r, 0.48);
    determine_t_r(0.5, t, r);
    EXPECT_DOUBLE_EQ(t, 0.05 * k());
    EXPECT_DOUBLE_EQ(r, 0.64 * k());
    determine_t_r(1.0, t, r);
    EXPECT_DOUBLE_EQ(t, 0.05 * k());
    EXPECT_DOUBLE_EQ(r, 0.768 * k());
    determine_t_r(1.6, t, r);
    EXPECT_DOUBLE_EQ(t, 0.248);
    EXPECT_DOUBLE_EQ(r, 0.9552);
}

TEST_F(WidthModel, DensityScalingStepsAtOnePointSix)
{
    double t_below = 0, r_below = 0, t_at = 0, r_at = 0;
    determine_t_r(below(1.6), t_below, r_below);
    determine_t_r(1.6, t_at, r_at);
    EXPECT_NEAR(t_below, 0.248 * k(), 1e-12);
    EXPECT_NEAR(r_below, 0.9552 * k(), 1e-12);
    // The jump is 0.248 · (111.94 / 96 - 1), about 0.0412, so the bound of 0.04 sits just under
    // it.
    EXPECT_GT(t_below - t_at, 0.04);

    // A coarser screen than the tuned one shrinks thin lines instead.
    ostrel_actual_PPI = 2 * ostrel_standard_PPI;
    determine_t_r(0.5, t_at, r_at);
    EXPECT_DOUBLE_EQ(t_at, 0.025);
    EXPECT_DOUBLE_EQ(r_at, 0.32);
}

TEST_F(WidthModel, TunedDensityIsTheIdentity)
{
    // The number is written out instead of using ostrel_standard_PPI, which ties the constant to
    // the value k() relies on.
    ostrel_actual_PPI = 111.94;
    double t = 0, r = 0;
    determine_t_r(0.5, t, r);
    // Exact comparison is possible because multiplying by a factor of exactly 1 changes no bits.
    // The fade is spelled out as a sum so that it goes through the same kind of rounding.
    EXPECT_EQ(t, 0.05);
    EXPECT_EQ(r, 0.48 + 0.32 * 0.5);

    // Without a density factor the step at 1.6 disappears: t and r are continuous there.
    double t_below = 0, r_below = 0, t_at = 0, r_at = 0;
    determine_t_r(below(1.6), t_below, r_below);
    determine_t_r(1.6, t_at, r_at);
    EXPECT_NEAR(t_below, t_at, 1e-12);
    EXPECT_NEAR(r_below, r_at, 1e-12);
}

// Callers rely on this: whatever they put in t and r beforehand acts as the default for a width
// the table does not cover. NegativeWidthGivesUnitTAndNoFade shows the result in make_T_R_C.
TEST_F(WidthModel, NegativeAndNaNWidthsLeaveTheOutputsUntouched)
{
    // -1e-300 checks that the cut is at zero itself, with no tolerance, and NaN matters because it
    // fails every ordered comparison.
    const double widths[] = {-1.0, -0.5, -1e-300, -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double w : widths) {
        double t = 7.0, r = 9.0;
        determine_t_r(w, t, r);
        EXPECT_EQ(t, 7.0) << "w = " << w;
        EXPECT_EQ(r, 9.0) << "w = " << w;
    }
}

// ---- make_T_R_C ----

const polyline_opt no_options{};

// Everything make_T_R_C can report for one segment. The scalars start at -1, which no expectation
// here uses, so a skipped write is noticed.
struct segment_result {
    Point T, R, C;
    double fade = -1, thickness = -1;
    float length = -1;
};

segment_result run(const Point& P1, const Point& P2, double w, const polyline_opt& opt = no_options)
{
    segment_result s;
    make_T_R_C(P1, P2, &s.T, &s.R, &s.C, w, opt, &s.fade, &s.thickness, &s.length);
    return s;
}

// T is the unit direction C turned a quarter, (-C.y, C.x), times the thickness; R is the same
// normal times the fade. With y growing downwards, C = (1, 0) gives T = (0, 0.96) at width 3.
TEST_F(WidthModel, DirectionAlongXGivesTDownTheScreen)
{
    const segment_result s = run(Point(3, 4), Point(8, 4), 3.0);
    EXPECT_EQ(s.C.x, 1.0);
    EXPECT_EQ(s.C.y, 0.0);
    EXPECT_EQ(s.T.x, 0.0);
    EXPECT_EQ(s.T.y, 0.96);
    EXPECT_EQ(s.R.x, 0.0);
    EXPECT_EQ(s.R.y, 1.08);
    EXPECT_EQ(s.thickness, 0.96);
    EXPECT_EQ(s.fade, 1.08);
    EXPECT_EQ(s.length, 5.0f);

    // Travelling down the screen, the right-hand side is to the left.
    const segment_result d = run(Point(0, 0), Point(0, 2), 2.0);
    EXPECT_EQ(d.C.y, 1.0);
    EXPECT_EQ(d.T.x, -0.38);
    EXPECT_EQ(d.T.y, 0.0);
}

TEST_F(WidthModel, LengthIsRoundedToFloat)
{
    const segment_result s = run(Point(0, 0), Point(0.1, 0), 2.0);
    EXPECT_EQ(s.length, 0.1f);
    // Widening 0.1f back to double keeps the float's rounding error, so it cannot equal the double
    // 0.1.
    EXPECT_NE(static_cast<double>(s.length), 0.1);

    // A 3-4-5 segment: D = (3, 4) has length 5, so C = (0.6, 0.8), and the quarter turn puts -0.8
    // in T.x.
    const segment_result diagonal = run(Point(1, 1), Point(4, 5), 2.0);
    EXPECT_EQ(diagonal.length, 5.0f);
    EXPECT_DOUBLE_EQ(diagonal.C.x, 0.6);
    EXPECT_DOUBLE_EQ(diagonal.C.y, 0.8);
    EXPECT_DOUBLE_EQ(diagonal.T.x, -0.8 * 0.38);
    EXPECT_DOUBLE_EQ(diagonal.T.y, 0.6 * 0.38);
}

TEST_F(WidthModel, EveryOutputIsOptional)
{
    const Point P1(2, 1), P2(-3, 7);
    // The reference with all outputs requested. Width 1.3 on a slanted segment takes the density
    // scaling but not the hairline override. Each later call asks for one output and must match
    // exactly, so no output may depend on another being requested.
    const segment_result all = run(P1, P2, 1.3);

    make_T_R_C(P1, P2, nullptr, nullptr, nullptr, 1.3, no_options, nullptr, nullptr, nullptr);

    Point T, R, C;
    make_T_R_C(P1, P2, &T, nullptr, nullptr, 1.3, no_options, nullptr, nullptr, nullptr);
    make_T_R_C(P1, P2, nullptr, &R, nullptr, 1.3, no_options, nullptr, nullptr, nullptr);
    make_T_R_C(P1, P2, nullptr, nullptr, &C, 1.3, no_options, nullptr, nullptr, nullptr);
    EXPECT_EQ(T.x, all.T.x);
    EXPECT_EQ(T.y, all.T.y);
    EXPECT_EQ(R.x, all.R.x);
    EXPECT_EQ(R.y, all.R.y);
    EXPECT_EQ(C.x, all.C.x);
    EXPECT_EQ(C.y, all.C.y);

    double fade = -1, thickness = -1;
    float length = -1;
    make_T_R_C(P1, P2, nullptr, nullptr, nullptr, 1.3, no_options, &fade, nullptr, nullptr);
    make_T_R_C(P1, P2, nullptr, nullptr, nullptr, 1.3, no_options, nullptr, &thickness, nullptr);
    make_T_R_C(P1, P2, nullptr, nullptr, nullptr, 1.3, no_options, nullptr, nullptr, &length);
    EXPECT_EQ(fade, all.fade);
    EXPECT_EQ(thickness, all.thickness);
    EXPECT_EQ(length, all.length);
}

TEST_F(WidthModel, NegativeWidthGivesUnitTAndNoFade)
{
    // The table writes nothing for a negative width, so the starting values 1 and 0 come through.
    // T has length 1 although the segment is 5 long, because it is built from the normalized
    // direction.
    const segment_result s = run(Point(0, 0), Point(3, 4), -1.0);
    EXPECT_EQ(s.thickness, 1.0);
    EXPECT_EQ(s.fade, 0.0);
    EXPECT_DOUBLE_EQ(s.T.length(), 1.0);
    EXPECT_TRUE(s.R.is_zero());
}

TEST_F(WidthModel, FadeScalingSwitches)
{
    // The scale is 2 in every case, so 2.16 means it was applied to 1.08 and 1.08 means it was
    // not. It needs fade_scaled on and side_fade_unscaled off.
    struct {
        bool fade_scaled, cap_fade_unscaled, side_fade_unscaled;
        double fade;
    } cases[] = {
        {false, false, false, 1.08},
        {true, false, false, 2.16},
        {true, true, false, 2.16},  // the caps' exemption leaves the side rims scaled
        {true, false, true, 1.08},
        {false, false, true, 1.08},
    };
    for (const auto& c : cases) {
        polyline_opt opt{};
        opt.fade_scaled = c.fade_scaled;
        opt.fade_scale = 2.0;
        opt.cap_fade_unscaled = c.cap_fade_unscaled;
        opt.side_fade_unscaled = c.side_fade_unscaled;
        // Width 3 lies above both the density scaling and the hairline limit, so the switches
        // alone can change the fade.
        const segment_result s = run(Point(0, 0), Point(3, 4), 3.0, opt);
        SCOPED_TRACE(testing::Message() << c.fade_scaled << c.cap_fade_unscaled << c.side_fade_unscaled);
        EXPECT_DOUBLE_EQ(s.fade, c.fade);
        EXPECT_DOUBLE_EQ(s.R.length(), c.fade);
        EXPECT_DOUBLE_EQ(s.thickness, 0.96);
    }
}

TEST_F(WidthModel, AxisParallelOnePixelLineIsAHardHairline)
{
    // With the fade doubled, a hairline must still report 0, which shows that the override wins
    // over the scaling.
    polyline_opt scaled{};
    scaled.fade_scaled = true;
    scaled.fade_scale = 2.0;

    struct {
        Point P1, P2;
        double w;
        bool hairline;
    } cases[] = {
        {Point(0, 0), Point(10, 0), 1.0, true},
        {Point(5, 0), Point(5, -10), 1.0, true},
        {Point(0, 3), Point(10, 3 + 0.5e-11), 1.0, true},  // within the negligible band
        {Point(0, 0), Point(10, 0), 0.5, true},
        {Point(0, 0), Point(10, 1e-11), 1.0, false},  // the band's edge is not negligible
        {Point(0, 0), Point(10, 0), 1.01, false},
        {Point(0, 0), Point(10, 0), 0.0, false},
        {Point(0, 0), Point(10, 10), 1.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "w = " << c.w << ", D = (" << c.P2.x - c.P1.x << ", "
                                        << c.P2.y - c.P1.y << ")");
        const segment_result s = run(c.P1, c.P2, c.w, scaled);
        double t = 1.0, r = 0.0;
        determine_t_r(c.w, t, r);
        if (c.hairline) {
            // Half a pixel each side makes one full pixel. The table alone would give about 0.058
            // at width 1.
            EXPECT_EQ(s.thickness, 0.5);
            EXPECT_EQ(s.fade, 0.0);
            EXPECT_DOUBLE_EQ(s.T.length(), 0.5);
            EXPECT_TRUE(s.R.is_zero());
        } else {
            EXPECT_DOUBLE_EQ(s.thickness, t);
            // r already carries the density factor, so only the fade scale is added: the diagonal
            // at width 1 expects 2 · 0.768 · 111.94 / 96, about 1.79.
            EXPECT_DOUBLE_EQ(s.fade, 2.0 * r);
        }
    }
}

TEST_F(WidthModel, CoincidentPointsGiveZeroVectors)
{
    const segment_result s = run(Point(4, 4), Point(4, 4), 3.0);
    // A zero-length direction must stay zero instead of becoming NaN through a division by its
    // length. The scalar thickness does not depend on direction and still comes from the table.
    EXPECT_TRUE(s.T.is_zero());
    EXPECT_TRUE(s.R.is_zero());
    EXPECT_TRUE(s.C.is_zero());
    EXPECT_EQ(s.length, 0.0f);
    EXPECT_EQ(s.thickness, 0.96);

    // Zero differences count as parallel to an axis, so the hairline override applies here as
    // well.
    const segment_result thin = run(Point(4, 4), Point(4, 4), 1.0);
    EXPECT_EQ(thin.thickness, 0.5);
    EXPECT_EQ(thin.fade, 0.0);
}

}  // namespace
