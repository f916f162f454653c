#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "geometry/point.h"

using namespace meshpanel;

// Arrays of Point are handed on where arrays of Vec2 are expected.
static_assert(sizeof(Point) == sizeof(Vec2), "Point adds no data to Vec2");
static_assert(sizeof(Vec2) == 2 * sizeof(double), "Vec2 is exactly two doubles");
static_assert(std::is_base_of<Vec2, Point>::value, "Point is a Vec2");

namespace {

void expect_point(const Point& p, double x, double y) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
}

TEST(PointTest, ConstructionAndArithmetic) {
    expect_point(Point(), 0, 0);
    const Vec2 v{3, -4};
    expect_point(Point(v), 3, -4);

    Point p(1, 2);
    p.set(5, 6);
    expect_point(p, 5, 6);
    p -= Point(1, 1);
    expect_point(p, 4, 5);
    p *= 0.5;
    expect_point(p, 2, 2.5);
    p.opposite();
    expect_point(p, -2, -2.5);
    p.clear();
    expect_point(p, 0, 0);

    expect_point(Point(1, 2) + Point(3, 5), 4, 7);
    expect_point(Point(1, 2) - Point(3, 5), -2, -3);
    expect_point(-Point(1, -2), -1, 2);
    expect_point(Point(1, -2) * 3, 3, -6);
    EXPECT_EQ(Point(3, 4).length(), 5);
    EXPECT_EQ(Point::distance_squared(Point(1, 1), Point(4, 5)), 25);
    expect_point(Point::midpoint(Point(1, 2), Point(4, -6)), 2.5, -2);
    const Vec2 back = Point(7, 8).vec();
    EXPECT_EQ(back.x, 7);
    EXPECT_EQ(back.y, 8);

    expect_point(plus_minus(Point(1, 2), Point(3, 5), true), 4, 7);
    expect_point(plus_minus(Point(1, 2), Point(3, 5), false), -2, -3);
    expect_point(plus_minus(Point(1, 2), true), 1, 2);
    expect_point(plus_minus(Point(1, 2), false), -1, -2);
}

TEST(PointTest, PerpenTurnsClockwiseOnTheScreen) {
    Point right(1, 0);
    right.perpen();
    expect_point(right, 0, 1);  // y grows downwards: right turns to down
    Point down(0, 1);
    down.perpen();
    expect_point(down, -1, 0);
}

TEST(PointTest, IsZeroIsExact) {
    EXPECT_TRUE(Point(-0.0, 0.0).is_zero());
    EXPECT_FALSE(Point(1e-300, 0).is_zero());
    EXPECT_TRUE(Point(1e-300, 0).non_zero());
    EXPECT_FALSE(Point(std::numeric_limits<double>::quiet_NaN(), 0).is_zero());
}

struct normalize_case {
    double x, y;
    double length;
    double nx, ny;
};

TEST(PointTest, NormalizeScalesOnlyAboveThreshold) {
    const normalize_case cases[] = {
        {0, 0, 0, 0, 0},
        {3, 4, 5, 0.6, 0.8},
        {1e-11, 0, 1e-11, 1e-11, 0},  // at the threshold: left alone
        {2e-11, 0, 2e-11, 1, 0},
        {0, -2e-11, 2e-11, 0, -1},
        // Squares past the double range: the length is still found, and the direction kept.
        {3e154, 4e154, 5e154, 0.6, 0.8},
        {-1e200, 0, 1e200, -1, 0},
        {1e300, -1e300, std::sqrt(2.0) * 1e300, std::sqrt(0.5), -std::sqrt(0.5)},
    };
    for (const normalize_case& c : cases) {
        Point p(c.x, c.y);
        EXPECT_EQ(p.normalize(), c.length) << c.x << ", " << c.y;
        EXPECT_DOUBLE_EQ(p.x, c.nx) << c.x << ", " << c.y;
        EXPECT_DOUBLE_EQ(p.y, c.ny) << c.x << ", " << c.y;
    }
}

TEST(PointTest, NegligibleBoundsAreStrict) {
    EXPECT_FALSE(Point::negligible(1e-11));
    EXPECT_FALSE(Point::negligible(-1e-11));
    EXPECT_TRUE(Point::negligible(std::nextafter(1e-11, 0.0)));
    EXPECT_TRUE(Point::negligible(-std::nextafter(1e-11, 0.0)));
    EXPECT_TRUE(Point::negligible(0.5e-11));
    EXPECT_TRUE(Point::negligible(0));
    EXPECT_FALSE(Point::negligible(std::numeric_limits<double>::quiet_NaN()));
}

TEST(PointTest, SignedAreaIsPositiveForClockwiseTurns) {
    EXPECT_EQ(Point::signed_area(Point(0, 0), Point(1, 0), Point(0, 1)), 1);
    EXPECT_EQ(Point::signed_area(Point(0, 0), Point(0, 1), Point(1, 0)), -1);
    EXPECT_EQ(Point::signed_area(Point(1, 1), Point(2, 2), Point(5, 5)), 0);
    // Twice the triangle's area, not halved.
    EXPECT_EQ(Point::signed_area(Point(10, 10), Point(14, 10), Point(10, 13)), 12);
}

struct follow_case {
    Point start, guide, result;
};

TEST(PointTest, FollowSignsTreatsZeroAsNotPositive) {
    const follow_case cases[] = {
        {Point(3, -2), Point(-1, 0), Point(-3, -2)},
        {Point(0, 5), Point(-1, -1), Point(0, -5)},
        {Point(0, 0), Point(1, -1), Point(0, 0)},    // zero never changes
        {Point(2, 3), Point(0, 1), Point(-2, 3)},    // positive against zero: negated
        {Point(-2, -3), Point(0, 1), Point(-2, 3)},  // negative against zero: kept
        {Point(-2, 3), Point(4, 4), Point(2, 3)},
    };
    for (const follow_case& c : cases) {
        Point p = c.start;
        p.follow_signs(c.guide);
        EXPECT_EQ(p.x, c.result.x) << c.start.x << ", " << c.start.y;
        EXPECT_EQ(p.y, c.result.y) << c.start.x << ", " << c.start.y;
    }
}

TEST(PointTest, DotKeepsTheTwoProductsApart) {
    Point out(99, 99);
    Point::dot(Point(1, 2), Point(3, 4), out);
    expect_point(out, 3, 8);
}

TEST(PointTest, AnchorOutwardPointsTowardsOrAwayFromB) {
    {
        Point D(1, 0);  // points from b = (0, 0) towards c = (1, 0): away from b
        EXPECT_FALSE(Point::anchor_outward_D(D, Point(0, 0), Point(1, 0)));
        expect_point(D, 1, 0);
        EXPECT_TRUE(Point::anchor_outward(D, Point(0, 0), Point(1, 0), false));
        expect_point(D, -1, 0);
    }
    {
        Point D(1, 0);
        EXPECT_FALSE(Point::anchor_outward(D, Point(0, 0), Point(1, 0), true));
        expect_point(D, 1, 0);
    }
    {
        Point D(-2, 1);  // already towards b
        EXPECT_TRUE(Point::anchor_outward_D(D, Point(0, 0), Point(1, 0)));
        EXPECT_FALSE(Point::anchor_outward(D, Point(0, 0), Point(1, 0), false));
        expect_point(D, -2, 1);
        EXPECT_TRUE(Point::anchor_outward(D, Point(0, 0), Point(1, 0), true));
        expect_point(D, 2, -1);
    }
    // Perpendicular to b - c: counts as pointing away from b.
    {
        Point D(0, 1);
        EXPECT_TRUE(Point::anchor_outward(D, Point(0, 0), Point(1, 0), false));
        expect_point(D, 0, -1);
        EXPECT_FALSE(Point::anchor_outward(D, Point(0, 0), Point(1, 0), true));
        expect_point(D, 0, -1);
    }
}

// The predicates work on differences from one of their points, so coordinates far from the
// origin lose nothing; products of the raw coordinates would cancel away the answer.
TEST(PointTest, PredicatesAreExactFarFromTheOrigin) {
    const double o = 1e9;
    EXPECT_EQ(Point::signed_area(Point(o, o), Point(o + 1, o), Point(o, o + 1)), 1);

    Point out;
    double ua = -99, ub = -99;
    EXPECT_EQ(Point::intersect(Point(o, o), Point(o + 2, o), Point(o + 1, o - 1), Point(o + 1, o + 1), out, &ua, &ub), 1);
    EXPECT_EQ(ua, 0.5);
    EXPECT_EQ(ub, 0.5);
    expect_point(out, o + 1, o);
}

// The outward test sums b.x·D.x − c.x·D.x + b.y·D.y − c.y·D.y from left to right. Here the
// 1 of the first pair drowns in 2^53 before the last term takes 2^53 away again, so the sum
// is 0 and D does not count as pointing towards b, although (b − c)·D is 1.
TEST(PointTest, AnchorOutwardSumsItsFourProductsInOrder) {
    const double big = std::ldexp(1.0, 53);
    Point D(1, 1);
    EXPECT_FALSE(Point::anchor_outward_D(D, Point(1, big), Point(0, big)));
    EXPECT_TRUE(Point::anchor_outward(D, Point(1, big), Point(0, big), false));
    expect_point(D, -1, -1);
}

struct intersect_case {
    const char* name;
    Point P1, P2, P3, P4;
    int code;
    Point out;
    double ua, ub;  // expected when the code carries parameters
};

TEST(PointTest, IntersectCodesPointsAndParameters) {
    const intersect_case cases[] = {
        {"crossing inside both", Point(0, 0), Point(2, 0), Point(1, -1), Point(1, 1), 1, Point(1, 0), 0.5, 0.5},
        {"outside P3P4", Point(0, 0), Point(2, 0), Point(1, -1), Point(1, -0.5), 4, Point(1, 0), 0.5, 2},
        {"outside P1P2", Point(0, 0), Point(2, 0), Point(4, -1), Point(4, 1), 3, Point(4, 0), 2, 0.5},
        {"outside both", Point(0, 0), Point(2, 0), Point(-2, -3), Point(-2, -1), 5, Point(-2, 0), -1, 1.5},
        {"at P2 counts inside", Point(0, 0), Point(2, 0), Point(2, -1), Point(2, 1), 1, Point(2, 0), 1, 0.5},
        {"at P3 counts inside", Point(0, 0), Point(2, 0), Point(1, 0), Point(1, 1), 1, Point(1, 0), 0.5, 0},
    };
    for (const intersect_case& c : cases) {
        Point out(77, 77);
        double ua = -99, ub = -99;
        EXPECT_EQ(Point::intersect(c.P1, c.P2, c.P3, c.P4, out, &ua, &ub), c.code) << c.name;
        EXPECT_DOUBLE_EQ(out.x, c.out.x) << c.name;
        EXPECT_DOUBLE_EQ(out.y, c.out.y) << c.name;
        EXPECT_DOUBLE_EQ(ua, c.ua) << c.name;
        EXPECT_DOUBLE_EQ(ub, c.ub) << c.name;

        // Either pointer may be null; the other still gets its parameter.
        double only_ub = -99;
        EXPECT_EQ(Point::intersect(c.P1, c.P2, c.P3, c.P4, out, nullptr, &only_ub), c.code) << c.name;
        EXPECT_DOUBLE_EQ(only_ub, c.ub) << c.name;
        EXPECT_EQ(Point::intersect(c.P1, c.P2, c.P3, c.P4, out, nullptr, nullptr), c.code) << c.name;
    }
}

// A crossing whose parameters are not numbers is nowhere: not "on both segments".
TEST(PointTest, IntersectPutsACrossingWithoutParametersOutside) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        Point P1, P2, P3, P4;
    } cases[] = {
        {"products past the double range", Point(0, 0), Point(2e200, 0), Point(1e200, -1e200), Point(1e200, 1e200)},
        {"a NaN coordinate", Point(0, 0), Point(nan, 0), Point(1, -1), Point(1, 1)},
    };
    for (const auto& c : cases) {
        Point out;
        EXPECT_EQ(Point::intersect(c.P1, c.P2, c.P3, c.P4, out, nullptr, nullptr), 5) << c.name;
    }
}

TEST(PointTest, IntersectLeavesParametersAloneForParallelAndCoincidentLines) {
    Point out(77, 77);
    double ua = -99, ub = -99;
    EXPECT_EQ(Point::intersect(Point(0, 0), Point(2, 0), Point(0, 1), Point(5, 1), out, &ua, &ub), 0);
    expect_point(out, 0, 0);
    EXPECT_EQ(ua, -99);
    EXPECT_EQ(ub, -99);

    out.set(77, 77);
    EXPECT_EQ(Point::intersect(Point(1, 1), Point(3, 5), Point(1, 1), Point(3, 5), out, &ua, &ub), 2);
    expect_point(out, 2, 3);
    EXPECT_EQ(ua, -99);
    EXPECT_EQ(ub, -99);

    // Same line, other points on it: still the midpoint of P1 and P2.
    out.set(77, 77);
    EXPECT_EQ(Point::intersect(Point(0, 0), Point(4, 0), Point(-7, 0), Point(9, 0), out, &ua, &ub), 2);
    expect_point(out, 2, 0);

    // A denominator just inside the threshold is parallel; just outside it is a crossing.
    EXPECT_EQ(Point::intersect(Point(0, 0), Point(1, 0), Point(0, 1), Point(1, 1 + 0.5e-11), out, &ua, &ub), 0);
    EXPECT_EQ(ua, -99);
    EXPECT_NE(Point::intersect(Point(0, 0), Point(1, 0), Point(0, 1), Point(1, 1 + 2e-11), out, &ua, &ub), 0);
    EXPECT_NE(ua, -99);
}

}  // namespace
