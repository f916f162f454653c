// Bad input, class by class, and points that add nothing to a line (repeats): what is drawn
// is what a named good input draws, nothing drawn is non-finite, and no message carries a
// NaN.
#include "polyline/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/band_check.h"
#include "tests/support/draw_checks.h"
#include "tests/support/recording_sink.h"
#include "tests/support/stdout_capture.h"

using namespace meshpanel;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

struct line {
    std::vector<Vec2> points;
    std::vector<Color> colors;
    std::vector<double> widths;
    polyline_opt opt{};
    std::optional<double> ppi;  // drawn at this display density, through scoped_display_ppi
};

// A sharp zig-zag of round joints, fading and faded-scaled, so that every bad value meets
// arcs, crossings and caps.
line base_line() {
    line l;
    l.points = {{10, 10}, {60, 14}, {20, 40}, {70, 60}, {75, 20}, {120, 30}};
    for (std::size_t i = 0; i < l.points.size(); ++i) {
        l.colors.push_back(Color{0.1f * static_cast<float>(i), 0.5f, 0.9f, 0.8f});
        l.widths.push_back(3.0 + 2.0 * static_cast<double>(i));
    }
    l.opt.joint_style = LJ_round;
    l.opt.fade_scaled = true;
    l.opt.fade_scale = 1.5;
    return l;
}

// The given points of a line, in the given order, as an open line of their own.
line pick(const line& l, const std::vector<std::size_t>& which) {
    line p;
    p.opt = l.opt;
    p.opt.closed = false;
    p.ppi = l.ppi;
    for (std::size_t i : which) {
        p.points.push_back(l.points[i]);
        p.colors.push_back(l.colors[i]);
        p.widths.push_back(l.widths[i]);
    }
    return p;
}

// The points first..last (inclusive) of a line.
line part(const line& l, std::size_t first, std::size_t last) {
    std::vector<std::size_t> which;
    for (std::size_t i = first; i <= last; ++i) which.push_back(i);
    return pick(l, which);
}

struct drawn {
    std::vector<recorded_draw> draws;
    std::string printed;
    long non_finite = 0;
};

drawn draw(const line& l) {
    drawn d;
    d.printed = captured_stdout_of([&] {
        recorder rec;
        std::optional<scoped_display_ppi> density;
        if (l.ppi) density.emplace(*l.ppi);
        polyline(l.points.data(), l.colors.data(), l.widths.data(), static_cast<int>(l.points.size()), &l.opt);
        d.draws = rec.sink.draws;
    });
    band::band_sink check;
    for (const recorded_draw& dr : d.draws)
        for (const recorded_vertex& v : dr.vertices) {
            const float xy[2] = {v.x, v.y};
            const float rgba[4] = {v.color.r, v.color.g, v.color.b, v.color.a};
            check.draw_arrays(dr.mode, xy, rgba, 1);
        }
    d.non_finite = check.non_finite;
    return d;
}

std::vector<recorded_draw> draws_of_all(const std::vector<line>& lines) {
    std::vector<recorded_draw> all;
    for (const line& l : lines) {
        const drawn d = draw(l);
        all.insert(all.end(), d.draws.begin(), d.draws.end());
    }
    return all;
}

struct bad_case {
    const char* what;
    line bad;
    std::vector<line> same_as;  // drawn one after another
};

std::vector<bad_case> bad_cases() {
    const line b = base_line();
    std::vector<bad_case> cases;
    const auto with_point = [&](std::size_t i, double x, double y) {
        line l = b;
        l.points[i] = Vec2{x, y};
        return l;
    };
    // Coordinates: a gap; the runs on either side are lines of their own, with their caps.
    cases.push_back({"NaN x inside", with_point(2, nan, 40), {part(b, 0, 1), part(b, 3, 5)}});
    cases.push_back({"NaN y inside", with_point(3, 70, nan), {part(b, 0, 2), part(b, 4, 5)}});
    cases.push_back({"+inf x inside", with_point(3, inf, 60), {part(b, 0, 2), part(b, 4, 5)}});
    cases.push_back({"-inf y inside", with_point(2, 20, -inf), {part(b, 0, 1), part(b, 3, 5)}});
    cases.push_back({"NaN first point", with_point(0, nan, nan), {part(b, 1, 5)}});
    cases.push_back({"NaN last point", with_point(5, nan, 30), {part(b, 0, 4)}});
    {
        line l = with_point(1, nan, 0);
        l.points[3] = Vec2{nan, nan};
        cases.push_back({"a lone point between two gaps", l, {part(b, 4, 5)}});
    }
    {
        line l = b;
        for (Vec2& p : l.points) p = Vec2{inf, nan};
        cases.push_back({"no finite point", l, {}});
    }
    // A closed line broken by gaps: the runs are open, and the one through the last point
    // goes on through the first, across the closing segment, drawn first.
    {
        line closed = with_point(2, nan, 40);
        closed.opt.closed = true;
        cases.push_back({"a closed line broken once", closed, {pick(b, {3, 4, 5, 0, 1})}});
        closed.points.push_back(closed.points[0]);
        closed.colors.push_back(closed.colors[0]);
        closed.widths.push_back(closed.widths[0]);
        cases.push_back({"a closed line closed by hand, broken once", closed, {pick(b, {3, 4, 5, 0, 1})}});
        closed = with_point(1, nan, 0);
        closed.points[4] = Vec2{inf, 0};
        closed.opt.closed = true;
        cases.push_back({"a closed line broken twice", closed, {pick(b, {5, 0}), pick(b, {2, 3})}});
        closed = with_point(0, nan, 10);
        closed.opt.closed = true;
        cases.push_back({"a closed line whose first point is a gap", closed, {pick(b, {1, 2, 3, 4, 5})}});
        closed = with_point(5, nan, 10);
        closed.opt.closed = true;
        cases.push_back({"a closed line whose last point is a gap", closed, {pick(b, {0, 1, 2, 3, 4})}});
    }
    // Finite, but beyond what a float holds once a thickness is added: a gap as well.
    cases.push_back({"a coordinate of 1e300", with_point(2, 1e300, 40), {part(b, 0, 1), part(b, 3, 5)}});
    cases.push_back({"a coordinate of -3e38", with_point(3, 70, -3e38), {part(b, 0, 2), part(b, 4, 5)}});
    cases.push_back({"a coordinate just past 1e30", with_point(2, std::nextafter(1e30, 1e31), 40),
                     {part(b, 0, 1), part(b, 3, 5)}});
    // Widths: as 0.
    for (double w : {nan, inf, -inf, -3.0}) {
        line l = b, zero = b;
        l.widths[2] = w;
        zero.widths[2] = 0;
        cases.push_back({"bad width", l, {zero}});
    }
    {
        line l = b, zero = b;
        for (double& w : l.widths) w = inf;
        for (double& w : zero.widths) w = 0;
        cases.push_back({"every width infinite", l, {zero}});
    }
    // Widths and fade scales too large for a float to hold the vertices: as 1e30.
    for (double w : {1e300, 3e38}) {
        line l = b, largest = b;
        l.widths[2] = w;
        largest.widths[2] = 1e30;
        cases.push_back({"a width beyond 1e30", l, {largest}});
    }
    {
        line l = b, largest = b;
        l.opt.fade_scaled = largest.opt.fade_scaled = true;
        l.opt.fade_scale = 1e300;
        largest.opt.fade_scale = 1e30;
        cases.push_back({"a fade_scale beyond 1e30", l, {largest}});
    }
    // Colours: a bad component as 0.
    {
        line l = b, zero = b;
        l.colors[1] = Color{nan_f, 0.5f, inf_f, -inf_f};
        zero.colors[1] = Color{0, 0.5f, 0, 0};
        cases.push_back({"bad colour components", l, {zero}});
    }
    // fade_scale: non-finite as 1, negative as 0.
    for (double s : {nan, inf, -inf}) {
        line l = b, one = b;
        l.opt.fade_scale = s;
        one.opt.fade_scale = 1;
        cases.push_back({"non-finite fade_scale", l, {one}});
    }
    {
        line l = b, zero = b;
        l.opt.fade_scale = -2;
        zero.opt.fade_scale = 0;
        cases.push_back({"negative fade_scale", l, {zero}});
    }
    // Display densities: one that is not a finite number of at least one pixel per inch as
    // the default, 96. The widths below 1.6 px are the ones the density scales.
    for (double ppi : {0.0, -96.0, nan, inf, 0.5, 1e-300}) {
        line l = b, standard = b;
        l.widths = standard.widths = {0.7, 1.2, 1.5, 1.0, 0.3, 1.59};
        l.ppi = ppi;
        standard.ppi = 96.0;
        cases.push_back({"bad display density", l, {standard}});
    }
    return cases;
}

TEST(PolylineBadInput, EachClassDrawsWhatItsGoodCounterpartDraws) {
    for (const bad_case& c : bad_cases()) {
        SCOPED_TRACE(c.what);
        const drawn d = draw(c.bad);
        EXPECT_EQ(d.non_finite, 0);
        expect_same_draws(d.draws, draws_of_all(c.same_as));
        EXPECT_EQ(d.printed.find("nan"), std::string::npos) << d.printed;
        EXPECT_EQ(d.printed.find("inf"), std::string::npos) << d.printed;
    }
}

// A point that repeats the one before it, or lies closer to it than any direction can be
// taken from (a hair's breadth, or less than the smallest float), is passed over with its
// colour and width: the line draws as it draws without it, and says nothing.
std::vector<bad_case> repeat_cases() {
    const line b = base_line();
    std::vector<bad_case> cases;
    const auto repeated = [&](std::size_t i, double dx, double dy) {
        line l = b;
        const auto at = static_cast<std::ptrdiff_t>(i) + 1;
        l.points.insert(l.points.begin() + at, Vec2{b.points[i].x + dx, b.points[i].y + dy});
        l.colors.insert(l.colors.begin() + at, Color{1, 0, 0, 1});
        l.widths.insert(l.widths.begin() + at, 40.0);
        return l;
    };
    cases.push_back({"a repeated first point", repeated(0, 0, 0), {b}});
    cases.push_back({"a repeated interior point", repeated(2, 0, 0), {b}});
    cases.push_back({"a repeated last point", repeated(5, 0, 0), {b}});
    cases.push_back({"a near-repeat 3e-14 away", repeated(3, 3e-14, -2e-14), {b}});
    cases.push_back({"a last point 1e-300 away", repeated(5, 0, 1e-300), {b}});
    {
        line l = repeated(2, 0, 0);
        l.points.insert(l.points.begin() + 3, l.points[2]);
        l.colors.insert(l.colors.begin() + 3, Color{0, 1, 0, 1});
        l.widths.insert(l.widths.begin() + 3, 1.0);
        cases.push_back({"a point repeated twice", l, {b}});
    }
    {
        line ends = part(b, 0, 1);
        ends.points[1] = Vec2{ends.points[0].x + 1e-300, ends.points[0].y};
        ends.opt.cap = LC_round;
        cases.push_back({"a round-capped segment 1e-300 long", ends, {}});
        line three = part(b, 2, 4);
        three.points[1] = three.points[0];
        cases.push_back({"three points, two of them the same", three, {pick(b, {2, 4})}});
    }
    // Closed lines: a last point on the first, or a hair from it, only closes the line.
    {
        line closed = b;
        closed.opt.closed = true;
        closed.opt.joint_style = LJ_miter;
        line by_hand = closed;
        by_hand.points.push_back(Vec2{b.points[0].x + 3e-14, b.points[0].y - 3e-14});
        by_hand.colors.push_back(Color{1, 0, 0, 1});
        by_hand.widths.push_back(8.0);
        cases.push_back({"a closed line whose last point lies 3e-14 from its first", by_hand, {closed}});
        // Broken by a gap, with a closing segment 1e-300 long: its last point only closes
        // the line, and the run through the first point starts after the gap.
        line gap = closed;
        gap.points[3] = Vec2{nan, 0};
        gap.points.push_back(Vec2{b.points[0].x, b.points[0].y + 1e-300});
        gap.colors.push_back(Color{1, 0, 0, 1});
        gap.widths.push_back(8.0);
        cases.push_back({"a closed line broken by a gap, its closing segment 1e-300 long", gap,
                         {pick(gap, {4, 5, 0, 1, 2})}});
    }
    return cases;
}

TEST(PolylineRepeats, ALineDrawsAsItDrawsWithoutItsRepeatedPoints) {
    for (const bad_case& c : repeat_cases()) {
        SCOPED_TRACE(c.what);
        const drawn d = draw(c.bad);
        EXPECT_EQ(d.non_finite, 0);
        expect_same_draws(d.draws, draws_of_all(c.same_as));
        EXPECT_EQ(d.printed, "");
    }
}

// Mouse strokes on whole pixels, stepping back a pixel or two (exact reversals, arms shorter
// than their caps): drawn without a message, whatever the joint and cap.
TEST(PolylineRepeats, MouseStrokesWithBackStepsPrintNothing) {
    const std::vector<std::vector<Vec2>> strokes = {
        {{205, 199}, {207, 199}, {205, 199}, {207, 199}},
        {{200, 200}, {203, 201}, {200, 200}, {198, 204}},
        {{190, 190}, {200, 200}, {203, 201}, {200, 200}},
        {{100, 100}, {101, 100}, {100, 100}, {101, 101}, {100, 100}, {104, 103}},
    };
    for (const std::vector<Vec2>& points : strokes)
        for (const signed char joint : {LJ_miter, LJ_bevel, LJ_round})
            for (const signed char cap : {LC_fade, LC_butt, LC_round, LC_square})
                for (const double width : {1.49, 6.0, 14.0}) {
                    line l;
                    l.points = points;
                    l.colors.assign(points.size(), Color{0.2f, 0.3f, 0.4f, 1.0f});
                    l.widths.assign(points.size(), width);
                    l.opt.joint_style = joint;
                    l.opt.cap = cap;
                    l.opt.fade_scaled = true;
                    l.opt.fade_scale = 1.5;
                    const drawn d = draw(l);
                    EXPECT_EQ(d.printed, "") << "joint " << int(joint) << " cap " << int(cap) << " width " << width;
                    EXPECT_EQ(d.non_finite, 0);
                }
}

// The global density as well, as a failed screen query might leave it.
TEST(PolylineBadInput, ABadGlobalDensityIsTheDefault) {
    line l = base_line();
    l.widths = {0.7, 1.2, 1.5, 1.0, 0.3, 1.59};
    const drawn standard = draw(l);
    const double before = ostrel_actual_PPI.load();
    for (double ppi : {0.0, nan, -inf}) {
        ostrel_actual_PPI = ppi;
        const drawn d = draw(l);
        ostrel_actual_PPI = before;
        SCOPED_TRACE(ppi);
        EXPECT_EQ(d.non_finite, 0);
        expect_same_draws(d.draws, standard.draws);
    }
}

// The good counterparts draw something, so the comparisons above compare drawings.
TEST(PolylineBadInput, TheRunsAroundAGapAreDrawn) {
    const line b = base_line();
    line gap = b;
    gap.points[2] = Vec2{nan, 0};
    const drawn d = draw(gap);
    EXPECT_FALSE(d.draws.empty());
    EXPECT_FALSE(draw(part(b, 3, 5)).draws.empty());
    EXPECT_FALSE(draw(part(b, 0, 1)).draws.empty());
}

// An infinite width used to walk its round joints' arcs on NaN angles and say so.
TEST(PolylineBadInput, AnInfiniteWidthPrintsNothing) {
    line l = base_line();
    for (double& w : l.widths) w = inf;
    EXPECT_EQ(draw(l).printed, "");
}

// Found by fuzzing: points a hair apart along a diagonal, with caps longer than the whole
// line, make a reversal whose cosine passes 1 by a rounding error; its message gave the
// angle as NaN. Its cores run back past their joints, as those of segments shorter than
// their caps do, which is no failure to report.
TEST(PolylineBadInput, CapsLongerThanTheLineMakeNoMessage) {
    line l;
    for (int i = 0; i < 10; ++i) {
        const double c = -73.2890625 - 1.8761999996e-5 * i;
        l.points.push_back(Vec2{c, c});
        l.colors.push_back(Color{0.7f, 0.7f, 0.7f, 0.7f});
        l.widths.push_back(285.49019607843138);
    }
    l.opt.fade_scaled = true;
    l.opt.fade_scale = 0;
    l.opt.cap_fade_unscaled = true;
    l.opt.side_fade_unscaled = true;
    const drawn d = draw(l);
    EXPECT_EQ(d.printed, "");
    EXPECT_EQ(d.non_finite, 0);
}

}  // namespace
