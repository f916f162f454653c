// Random polylines of every family keep every vertex inside the band and finite: 10^5 seeded
// lines per joint style and fade setting, one test per family so each stays short.
#include "polyline/polyline.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "holder/messages.h"
#include "polyline/thickness.h"
#include "tests/support/band_check.h"
#include "tests/support/random_polylines.h"
#include "tests/support/recording_sink.h"

using namespace meshpanel;

namespace {

// 7 families of 15,000 lines: 105,000 in all, every joint style and fade option among them;
// as many again with the line-end options.
constexpr int lines_per_family = 15000;

std::string describe(const band::random_line& line) {
    std::string s;
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "style %d fade_scaled %d scale %.17g cap_unscaled %d side_unscaled %d closed %d cap %d "
                  "miter_limit %.17g\n",
                  line.opt.joint_style, line.opt.fade_scaled, line.opt.fade_scale, line.opt.cap_fade_unscaled,
                  line.opt.side_fade_unscaled, line.opt.closed, line.opt.cap, line.opt.miter_limit);
    s += buf;
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        std::snprintf(buf, sizeof buf, "  {%.17g, %.17g} w %.17g\n", line.points[i].x, line.points[i].y,
                      line.widths[i]);
        s += buf;
    }
    return s;
}

// Draws lines_per_family lines of the family and reports the first few that leave the band.
void expect_family_in_band(band::family f, band::line_maker& maker) {
    const message_handler previous = set_message_handler(nullptr);
    int failures = 0;
    for (int k = 0; k < lines_per_family && failures < 3; ++k) {
        const band::random_line line = maker.make(f);
        const int n = static_cast<int>(line.points.size());
        const band::band_sink sink =
            band::drawn_through_band(line.points.data(), line.colors.data(), line.widths.data(), n, line.opt);
        if (sink.outside == 0 && sink.non_finite == 0) continue;
        ++failures;
        ADD_FAILURE() << "line " << k << ": " << sink.outside << " vertices outside the band, the worst "
                      << sink.worst << " px out at (" << sink.worst_x << ", " << sink.worst_y << "); "
                      << sink.non_finite << " non-finite\n"
                      << describe(line);
    }
    set_message_handler(previous);
}

class BandHolds : public testing::TestWithParam<band::family> {};

TEST_P(BandHolds, ForEveryRandomLineOfTheFamily) {
    band::line_maker maker(20261224u + static_cast<unsigned>(GetParam()));
    expect_family_in_band(GetParam(), maker);
}

// The same families closed or open, with every cap style and miter limits from "always a
// bevel" to "never".
TEST_P(BandHolds, WithCapsClosedLinesAndMiterLimits) {
    band::line_maker maker(20261225u + static_cast<unsigned>(GetParam()), true);
    expect_family_in_band(GetParam(), maker);
}

// Lines that left the band once, each drawn open with one colour: the random tests' and
// the fuzzer's findings. The last two the band itself misjudged: it took the core of a line
// up to one pixel wide from the width table, where along an axis the line is drawn half a
// pixel to each side, which matters once the fade is scaled down to nothing.
struct band_case {
    const char* name;
    polyline_opt opt;
    std::vector<Vec2> points;
    std::vector<double> widths;  // one for every point, or a single one for all
};

polyline_opt with_cap(signed char joint, signed char cap, double miter_limit = ostrel_default_miter_limit) {
    polyline_opt opt{};
    opt.joint_style = joint;
    opt.cap = cap;
    opt.miter_limit = miter_limit;
    return opt;
}

polyline_opt fade_scaled_by(double scale, signed char joint, signed char cap, double miter_limit) {
    polyline_opt opt = with_cap(joint, cap, miter_limit);
    opt.fade_scaled = true;
    opt.fade_scale = scale;
    return opt;
}

const Vec2 zigzag_a{-120.29620830444662, 160.87827538060674}, zigzag_b{-127.81718011356284, 210.34485365850472};
const Vec2 wide_a{-279058.61916531133, 254342.45142096188}, wide_b{-278614.84334952297, 253668.13386872836};

const band_case found_lines[] = {
    // A B A B A B A B A: the reversal's inner corner next to the square cap was kept 6.3 px
    // past the first point, measured from the end of the cap instead of the line's end.
    {"square cap on a zig-zag", with_cap(LJ_miter, LC_square),
     {zigzag_a, zigzag_b, zigzag_a, zigzag_b, zigzag_a, zigzag_b, zigzag_a, zigzag_b, zigzag_a},
     {2.8978422153835943}},
    // The same between two far points with widths from 71 to 171: 25 px out.
    {"square cap on a zig-zag of varying widths", with_cap(7, LC_square, 50),
     {wide_a, wide_b, wide_a, wide_b, wide_a, wide_b, wide_a},
     {170.50534612759037, 71.179161512298748, 97.445516073297838, 159.17769763077229, 122.52247692203794,
      152.08214367040307, 140.32449936891729}},
    // Round caps at width 77 on segments of 20 to 140 px, round joints: 23 px out.
    {"round cap on short segments", with_cap(LJ_round, LC_round, 1),
     {{-856826.84287237399, -132588.35249941167},
      {-856797.37069947191, -132710.71290764809},
      {-856795.20925836905, -132691.56564474554},
      {-856925.38303750684, -132730.74294046735},
      {-856978.89414600946, -132836.83367387595},
      {-857101.08009321056, -132854.54106828757},
      {-857029.56858464738, -132798.33584236176},
      {-856965.41177120502, -132925.21023343373}},
     {77.03288082201955}},
    // A near reversal (2.6e-6 rad) whose miter the limit of 10^6 keeps, round caps: 7 px out.
    {"round cap beside a kept near-reversal miter", with_cap(LJ_miter, LC_round, 1e6),
     {{690.46509405539109, -65.89204045043607},
      {568.10602876890619, -5.2880636038186353},
      {1424.2397722388164, -429.33916049259079}},
     {50.754275396234021}},
    // Butt caps on a line that folds back on itself, bevel joints.
    {"butt cap on a folding line", with_cap(LJ_bevel, LC_butt, 1e6),
     {{-206.87895333071549, -326.19870368153681},
      {-186.05484117848101, -316.89970012155658},
      {-196.28798845814694, -321.46931021046521},
      {-156.80026566638062, -340.64061884290703},
      {-160.10475878099544, -340.61719432534494},
      {-187.46075736216122, -333.14780554019148},
      {-217.41639789007294, -308.08654988837503},
      {-223.47848720619422, -313.22374424760329}},
     {2.5621833306054205}},
    // Fuzzed: thin lines along the axes with the fade scaled to 1e-300, fading caps.
    {"thin axis lines with no fade", fade_scaled_by(1e-300, LJ_bevel, LC_fade, ostrel_default_miter_limit),
     {{0, 0}, {0, 0.3125}, {-0.140625, -0.015625}, {-0.140624745, -0.015625}},
     {1e-300, 1.5686274509803921, 1e-300, 0}},
    // Fuzzed: the same with the fade scaled to 0 and round caps.
    {"thin axis lines with round caps and no fade", fade_scaled_by(0, LJ_miter, LC_round, 2.1875),
     {{0, -3.984375}, {0.015625, 0}, {0, 0}, {0, 0}},
     {1e-300, 0, 1.5686274509803921, 0}},
    // Fuzzed: a hairline along an axis after a slanted step of 1/64 px, its widths changing
    // (1.57, 0.016, 3.14), both segments shorter than their fading caps. The miter tip taken
    // where the outer edges at the joint's own width cross, half a pixel and a twentieth of it
    // from the line, lay 23 px down the line: 15.7 px out.
    {"hairline after a slanted step of varying widths", fade_scaled_by(1, LJ_miter, LC_fade, 9.84995),
     {{418.390625, 409.71875}, {417.5859375, 409.734375}, {416.78125, 409.734375}},
     {1.5686274509803921, 0.015625, 3.1372549019607843}},
};

void PrintTo(const band_case& c, std::ostream* os) { *os << c.name; }

class FoundLinesKeepToTheBand : public testing::TestWithParam<band_case> {};

TEST_P(FoundLinesKeepToTheBand, WhereTheyOnceLeftIt) {
    const band_case& c = GetParam();
    const int n = static_cast<int>(c.points.size());
    std::vector<double> widths = c.widths;
    widths.resize(c.points.size(), c.widths.front());
    const std::vector<Color> colors(c.points.size(), Color{0.2f, 0.4f, 0.6f, 1.0f});
    // A thin line's right angle may report a failed intersection; what is drawn is checked.
    const message_handler previous = set_message_handler(nullptr);
    const band::band_sink sink = band::drawn_through_band(c.points.data(), colors.data(), widths.data(), n, c.opt);
    set_message_handler(previous);
    EXPECT_EQ(sink.non_finite, 0);
    EXPECT_EQ(sink.outside, 0) << "the worst " << sink.worst << " px out at (" << sink.worst_x << ", "
                               << sink.worst_y << ")";
}

INSTANTIATE_TEST_SUITE_P(Findings, FoundLinesKeepToTheBand, testing::ValuesIn(found_lines),
                         [](const testing::TestParamInfo<band_case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// Along a collinear zig-zag nothing but the caps reaches past the end points: no vertex of
// the square-capped zig-zag above lies farther past its first point than the cap's t + r.
TEST(CapExtent, SquareCapOnAZigzagReachesNoFartherThanItsExtent) {
    const band_case& c = found_lines[0];
    const std::vector<double> widths(c.points.size(), c.widths.front());
    const std::vector<Color> colors(c.points.size(), Color{0.2f, 0.4f, 0.6f, 1.0f});
    recorder rec;
    polyline(c.points.data(), colors.data(), widths.data(), c.points.size(), &c.opt);
    double t = 0, r = 0;
    determine_t_r(widths.front(), t, r);
    Point along = Point(zigzag_b) - Point(zigzag_a);
    along.normalize();
    double farthest = 0;
    for (const recorded_vertex& v : rec.sink.all_vertices()) {
        const Point d = Point(v.x, v.y) - Point(zigzag_a);
        farthest = std::fmax(farthest, -(d.x * along.x + d.y * along.y));
    }
    EXPECT_LE(farthest, t + r + 1e-4);
}

// An exact reversal: the line runs from (342, 129) to (386, 384) and straight back, at the
// line's end points, between the midpoints of a longer line, and in closed lines. Its joint
// is a bevel or a half disc whatever the miter limit, and the band grants it nothing past the
// segments' margin, even where the limit's switching cosine rounds to 1.
struct reversal_case {
    const char* name;
    std::vector<Vec2> points;
    bool closed;
};

const Vec2 reversal_start{342, 129}, reversal_joint{386, 384};

const reversal_case reversals[] = {
    {"three points", {reversal_start, reversal_joint, reversal_start}, false},
    {"inside a longer line", {{300, 100}, reversal_start, reversal_joint, reversal_start, {300, 100}}, false},
    {"closed", {{300, 100}, reversal_start, reversal_joint, reversal_start}, true},
    // Closed, the turning point repeated: the fuzzer's finding, there 7,110 px out.
    {"closed with the turn repeated", {reversal_start, reversal_joint, reversal_joint}, true},
};

polyline_opt reversal_options(double miter_limit, bool closed) {
    polyline_opt opt = with_cap(LJ_miter, LC_fade, miter_limit);
    opt.closed = closed;
    return opt;
}

TEST(BandShape, AnExactReversalHasNoMiterAtAnyLimit) {
    Point along = Point(reversal_joint) - Point(reversal_start);
    along.normalize();
    for (const reversal_case& c : reversals)
        for (const double limit : {ostrel_default_miter_limit, 1e9, std::numeric_limits<double>::infinity()}) {
            SCOPED_TRACE(testing::Message() << c.name << ", miter limit " << limit);
            const std::vector<double> widths(c.points.size(), 2.0);
            const polyline_opt opt = reversal_options(limit, c.closed);
            band::band_shape shape(c.points.data(), widths.data(), static_cast<int>(c.points.size()), &opt);
            const double h = shape.half_reach();
            // The bevel and the half disc reach h past the joint point; a rounded miter tip
            // was drawn 128.9 px past it.
            EXPECT_EQ(shape.outside(Point(reversal_joint) + along * h), 0);
            EXPECT_GT(shape.outside(Point(reversal_joint) + along * 128.9), 100);
        }
}

// A turn a hair short of a reversal keeps its miter under a large limit, and the band its
// kite: the tip of a turn of 0.01 rad lies some 200 h past the joint.
TEST(BandShape, ANearReversalKeepsItsKite) {
    const std::vector<Vec2> points{{0, 0}, {100, 0}, {0, 1}};
    const std::vector<double> widths(points.size(), 2.0);
    const polyline_opt opt = with_cap(LJ_miter, LC_fade, 1e9);
    band::band_shape shape(points.data(), widths.data(), static_cast<int>(points.size()), &opt);
    EXPECT_EQ(shape.outside(Point(100 + 150 * shape.half_reach(), 0.5)), 0);
}

// The tessellator's side of it: under a limit whose switching cosine rounds to 1 (above about
// 1.9e8), an exact reversal whose cosine came out a hair below 1 kept its miter, and the
// tip, made by rounding, landed 128.9 px from the line.
TEST(ExactReversal, KeepsToTheBandUnderAHugeMiterLimit) {
    const message_handler previous = set_message_handler(nullptr);
    for (const reversal_case& c : reversals)
        for (const double limit : {1e9, std::numeric_limits<double>::infinity()}) {
            SCOPED_TRACE(testing::Message() << c.name << ", miter limit " << limit);
            const int n = static_cast<int>(c.points.size());
            const std::vector<double> widths(c.points.size(), 2.0);
            const std::vector<Color> colors(c.points.size(), Color{0.2f, 0.4f, 0.6f, 1.0f});
            const band::band_sink sink = band::drawn_through_band(c.points.data(), colors.data(), widths.data(), n,
                                                                  reversal_options(limit, c.closed));
            EXPECT_EQ(sink.non_finite, 0);
            EXPECT_EQ(sink.outside, 0) << "the worst " << sink.worst << " px out at (" << sink.worst_x << ", "
                                       << sink.worst_y << ")";
        }
    set_message_handler(previous);
}

INSTANTIATE_TEST_SUITE_P(Families, BandHolds, testing::ValuesIn(band::all_families),
                         [](const testing::TestParamInfo<band::family>& info) {
                             std::string name = band::family_name(info.param);
                             for (char& c : name)
                                 if (c == ' ' || c == '-') c = '_';
                             return name;
                         });

}  // namespace
