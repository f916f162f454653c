#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "holder/knife_cut.h"
#include "tests/support/recording_sink.h"
#include "tests/support/stdout_capture.h"

using namespace meshpanel;

namespace {

const char refusal[] = "vertex_array_holder: buffer not large enough to push another vah.\n";

const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};

void expect_point(const Point& p, double x, double y, double tolerance = 0) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

void expect_color(const Color& c, const Color& e) {
    EXPECT_FLOAT_EQ(c.r, e.r);
    EXPECT_FLOAT_EQ(c.g, e.g);
    EXPECT_FLOAT_EQ(c.b, e.b);
    EXPECT_FLOAT_EQ(c.a, e.a);
}

_st_knife_cut triangle(const Point& a, const Point& b, const Point& c,
                       const Color& ca = red, const Color& cb = green, const Color& cc = blue) {
    _st_knife_cut cut;
    cut.T1[0] = a; cut.T1[1] = b; cut.T1[2] = c;
    cut.C1[0] = ca; cut.C1[1] = cb; cut.C1[2] = cc;
    cut.T1c = cut.T2c = -7;  // ignored on entry
    return cut;
}

void push_triangle(vertex_array_holder& h, const Point& a, const Point& b, const Point& c,
                   const Color& ca = red, const Color& cb = green, const Color& cc = blue) {
    h.push(a, ca, false);
    h.push(b, cb, false);
    h.push(c, cc, false);
}

bool same_slot(const vertex_array_holder& a, int i, const vertex_array_holder& b, int j) {
    return std::memcmp(&a.xy[2 * i], &b.xy[2 * j], 2 * sizeof(float)) == 0 &&
           std::memcmp(&a.rgba[4 * i], &b.rgba[4 * j], 4 * sizeof(float)) == 0;
}

// The knife along y = 0 of the examples below.
const Point K0(0, 0), K1(10, 0);
const Point below(0, 10), above(0, -10);  // reference points with positive / negative area

TEST(TriangleKnifeCutTest, TwoVerticesOnTheReferenceSide) {
    _st_knife_cut cut = triangle(Point(0, 5), Point(10, 5), Point(5, -5));
    EXPECT_EQ(triangle_knife_cut(K0, K1, below, cut), 2);
    ASSERT_EQ(cut.T1c, 3);
    ASSERT_EQ(cut.T2c, 4);

    const Color red_blue = Color_between(red, blue, 0.5f), green_blue = Color_between(green, blue, 0.5f);
    expect_color(red_blue, Color{0.5f, 0, 0.5f, 1});

    expect_point(cut.T1[0], 5, -5);
    expect_point(cut.T1[1], 2.5, 0);
    expect_point(cut.T1[2], 7.5, 0);
    expect_color(cut.C1[0], blue);
    expect_color(cut.C1[1], red_blue);
    expect_color(cut.C1[2], green_blue);

    expect_point(cut.T2[0], 0, 5);
    expect_point(cut.T2[1], 10, 5);
    expect_point(cut.T2[2], 2.5, 0);
    expect_point(cut.T2[3], 7.5, 0);
    expect_color(cut.C2[0], red);
    expect_color(cut.C2[1], green);
    expect_color(cut.C2[2], red_blue);
    expect_color(cut.C2[3], green_blue);
}

TEST(TriangleKnifeCutTest, OneVertexOnTheReferenceSide) {
    _st_knife_cut cut = triangle(Point(0, 5), Point(10, 5), Point(5, -5));
    EXPECT_EQ(triangle_knife_cut(K0, K1, above, cut), 1);
    ASSERT_EQ(cut.T1c, 4);
    ASSERT_EQ(cut.T2c, 3);
    expect_point(cut.T1[0], 0, 5);
    expect_point(cut.T1[1], 10, 5);
    expect_point(cut.T1[2], 2.5, 0);
    expect_point(cut.T1[3], 7.5, 0);
    expect_color(cut.C1[0], red);
    expect_color(cut.C1[3], Color_between(green, blue, 0.5f));
    expect_point(cut.T2[0], 5, -5);
    expect_point(cut.T2[1], 2.5, 0);
    expect_point(cut.T2[2], 7.5, 0);
    expect_color(cut.C2[0], blue);
}

TEST(TriangleKnifeCutTest, LoneVertexInEverySlotKeepsTheOthersInOrder) {
    // The lone vertex (5, -5) in slots 0, 1, 2; the other two keep their slot order as A, B.
    const Point L(5, -5), P(0, 5), Q(10, 5);
    const Point inputs[3][3] = {{L, P, Q}, {P, L, Q}, {P, Q, L}};
    for (int lone = 0; lone < 3; ++lone) {
        SCOPED_TRACE(lone);
        _st_knife_cut cut = triangle(inputs[lone][0], inputs[lone][1], inputs[lone][2]);
        const Color lone_color = cut.C1[lone];
        EXPECT_EQ(triangle_knife_cut(K0, K1, below, cut), 2);
        expect_point(cut.T1[0], 5, -5);
        expect_color(cut.C1[0], lone_color);
        expect_point(cut.T2[0], 0, 5);
        expect_point(cut.T2[1], 10, 5);
        expect_point(cut.T2[2], 2.5, 0);  // on edge A-L
        expect_point(cut.T2[3], 7.5, 0);  // on edge B-L
    }
}

TEST(TriangleKnifeCutTest, WholeTrianglesOnOneSide) {
    {
        _st_knife_cut cut = triangle(Point(0, -1), Point(4, -3), Point(2, -8));
        cut.T2[0].set(99, 99);
        cut.C2[0] = green;
        EXPECT_EQ(triangle_knife_cut(K0, K1, below, cut), 0);
        EXPECT_EQ(cut.T1c, 3);
        EXPECT_EQ(cut.T2c, 0);
        expect_point(cut.T1[1], 4, -3);
        expect_color(cut.C1[2], blue);
        expect_point(cut.T2[0], 99, 99);  // not written
        expect_color(cut.C2[0], green);
    }
    {
        _st_knife_cut cut = triangle(Point(0, 1), Point(4, 3), Point(2, 8));
        EXPECT_EQ(triangle_knife_cut(K0, K1, below, cut), 3);
        EXPECT_EQ(cut.T1c, 0);
        EXPECT_EQ(cut.T2c, 3);
        expect_point(cut.T2[0], 0, 1);
        expect_point(cut.T2[1], 4, 3);
        expect_point(cut.T2[2], 2, 8);
        expect_color(cut.C2[0], red);
        expect_color(cut.C2[1], green);
        expect_color(cut.C2[2], blue);
    }
}

TEST(TriangleKnifeCutTest, VertexOnTheLineFollowsTheReferenceSign) {
    const Point on_line(2, 0), P(0, 5), Q(5, 5);
    {
        // Positive reference area: the vertex on the line is on the far side, alone.
        _st_knife_cut cut = triangle(on_line, P, Q);
        EXPECT_EQ(triangle_knife_cut(K0, K1, below, cut), 2);
        ASSERT_EQ(cut.T1c, 3);
        for (int k = 0; k < 3; ++k) expect_point(cut.T1[k], 2, 0);  // zero area
        expect_color(cut.C1[1], red);  // edge parameter 1: the lone vertex's colour
        expect_point(cut.T2[2], 2, 0);
        expect_point(cut.T2[3], 2, 0);
    }
    for (const Point& ref : {above, Point(20, 0)}) {
        // Negative or zero reference area: it is on the reference side, alone.
        _st_knife_cut cut = triangle(on_line, P, Q);
        EXPECT_EQ(triangle_knife_cut(K0, K1, ref, cut), 1);
        ASSERT_EQ(cut.T1c, 4);
        expect_point(cut.T1[0], 0, 5);
        expect_point(cut.T1[1], 5, 5);
        expect_point(cut.T1[2], 2, 0);
        expect_point(cut.T1[3], 2, 0);
    }
}

TEST(TriangleKnifeCutTest, CoincidentKnifePointsPutEverythingOnTheReferenceSide) {
    _st_knife_cut cut = triangle(Point(0, 5), Point(10, 5), Point(5, -5));
    EXPECT_EQ(triangle_knife_cut(Point(3, 3), Point(3, 3), Point(1, 2), cut), 3);
    EXPECT_EQ(cut.T1c, 0);
    EXPECT_EQ(cut.T2c, 3);
}

// Whether X lies on the segment P-Q, up to `tolerance` pixels.
bool on_segment(const Point& X, const Point& P, const Point& Q, double tolerance) {
    const Point d = Q - P;
    const double length_squared = d.x * d.x + d.y * d.y;
    double t = ((X.x - P.x) * d.x + (X.y - P.y) * d.y) / length_squared;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    return std::sqrt(Point::distance_squared(X, P + d * t)) <= tolerance;
}

// An edge from the far side to the lone vertex at less than 1e-11 across the line:
// intersect finds the lines parallel (code 0) or coincident (code 2) and gives no point on
// the edge ((0, 0) or the knife's midpoint). The cut point is placed on the edge from the
// ends' signed areas instead, and takes the colour of that place.
TEST(TriangleKnifeCutTest, EdgeMeetingTheKnifeTooFlatlyIsCutOnTheEdge) {
    struct flat_case {
        const char* name;
        Point A;
        Point E;  // halfway from A to L, where the edge crosses y = 0
    };
    const flat_case cases[] = {
        {"parallel", Point(5, -4e-12), Point(2.5, 0)},
        {"coincident", Point(2, -4e-12), Point(1, 0)},
    };
    const Point knife0(0, 0), knife1(1, 0);  // unit length, so areas are distances
    for (const flat_case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point L(0, 4e-12), B(0, -1);
        _st_knife_cut cut = triangle(L, c.A, B, red, green, blue);
        EXPECT_EQ(triangle_knife_cut(knife0, knife1, below, cut), 1);
        ASSERT_EQ(cut.T1c, 4);
        expect_point(cut.T1[0], c.A.x, c.A.y);
        expect_point(cut.T1[2], c.E.x, c.E.y, 1e-15);
        const Color halfway{0.5f, 0.5f, 0, 1};  // green at A, red at L
        expect_color(cut.C1[2], halfway);
        ASSERT_EQ(cut.T2c, 3);
        expect_point(cut.T2[1], c.E.x, c.E.y, 1e-15);
        expect_color(cut.C2[1], halfway);
        // The other edge crosses properly: its cut point is next to L, nearly in L's colour.
        EXPECT_NEAR(cut.T1[3].y, 0, 1e-11);
        EXPECT_NEAR(cut.C1[3].r, 1, 1e-6);
    }
}

// A knife 0.006 px long makes the denominator of intersect small for an edge that is
// nearly along it, though the edge crosses the line well inside the triangle.
TEST(TriangleKnifeCutTest, ShortKnifeCutsEveryEdgeOnTheEdge) {
    const Point knife0(0, 0), knife1(0.006, 0);
    const Point L(1, 1e-10), A(3, -1e-10), B(2, -5);
    for (const Point& ref : {below, above}) {
        SCOPED_TRACE(ref.y);
        _st_knife_cut cut = triangle(L, A, B);
        const int n = triangle_knife_cut(knife0, knife1, ref, cut);
        ASSERT_TRUE(n == 1 || n == 2);
        const Point* quad = n == 1 ? cut.T1 : cut.T2;
        const Point* tri = n == 1 ? cut.T2 : cut.T1;
        EXPECT_TRUE(on_segment(quad[2], A, L, 1e-9)) << quad[2].x << ' ' << quad[2].y;
        EXPECT_TRUE(on_segment(quad[3], B, L, 1e-9)) << quad[3].x << ' ' << quad[3].y;
        expect_point(quad[2], 2, 0, 1e-12);
        EXPECT_EQ(tri[1].x, quad[2].x);
        EXPECT_EQ(tri[2].x, quad[3].x);
    }

    // In a holder the kept part is the far side: nothing reaches outside the triangle.
    vertex_array_holder h;
    push_triangle(h, L, A, B);
    vah_knife_cut(h, knife0, knife1, below);
    ASSERT_EQ(h.get_count(), 6);
    for (int i = 0; i < h.get_count(); ++i) {
        const Point p = h.get(i);
        EXPECT_TRUE(on_segment(p, L, A, 1e-6) || on_segment(p, A, B, 1e-6) || on_segment(p, B, L, 1e-6))
            << i << ": " << p.x << ' ' << p.y;
    }
}

// An edge whose end P lies on the knife line (signed area exactly 0) and that runs within
// 1e-14 rad of the knife: intersect's parameter along the edge is right (0, at P), but the
// point it places along the knife line lands 390 px beyond P, outside the triangle. The cut
// point is P itself.
TEST(TriangleKnifeCutTest, EdgeNearlyAlongTheKnifeIsCutOnTheEdge) {
    const Point knife0(859.1318605748027, -110.22063699824957), knife1(866.0910078528723, -113.32327705553432);
    const Point P(-1950.8690185546875, 1142.57958984375), L(1880.570068359375, -565.6148071289062), B(0, 0);
    ASSERT_EQ(Point::signed_area(knife0, knife1, P), 0);
    ASSERT_GT(Point::signed_area(knife0, knife1, L), 0);

    _st_knife_cut cut = triangle(L, P, B, red, green, blue);
    ASSERT_EQ(triangle_knife_cut(knife0, knife1, Point(0, 1000), cut), 1);  // L alone
    ASSERT_EQ(cut.T1c, 4);
    expect_point(cut.T1[2], P.x, P.y);  // the crossing on edge P-L
    expect_color(cut.C1[2], green);     // parameter 0: P's colour
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(on_segment(cut.T1[k], P, L, 1e-9) || on_segment(cut.T1[k], P, B, 1e-9) ||
                    on_segment(cut.T1[k], B, L, 1e-9))
            << k << ": " << cut.T1[k].x << ' ' << cut.T1[k].y;
}

// Found by a random search: A lies on a long knife and L a hair across it, so the whole edge
// A-L passes as "on the edge", and intersect put the cut point two thirds along it with the
// parameter 0, A's colour. A cut point's colour is the edge's colour where the point lies.
TEST(TriangleKnifeCutTest, ACutPointHasTheColourOfWhereItLies) {
    const Point knife0(-69.734686835601337, 57.410981289129559), knife1(3316.1451090707656, 7773.6778631240459);
    const Point A(-110.40654495425207, -35.278343418460281), B(-61.999204089732082, -56.519370966713687);
    const Point L(-89.165517405998671, 13.128997446059703), reference(-155.75946051414232, 95.158450059458858);
    _st_knife_cut cut = triangle(A, B, L, blue, blue, red);
    triangle_knife_cut(knife0, knife1, reference, cut);
    const Point d = L - A;
    int on_AL = 0;
    for (int k = 0; k < cut.T1c; ++k) {
        const Point& X = cut.T1[k];
        if (!on_segment(X, A, L, 1e-9) || on_segment(X, A, B, 1e-9)) continue;
        ++on_AL;
        const double along = ((X.x - A.x) * d.x + (X.y - A.y) * d.y) / (d.x * d.x + d.y * d.y);
        EXPECT_NEAR(cut.C1[k].r, along, 1e-6) << k << " lies " << along << " along A-L";
    }
    EXPECT_GT(on_AL, 0);
}

TEST(VahKnifeCutTest, EmptyHolderStaysEmpty) {
    vertex_array_holder h;
    vah_knife_cut(h, K0, K1, below);
    EXPECT_EQ(h.get_count(), 0);
}

TEST(VahKnifeCutTest, KeepsFarTrianglesAndCollapsesReferenceOnes) {
    vertex_array_holder h;
    push_triangle(h, Point(0, -1), Point(4, -3), Point(2, -8));  // far side
    push_triangle(h, Point(0, 1), Point(4, 3), Point(2, 8));     // reference side
    const vertex_array_holder before = h;
    vah_knife_cut(h, K0, K1, below);
    ASSERT_EQ(h.get_count(), 6);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(same_slot(h, i, before, i)) << i;
    for (int i = 3; i < 6; ++i) EXPECT_TRUE(same_slot(h, i, before, 3)) << i;
}

TEST(VahKnifeCutTest, SplitsInPlaceAndAppendsTheQuadrilateralsSecondHalf) {
    {
        // Two vertices on the reference side: the far piece is a triangle, in place.
        vertex_array_holder h;
        push_triangle(h, Point(0, 5), Point(10, 5), Point(5, -5));
        vah_knife_cut(h, K0, K1, below);
        ASSERT_EQ(h.get_count(), 3);
        expect_point(h.get(0), 5, -5);
        expect_point(h.get(1), 2.5, 0);
        expect_point(h.get(2), 7.5, 0);
        expect_color(h.get_color(1), Color_between(red, blue, 0.5f));
    }
    {
        // One vertex on the reference side: the quadrilateral's two triangles.
        vertex_array_holder h;
        push_triangle(h, Point(0, 5), Point(10, 5), Point(5, -5));
        vah_knife_cut(h, K0, K1, above);
        ASSERT_EQ(h.get_count(), 6);
        const Point expected[6] = {Point(0, 5), Point(10, 5), Point(2.5, 0),
                                   Point(10, 5), Point(2.5, 0), Point(7.5, 0)};
        const Color rb = Color_between(red, blue, 0.5f), gb = Color_between(green, blue, 0.5f);
        const Color colours[6] = {red, green, rb, green, rb, gb};
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            expect_point(h.get(i), expected[i].x, expected[i].y);
            expect_color(h.get_color(i), colours[i]);
        }
    }
}

TEST(VahKnifeCutTest, CoincidentKnifeCollapsesEveryTriangle) {
    vertex_array_holder h;
    push_triangle(h, Point(0, 5), Point(10, 5), Point(5, -5));
    push_triangle(h, Point(20, 5), Point(30, 5), Point(25, -5), blue, green, red);
    const vertex_array_holder before = h;
    vah_knife_cut(h, Point(4, 4), Point(4, 4), below);
    ASSERT_EQ(h.get_count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(same_slot(h, i, before, i / 3 * 3)) << i;
}

// Signed double area of a holder's triangles, taken as separate triangles.
double total_area(const vertex_array_holder& h) {
    double sum = 0;
    for (int i = 0; i + 2 < h.get_count(); i += 3) sum += std::fabs(Point::signed_area(h.get(i), h.get(i + 1), h.get(i + 2)));
    return sum;
}

TEST(VahKnifeCutTest, ObliqueKnifeKeepsExactlyTheFarSideArea) {
    // The knife y = x/3 + 1 (through (0, 1) and (3, 2)); every triangle crosses it, and the
    // appended halves are cut again in the same pass.
    const Point k0(0, 1), k1(3, 2), ref(0, 100);
    vertex_array_holder h;
    push_triangle(h, Point(0, 0), Point(6, 6), Point(9, -1));
    push_triangle(h, Point(10, 10), Point(20, 3), Point(12, 0));
    push_triangle(h, Point(30, 30), Point(40, 5), Point(30, 20));

    // The far side of each triangle, clipped by hand: polygon area of the part above the line.
    auto far_area = [&](const Point& a, const Point& b, const Point& c) {
        _st_knife_cut cut = triangle(a, b, c);
        triangle_knife_cut(k0, k1, ref, cut);
        double area = 0;
        if (cut.T1c >= 3) area += std::fabs(Point::signed_area(cut.T1[0], cut.T1[1], cut.T1[2]));
        if (cut.T1c == 4) area += std::fabs(Point::signed_area(cut.T1[1], cut.T1[2], cut.T1[3]));
        return area;
    };
    const double expected = far_area(Point(0, 0), Point(6, 6), Point(9, -1)) +
                            far_area(Point(10, 10), Point(20, 3), Point(12, 0)) +
                            far_area(Point(30, 30), Point(40, 5), Point(30, 20));
    ASSERT_GT(expected, 10);

    vah_knife_cut(h, k0, k1, ref);
    EXPECT_EQ(h.get_count() % 3, 0);
    EXPECT_GE(h.get_count(), 15);  // two of the three leave a quadrilateral
    EXPECT_NEAR(total_area(h), expected, 1e-3);
    // Nothing that is kept reaches into the reference side beyond float rounding.
    for (int i = 0; i < h.get_count(); ++i)
        EXPECT_LT(Point::signed_area(k0, k1, h.get(i)), 1e-4) << i;
}

// The bound is read again at every step, so the appended half of a split is visited in the
// same pass. Along this knife the stored cut points miss the line by a float rounding, so
// the visit finds a corner on the reference side and splits again: a chain of slivers.
TEST(VahKnifeCutTest, AppendedHalvesAreCutInTheSamePass) {
    const Point k0(0, 0), k1(1, 3), ref(-100, 100);
    vertex_array_holder h;
    push_triangle(h, Point(0, 5), Point(10, 5), Point(5, -5));  // (0, 5) alone on the reference side
    _st_knife_cut cut = triangle(Point(0, 5), Point(10, 5), Point(5, -5));
    ASSERT_EQ(triangle_knife_cut(k0, k1, ref, cut), 1);
    const double far_area = std::fabs(Point::signed_area(cut.T1[0], cut.T1[1], cut.T1[2])) +
                            std::fabs(Point::signed_area(cut.T1[1], cut.T1[2], cut.T1[3]));

    vah_knife_cut(h, k0, k1, ref);
    EXPECT_GT(h.get_count(), 6);  // a bound read once would stop after the first append
    EXPECT_EQ(h.get_count() % 3, 0);
    EXPECT_NEAR(total_area(h), far_area, 1e-4);  // the slivers add nothing visible
    for (int i = 0; i < h.get_count(); ++i) EXPECT_LT(Point::signed_area(k0, k1, h.get(i)), 1e-4) << i;
}

TEST(VahKnifeCutTest, TrailingPartialTriangleIsLeftAsItIs) {
    for (int extra = 1; extra <= 2; ++extra) {
        SCOPED_TRACE(extra);
        vertex_array_holder h;
        push_triangle(h, Point(0, -1), Point(4, -3), Point(2, -8));
        h.push(Point(1, 1), red, false);  // on the reference side: would collapse if read
        if (extra == 2) h.push(Point(2, 2), green, false);
        const vertex_array_holder before = h;
        vah_knife_cut(h, K0, K1, below);
        ASSERT_EQ(h.get_count(), 3 + extra);
        for (int i = 0; i < 3 + extra; ++i) EXPECT_TRUE(same_slot(h, i, before, i)) << i;
    }
}

// The split's second triangle goes in front of a trailing partial triangle, which stays
// last and is never cut: the whole triangles cover the far side, nothing more.
TEST(VahKnifeCutTest, SplitWithATrailingPartialTriangleKeepsThePartialLast) {
    const Point partial[2] = {Point(1, 1), Point(2, -2)};
    const Point expected[6] = {Point(0, 5), Point(10, 5), Point(2.5, 0),
                               Point(10, 5), Point(2.5, 0), Point(7.5, 0)};
    for (int extra = 1; extra <= 2; ++extra) {
        SCOPED_TRACE(extra);
        vertex_array_holder h;
        push_triangle(h, Point(0, 5), Point(10, 5), Point(5, -5));
        for (int k = 0; k < extra; ++k) h.push(partial[k], k == 0 ? red : green, false);
        vah_knife_cut(h, K0, K1, above);
        ASSERT_EQ(h.get_count(), 6 + extra);
        for (int i = 0; i < 6; ++i) expect_point(h.get(i), expected[i].x, expected[i].y);
        for (int k = 0; k < extra; ++k) {
            expect_point(h.get(6 + k), partial[k].x, partial[k].y);
            expect_color(h.get_color(6 + k), k == 0 ? red : green);
        }
        EXPECT_DOUBLE_EQ(total_area(h), 75);  // twice the trapezoid's 37.5 px²
    }
}

// The cut writes its vertices itself: a pending repeat_next_push doubles none of them, and
// is still there for the caller's next push.
TEST(VahKnifeCutTest, PendingRepeatIsLeftForTheCallersNextPush) {
    vertex_array_holder plain, h;
    push_triangle(plain, Point(0, 5), Point(10, 5), Point(5, -5));
    push_triangle(plain, Point(20, 5), Point(30, 5), Point(25, -5));
    h = plain;
    vah_knife_cut(plain, K0, K1, above);
    h.repeat_next_push = true;
    vah_knife_cut(h, K0, K1, above);
    ASSERT_EQ(h.get_count(), 12);
    ASSERT_EQ(plain.get_count(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(same_slot(h, i, plain, i)) << i;
    EXPECT_TRUE(h.repeat_next_push);
    h.push(Point(1, 2), red, false);
    EXPECT_EQ(h.get_count(), 14);
    EXPECT_FALSE(h.repeat_next_push);
}

// Far-side triangles (for the reference point `above`), then one that the knife leaves as
// a quadrilateral.
vertex_array_holder nearly_full(int filler_triangles) {
    vertex_array_holder h;
    for (int i = 0; i < filler_triangles; ++i) push_triangle(h, Point(i, 1), Point(i + 2, 3), Point(i + 1, 8));
    push_triangle(h, Point(0, 5), Point(10, 5), Point(5, -5));
    return h;
}

TEST(VahKnifeCutTest, AppendsWhileTheHolderStaysBelowCapacity) {
    recorder rec;
    vertex_array_holder h = nearly_full(83);  // 252 vertices: the split brings it to 255
    ASSERT_EQ(h.get_count(), 252);
    EXPECT_EQ(captured_stdout_of([&] { vah_knife_cut(h, K0, K1, above); }), "");
    EXPECT_TRUE(rec.sink.draws.empty());
    ASSERT_EQ(h.get_count(), 255);
    expect_point(h.get(249), 0, 5);
    expect_point(h.get(251), 2.5, 0);
    expect_point(h.get(252), 10, 5);
    expect_point(h.get(254), 7.5, 0);
}

TEST(VahKnifeCutTest, RefusesTheAppendThatWouldFillTheHolder) {
    for (bool partial : {false, true}) {  // 255 vertices; 253 with a trailing partial vertex
        SCOPED_TRACE(partial);
        recorder rec;
        vertex_array_holder h = nearly_full(partial ? 83 : 84);
        if (partial) h.push(Point(77, -77), red, false);
        const int count = h.get_count();
        ASSERT_EQ(count, partial ? 253 : 255);
        const int last = partial ? count - 4 : count - 3;  // the splitting triangle
        EXPECT_EQ(captured_stdout_of([&] { vah_knife_cut(h, K0, K1, above); }), refusal);
        EXPECT_TRUE(rec.sink.draws.empty());  // no flush in the middle of the pass
        ASSERT_EQ(h.get_count(), count);
        // The quadrilateral's first triangle stays in place; its second is dropped.
        expect_point(h.get(last), 0, 5);
        expect_point(h.get(last + 1), 10, 5);
        expect_point(h.get(last + 2), 2.5, 0);
        expect_point(h.get(0), 0, 1);
        if (partial) expect_point(h.get(count - 1), 77, -77);
    }
}

TEST(VahKnifeCutTest, ManySplitsNeverPassCapacity) {
    recorder rec;
    vertex_array_holder h;
    for (int k = 0; k < 80; ++k) push_triangle(h, Point(k, 5), Point(k + 10, 5), Point(k + 5, -5));
    std::string out = captured_stdout_of([&] { vah_knife_cut(h, K0, K1, above); });
    EXPECT_TRUE(rec.sink.draws.empty());
    // 240 + 3 * 5 = 255 fit; the remaining 75 splits are refused one message each.
    EXPECT_EQ(h.get_count(), 255);
    std::string expected;
    for (int k = 0; k < 75; ++k) expected += refusal;
    EXPECT_EQ(out, expected);
}

// The demo's row: ten triangles under a knife bent at (205, 70).
class DualKnifeCutTest : public ::testing::Test {
protected:
    const Color palette[2] = {{1, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
    const Point knife0{250, 50}, apex{205, 70}, knife2{220, 110};
    vertex_array_holder source;

    void SetUp() override {
        for (int k = 0; k < 10; ++k)
            push_triangle(source, Point(30 * k + 10, 80), Point(30 * k + 25, 60), Point(30 * k + 40, 80),
                          palette[k & 1], palette[k & 1], palette[k & 1]);
    }
};

struct expected_triangle {
    Point p[3];
    int colour;
};

TEST_F(DualKnifeCutTest, CutsTheDemoRowIntoTwelveTriangles) {
    const expected_triangle expected[] = {
        {{Point(10, 80), Point(25, 60), Point(40, 80)}, 0},
        {{Point(40, 80), Point(55, 60), Point(70, 80)}, 1},
        {{Point(70, 80), Point(85, 60), Point(100, 80)}, 0},
        {{Point(100, 80), Point(115, 60), Point(130, 80)}, 1},
        {{Point(130, 80), Point(145, 60), Point(160, 80)}, 0},
        {{Point(160, 80), Point(175, 60), Point(182.5, 80)}, 1},
        {{Point(175, 60), Point(182.5, 80), Point(188.125, 77.5)}, 1},
        {{Point(190, 80), Point(182.5, 80), Point(188.125, 77.5)}, 1},
        {{Point(205, 60), Point(193.75, 75), Point(210.625, 67.5)}, 0},
        {{Point(190, 80), Point(193.75, 75), Point(208.75, 80)}, 0},
        {{Point(193.75, 75), Point(208.75, 80), Point(207.885, 77.692)}, 0},
        {{Point(193.75, 75), Point(207.885, 77.692), Point(205, 70)}, 0},
    };
    const vertex_array_holder before = source;
    vertex_array_holder target;
    vah_dual_knife_cut(source, target, knife0, apex, knife2);

    ASSERT_EQ(target.get_count(), 36);
    for (int t = 0; t < 12; ++t) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "triangle " << t << " corner " << k);
            expect_point(target.get(3 * t + k), expected[t].p[k].x, expected[t].p[k].y, 1e-3);
            const Color c = target.get_color(3 * t + k), e = palette[expected[t].colour];
            EXPECT_NEAR(c.r, e.r, 1e-6);
            EXPECT_NEAR(c.g, e.g, 1e-6);
            EXPECT_NEAR(c.b, e.b, 1e-6);
            EXPECT_NEAR(c.a, e.a, 1e-6);
        }
    }

    ASSERT_EQ(source.get_count(), 30);
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(same_slot(source, i, before, i)) << i;
}

TEST_F(DualKnifeCutTest, KeepsWhatTheTargetHeldAndIgnoresAPartialTriangle) {
    source.push(Point(220, 80), palette[0], false);  // a lone trailing vertex is not read

    vertex_array_holder plain, target;
    vah_dual_knife_cut(source, plain, knife0, apex, knife2);
    ASSERT_EQ(plain.get_count(), 36);

    push_triangle(target, Point(1, 1), Point(2, 2), Point(3, 1));
    vah_dual_knife_cut(source, target, knife0, apex, knife2);
    ASSERT_EQ(target.get_count(), 39);
    expect_point(target.get(1), 2, 2);
    for (int i = 0; i < 36; ++i) EXPECT_TRUE(same_slot(target, 3 + i, plain, i)) << i;
}

TEST_F(DualKnifeCutTest, EmptySourceAndWholeTriangles) {
    vertex_array_holder empty, target;
    vah_dual_knife_cut(empty, target, knife0, apex, knife2);
    EXPECT_EQ(target.get_count(), 0);

    vertex_array_holder one;
    push_triangle(one, Point(220, 80), Point(235, 60), Point(250, 80));  // inside the wedge
    vah_dual_knife_cut(one, target, knife0, apex, knife2);
    EXPECT_EQ(target.get_count(), 0);

    vertex_array_holder left;
    push_triangle(left, Point(10, 80), Point(25, 60), Point(40, 80));  // far to the left
    vah_dual_knife_cut(left, target, knife0, apex, knife2);
    ASSERT_EQ(target.get_count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(same_slot(target, i, left, i)) << i;
}

TEST_F(DualKnifeCutTest, FullTargetFlushesAndGoesOn) {
    recorder rec;
    vertex_array_holder plain, target;
    vah_dual_knife_cut(source, plain, knife0, apex, knife2);
    for (int i = 0; i < 240; i += 3) push_triangle(target, Point(i, 1), Point(i, 2), Point(i + 1, 1));

    vah_dual_knife_cut(source, target, knife0, apex, knife2);
    // 240 + 36 vertices: one flush at 256, keeping the 256th as the start of a triangle.
    ASSERT_EQ(rec.sink.draws.size(), 1u);
    ASSERT_EQ(rec.sink.draws[0].vertices.size(), 256u);
    ASSERT_EQ(target.get_count(), 21);
    for (int i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        const int stream = 240 + i;
        const Point p = plain.get(i);
        if (stream < 255) {
            EXPECT_EQ(rec.sink.draws[0].vertices[stream].x, static_cast<float>(p.x));
            EXPECT_EQ(rec.sink.draws[0].vertices[stream].y, static_cast<float>(p.y));
        } else {
            EXPECT_TRUE(same_slot(target, stream - 255, plain, i));
        }
    }
}

}  // namespace
