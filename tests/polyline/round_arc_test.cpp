// The arc walker of round joints: the angle sequences of its four loops, the half-turn rule,
// the loop guard, and the conversion of two vectors into an arc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "polyline/round_arc.h"
#include "tests/support/recording_sink.h"

using namespace meshpanel;

namespace {

constexpr int strip_mode = 5;  // GL_TRIANGLE_STRIP

// Neither colour is fully transparent, and the outer alpha of 0.25 would show being forced to 0 or
// to 1.
const Color inner_colour{1.0f, 0.0f, 0.0f, 1.0f};
const Color outer_colour{0.0f, 0.0f, 1.0f, 0.25f};
const Point centre(100.0, 50.0);
constexpr float inner_radius = 10.0f;
constexpr float outer_radius = 20.0f;

// One step of the walk: first lies on the inner circle, second on the outer one or at the apparent
// centre.
struct arc_pair {
    recorded_vertex first, second;
};

// The pairs that a holder in strip mode hands to the sink once the arc is drawn.
std::vector<arc_pair> pairs_of(vertex_array_holder& holder)
{
    // The recorder has to exist before the holder draws, or the vertices would not reach its sink.
    recorder rec;
    holder.draw();
    std::vector<arc_pair> pairs;
    // An arc without pairs causes no draw at all, so an empty result is valid and must return
    // before draws[0] is touched.
    if (rec.sink.draws.empty()) return pairs;
    EXPECT_EQ(rec.sink.draws.size(), 1u);
    EXPECT_EQ(rec.sink.draws[0].mode, strip_mode);
    const std::vector<recorded_vertex>& v = rec.sink.draws[0].vertices;
    EXPECT_EQ(v.size() % 2, 0u);
    for (size_t i = 0; i + 1 < v.size(); i += 2) pairs.push_back({v[i], v[i + 1]});
    return pairs;
}

// Runs one arc around the fixed centre and radii into a fresh holder, so no vertices are left over
// from another case.
std::vector<arc_pair> walk(float dangle, float angle1, float angle2, bool ignore_ends,
                           Point* apparent_centre = nullptr)
{
    vertex_array_holder holder;
    holder.set_gl_draw_mode(strip_mode);
    inner_arc(holder, centre, inner_colour, outer_colour, dangle, angle1, angle2, inner_radius,
              outer_radius, ignore_ends, apparent_centre);
    return pairs_of(holder);
}

// The screen angle of a vertex around the centre (y grows downwards).
double angle_of(const recorded_vertex& v)
{
    // The y difference is negated because angles here grow anticlockwise on a screen whose y grows
    // downwards. The result lies between -pi and pi, so an angle of 6.0 reads back as about
    // -0.283.
    return std::atan2(-(v.y - centre.y), v.x - centre.x);
}

double radius_of(const recorded_vertex& v)
{
    return std::hypot(v.x - centre.x, v.y - centre.y);
}

// The vertex at angle a on radius rho as the walker forms it, for exact comparisons.
recorded_vertex vertex_at(const Point& P, float a, float rho)
{
    // The order of roundings matters: sine and cosine are taken in double and cut to float,
    // multiplied by the float radius, then added to the double centre. Any other order could
    // differ in the last bit and fail the exact comparisons.
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    return {static_cast<float>(P.x + rho * c), static_cast<float>(P.y - rho * s), Color{}};
}

// Compares without tolerance and ignores the colours, since vertex_at leaves its colour at the
// default.
void expect_same_position(const recorded_vertex& got, const recorded_vertex& want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
}

// Expected angles must be given in the range angle_of returns. The radii are those of walk, so
// arcs made with other radii cannot be checked here.
void expect_angles(const std::vector<arc_pair>& pairs, const std::vector<double>& angles)
{
    // Stops before the loop, which indexes both lists by the same i.
    ASSERT_EQ(pairs.size(), angles.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pair " << i);
        EXPECT_NEAR(angle_of(pairs[i].first), angles[i], 1e-5);
        EXPECT_NEAR(angle_of(pairs[i].second), angles[i], 1e-5);
        EXPECT_NEAR(radius_of(pairs[i].first), inner_radius, 1e-4);
        EXPECT_NEAR(radius_of(pairs[i].second), outer_radius, 1e-4);
    }
}

// The angles are listed in the order walked, so a decreasing arc lists its larger angle first.
struct sequence_case {
    const char* name;
    float angle1, angle2, dangle;
    bool ignore_ends;
    std::vector<double> angles;
};

TEST(InnerArc, AngleSequencesOfTheFourLoops)
{
    // From 0 to 1.1 in steps of 0.25 the walk reaches 1, then closes with a short step of 0.1.
    // Ignoring the ends drops both 0 and 1.1 but keeps 1. When the first step already passes the
    // end, only the end angles remain, or nothing.
    const sequence_case cases[] = {
        {"increasing with ends", 0.0f, 1.0f, 0.25f, false, {0, 0.25, 0.5, 0.75, 1}},
        {"increasing, ends ignored", 0.0f, 1.0f, 0.25f, true, {0.25, 0.5, 0.75}},
        {"increasing, short last step", 0.0f, 1.1f, 0.25f, false, {0, 0.25, 0.5, 0.75, 1, 1.1}},
        {"increasing, ends ignored, uneven", 0.0f, 1.1f, 0.25f, true, {0.25, 0.5, 0.75, 1}},
        {"decreasing with ends", 1.0f, 0.0f, 0.25f, false, {1, 0.75, 0.5, 0.25, 0}},
        {"decreasing, ends ignored", 1.0f, 0.0f, 0.25f, true, {0.75, 0.5, 0.25}},
        {"decreasing, short last step", 1.1f, 0.0f, 0.25f, false, {1.1, 0.85, 0.6, 0.35, 0.1, 0}},
        {"decreasing, ends ignored, uneven", 1.1f, 0.0f, 0.25f, true, {0.85, 0.6, 0.35, 0.1}},
        {"step larger than the arc", 0.0f, 0.1f, 0.25f, false, {0, 0.1}},
        {"step larger than the arc, ends ignored", 0.0f, 0.1f, 0.25f, true, {}},
    };
    for (const sequence_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<arc_pair> pairs = walk(c.dangle, c.angle1, c.angle2, c.ignore_ends);
        expect_angles(pairs, c.angles);
        // Without the ends no pair sits on angle1 or angle2, and front and back need a list that
        // is not empty.
        if (!c.ignore_ends && !pairs.empty()) {
            // With the ends included the arc starts and closes exactly on its end angles.
            expect_same_position(pairs.front().first, vertex_at(centre, c.angle1, inner_radius));
            expect_same_position(pairs.back().first, vertex_at(centre, c.angle2, inner_radius));
            expect_same_position(pairs.back().second, vertex_at(centre, c.angle2, outer_radius));
        }
    }
}

TEST(InnerArc, PairsCarryTheirColoursAsGiven)
{
    const std::vector<arc_pair> pairs = walk(0.25f, 0.0f, 1.0f, false);
    // Without this an empty arc would pass, as the loop would check nothing.
    ASSERT_FALSE(pairs.empty());
    for (const arc_pair& p : pairs) {
        EXPECT_EQ(p.first.color.r, inner_colour.r);
        EXPECT_EQ(p.first.color.a, inner_colour.a);
        EXPECT_EQ(p.second.color.b, outer_colour.b);
        EXPECT_EQ(p.second.color.a, outer_colour.a);  // not made transparent by the push
    }
}

TEST(InnerArc, HalfTurnRuleTakesTheShortWayRound)
{
    // 6.0 is 2*pi - 0.283: going down through 0 is the short way from 0.1.
    const double end = static_cast<float>(6.0f - (ostrel_pi + ostrel_pi));
    // After 0.1 and -0.15 the next step would be -0.4, past the end at -0.283, so the third pair
    // closes on the end itself.
    expect_angles(walk(0.25f, 0.1f, 6.0f, false), {0.1, -0.15, end});
    // Ties the computed end to a written value, so a mistake in the formula above cannot pass
    // unnoticed.
    EXPECT_NEAR(end, -0.2832, 1e-4);

    // And from the other side: 6.0 to 0.1 increases through 2*pi.
    expect_angles(walk(0.25f, 6.0f, 0.1f, false), {end, end + 0.25, 0.1});

    // A span just under pi is walked as given; float(pi) already exceeds pi and turns round.
    const float under_pi = std::nextafter(static_cast<float>(ostrel_pi), 0.0f);
    // The steps 0, 1, 2 and 3 plus the end make five pairs. The mirrored arc below also has five,
    // so the count says nothing about direction and the second pair has to.
    const std::vector<arc_pair> upper = walk(1.0f, 0.0f, under_pi, false);
    ASSERT_EQ(upper.size(), 5u);
    EXPECT_NEAR(angle_of(upper[1].first), 1.0, 1e-5);
    // The end becomes pi - 2*pi, so the walk goes 0, -1, -2, -3 and closes near -pi, through the
    // lower half.
    const std::vector<arc_pair> lower = walk(1.0f, 0.0f, static_cast<float>(ostrel_pi), false);
    ASSERT_EQ(lower.size(), 5u);
    EXPECT_NEAR(angle_of(lower[1].first), -1.0, 1e-5);
}

TEST(InnerArc, EqualAnglesGiveOnePairOnlyWithTheEnds)
{
    // Start and end are the same angle, so the arc is one pair and not two equal ones.
    const std::vector<arc_pair> with_ends = walk(0.25f, 0.7f, 0.7f, false);
    ASSERT_EQ(with_ends.size(), 1u);
    expect_same_position(with_ends[0].first, vertex_at(centre, 0.7f, inner_radius));
    EXPECT_TRUE(walk(0.25f, 0.7f, 0.7f, true).empty());
}

TEST(InnerArc, ApparentCentreReplacesTheOuterCircle)
{
    // Both coordinates are exact in float, so the vertices can be compared with them without
    // tolerance.
    Point fan_point(90.5, 61.25);
    vertex_array_holder holder;
    holder.set_gl_draw_mode(strip_mode);
    // r2 is NaN: it must play no part.
    inner_arc(holder, centre, inner_colour, outer_colour, 0.25f, 0.0f, 1.0f, inner_radius,
              std::nanf(""), false, &fan_point);
    const std::vector<arc_pair> pairs = pairs_of(holder);
    ASSERT_EQ(pairs.size(), 5u);
    for (size_t i = 0; i < pairs.size(); ++i) {
        // The first vertices still follow the inner circle from 0 to 1; only the second ones
        // gather at the fan point.
        EXPECT_NEAR(angle_of(pairs[i].first), 0.25 * static_cast<double>(i), 1e-5);
        EXPECT_EQ(pairs[i].second.x, 90.5f);
        EXPECT_EQ(pairs[i].second.y, 61.25f);
        EXPECT_EQ(pairs[i].second.color.a, outer_colour.a);
    }
    EXPECT_EQ(fan_point.x, 90.5);  // read only
}

struct guard_case {
    float angle1, angle2, dangle;
    bool ignore_ends;
    // The whole expected output, line break included. It also names the case in a failure trace.
    const char* message;
};

TEST(InnerArc, LoopGuardStopsAfter102PairsWithItsLoopsMessage)
{
    // With a step of 0 the angle never moves, and with -0.01 it drifts away from the end at 1, so
    // in both only the guard ends the loop. The prefix names the loop by direction and by whether
    // the ends are included.
    const guard_case cases[] = {
        {0.0f, 1.0f, 0.0f, false, "trapped in loop: inc,end angle1=0.00, angle2=1.00, dangle=0.00\n"},
        {0.0f, 1.0f, 0.0f, true, "trapped in loop: inc,ig_end angle1=0.00, angle2=1.00, dangle=0.00\n"},
        {1.0f, 0.0f, 0.0f, false, "trapped in loop: dec,end angle1=1.00, angle2=0.00, dangle=0.00\n"},
        {1.0f, 0.0f, 0.0f, true, "trapped in loop: dec,ig_end angle1=1.00, angle2=0.00, dangle=0.00\n"},
        // A step pointing away from the end never arrives either.
        {0.0f, 1.0f, -0.01f, false, "trapped in loop: inc,end angle1=0.00, angle2=1.00, dangle=-0.01\n"},
        // Equal angles count as increasing, which only a runaway step can show.
        {0.5f, 0.5f, -0.1f, true, "trapped in loop: inc,ig_end angle1=0.50, angle2=0.50, dangle=-0.10\n"},
        // The message shows the angles after the half-turn rule.
        {0.1f, 6.0f, 0.0f, false, "trapped in loop: dec,end angle1=0.10, angle2=-0.28, dangle=0.00\n"},
    };
    for (const guard_case& c : cases) {
        SCOPED_TRACE(c.message);
        // Text still buffered from earlier must leave before the capture starts, or it would be
        // counted as this case's output.
        fflush(stdout);
        testing::internal::CaptureStdout();
        const std::vector<arc_pair> pairs = walk(c.dangle, c.angle1, c.angle2, c.ignore_ends);
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        // Comparing the complete text also shows that the message is printed once and not once per
        // pair.
        EXPECT_EQ(out, c.message);
        EXPECT_EQ(pairs.size(), 102u);
        // A step of 0 keeps each pair at angle1, including the last: a stopped walk is not closed
        // by jumping to angle2.
        if (c.dangle == 0.0f && !c.ignore_ends) {
            for (const arc_pair& p : pairs)
                expect_same_position(p.first, vertex_at(centre, c.angle1, inner_radius));
        }
    }
}

// message tells whether output is expected at all; its wording is checked by the test above.
struct boundary_case {
    const char* name;
    float angle1, angle2;
    bool ignore_ends;
    size_t pairs;
    bool message;
};

TEST(InnerArc, LoopGuardBoundary)
{
    // Steps of 2^-7 add up exactly in float, so every step angle is known exactly.
    constexpr float d = 1.0f / 128.0f;
    // Between 0 and 102 steps lie the angles 1 to 101, which fit; one more makes 102 and the guard
    // speaks although no angle is left out. With the ends, 0 to 101 steps is also 102 pairs, but
    // the last one reaches the end, so nothing is printed. At 101.5 the 102nd pair stands at 101
    // and the arc stays open.
    const boundary_case cases[] = {
        {"101 angles between the ends", 0.0f, 102 * d, true, 101, false},
        {"102 angles between the ends", 0.0f, 103 * d, true, 102, true},
        {"decreasing, 101 angles between", 102 * d, 0.0f, true, 101, false},
        {"decreasing, 102 angles between", 103 * d, 0.0f, true, 102, true},
        {"102nd pair closes the arc", 0.0f, 101 * d, false, 102, false},
        {"102nd pair falls short of the end", 0.0f, 101.5f * d, false, 102, true},
        {"decreasing, 102nd pair closes the arc", 101 * d, 0.0f, false, 102, false},
        {"decreasing, 102nd pair falls short", 101.5f * d, 0.0f, false, 102, true},
    };
    for (const boundary_case& c : cases) {
        SCOPED_TRACE(c.name);
        fflush(stdout);
        testing::internal::CaptureStdout();
        const std::vector<arc_pair> pairs = walk(d, c.angle1, c.angle2, c.ignore_ends);
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(pairs.size(), c.pairs);
        // The captured text is added to the failure, so an unexpected message can be read there.
        EXPECT_EQ(!out.empty(), c.message) << out;
    }
}

// ---- vectors_to_arc ----

std::vector<arc_pair> vectors_arc(Point A, Point B, float dangle, float r1, bool ignore_ends)
{
    vertex_array_holder holder;
    holder.set_gl_draw_mode(strip_mode);
    // The vectors passed in have length r1, and the outer radius is set to twice that. Tests using
    // this helper look at the inner vertices only.
    vectors_to_arc(holder, centre, inner_colour, outer_colour, A, B, dangle, r1, 2 * r1,
                   ignore_ends, nullptr);
    return pairs_of(holder);
}

TEST(VectorsToArc, UpperRightQuarterIncreases)
{
    // On the screen (1, 0) points right and (0, -1) points up, so the arc runs from 0 to pi/2.
    const std::vector<arc_pair> pairs = vectors_arc(Point(1, 0), Point(0, -1), 0.5f, 1.0f, false);
    ASSERT_EQ(pairs.size(), 5u);  // 0, 0.5, 1, 1.5, pi/2
    const float quarter = static_cast<float>(std::acos(0.0));
    expect_same_position(pairs.front().first, vertex_at(centre, 0.0f, 1.0f));
    expect_same_position(pairs[1].first, vertex_at(centre, 0.5f, 1.0f));
    expect_same_position(pairs.back().first, vertex_at(centre, quarter, 1.0f));
    for (const arc_pair& p : pairs) {
        // The float nearest pi/2 lies slightly above it, so its cosine is a hair below zero; the
        // tolerance allows for that.
        EXPECT_GE(p.first.x, centre.x - 1e-6);
        EXPECT_LE(p.first.y, centre.y);  // above the centre on the screen
    }
}

TEST(VectorsToArc, LowerRightQuarterDecreasesAfterTheHalfTurnRule)
{
    // (0, 1) points down, which is 3*pi/2 from the first vector. That span exceeds pi, so the end
    // becomes -pi/2 and the walk decreases.
    const std::vector<arc_pair> pairs = vectors_arc(Point(1, 0), Point(0, 1), 0.5f, 1.0f, false);
    ASSERT_EQ(pairs.size(), 5u);  // 0, -0.5, -1, -1.5, -pi/2
    const double two_pi = ostrel_pi + ostrel_pi;
    // Repeats the conversion's roundings one by one: acos cut to float, the subtraction from 2*pi
    // in double, then float again. The exact comparison of the last pair depends on it.
    const float three_quarters = static_cast<float>(two_pi - static_cast<float>(std::acos(0.0)));
    const float end = static_cast<float>(three_quarters - two_pi);
    expect_same_position(pairs[1].first, vertex_at(centre, -0.5f, 1.0f));
    expect_same_position(pairs.back().first, vertex_at(centre, end, 1.0f));
    // A check that does not rely on the copied roundings: the arc ends straight below the centre,
    // one radius away.
    EXPECT_NEAR(pairs.back().first.x, centre.x, 1e-5);
    EXPECT_NEAR(pairs.back().first.y, centre.y + 1.0, 1e-5);
    for (const arc_pair& p : pairs) EXPECT_GE(p.first.y, centre.y);  // below the centre
}

TEST(VectorsToArc, ComponentJustPastOneIsClampedToAngleZero)
{
    const float r1 = 1.9f;
    // The reciprocal of the float nearest 1.9 takes 1.9 a hair past 1.
    ASSERT_GT(1.9 * (1.0 / r1), 1.0);
    // Without the clamp acos would be given a value above 1 and return NaN, which would spread to
    // the vertices.
    const std::vector<arc_pair> pairs = vectors_arc(Point(1.9, 0), Point(0, -1.9), 0.5f, r1, false);
    ASSERT_EQ(pairs.size(), 5u);
    const recorded_vertex start = pairs.front().first;
    // Exact equality is possible because the cosine of 0 is exactly 1 and its sine exactly 0.
    EXPECT_EQ(start.x, static_cast<float>(centre.x + r1));  // angle exactly 0
    EXPECT_EQ(start.y, static_cast<float>(centre.y));
    expect_same_position(pairs.back().first,
                         vertex_at(centre, static_cast<float>(std::acos(0.0)), r1));
    for (const arc_pair& p : pairs) {
        EXPECT_FALSE(std::isnan(p.first.x) || std::isnan(p.first.y));
        EXPECT_LE(p.first.y, centre.y);
    }

    // Just past -1 is clamped to pi; y exactly 0 keeps that angle.
    const std::vector<arc_pair> left = vectors_arc(Point(-1.9, 0), Point(0, -1.9), 0.5f, r1, false);
    ASSERT_EQ(left.size(), 5u);  // pi, pi - 0.5, ..., pi/2: decreasing
    expect_same_position(left.front().first, vertex_at(centre, static_cast<float>(ostrel_pi), r1));
    // The second angle is below pi, so the arc passes over the top. Had the start been taken as
    // -pi, it would have gone the other way.
    EXPECT_NEAR(angle_of(left[1].first), static_cast<float>(ostrel_pi) - 0.5, 1e-5);
}

// ---- get_LJ_round_dangle ----

TEST(RoundDangle, TwoPixelsAlongTheOuterCircleUpToCoreOnePointNine)
{
    // At t = 1.9 the step is 2 / (1.9 + 1.1), about 0.667. The next float above 1.9 already uses 3
    // in place of 2 and gives about 1, so the first and last rows hold the boundary from both
    // sides.
    struct {
        float t, r, step;
    } cases[] = {
        {1.9f, 1.1f, 2.0f / 3.0f},
        {2.0f, 1.0f, 1.0f},
        {0.5f, 0.5f, 2.0f},
        {std::nextafter(1.9f, 2.0f), 1.1f, 3.0f / (std::nextafter(1.9f, 2.0f) + 1.1f)},
    };
    // Compared without tolerance, so the expected values are formed in float as well.
    for (const auto& c : cases) EXPECT_EQ(get_LJ_round_dangle(c.t, c.r), c.step) << c.t << ", " << c.r;
}

}  // namespace
