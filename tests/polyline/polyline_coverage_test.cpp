// What the triangles cover, not only where their vertices lie: ordinary lines (segments far
// longer than the width, turns short of a reversal) are rasterised at pixel centres, as OpenGL
// samples them, and held to the stroke they stand for. Every centre well inside a segment's
// core must be opaque, whatever the joint, and a bevel or round line must leave everything
// beyond its fade untouched. A hole, a crack between pieces or a rim on the wrong side shows
// here even where every vertex stays inside the band. Exact reversals are held to their
// own stroke: two arms, each ended at the turn. Thin lines along an axis and segments shorter
// than the width have faults of their own, not yet mended, and are not among these lines.
#include "polyline/polyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "holder/messages.h"
#include "holder/triangle_batch.h"
#include "polyline/batch_polyline.h"
#include "polyline/thickness.h"
#include "tests/support/band_check.h"

using namespace meshpanel;

namespace {

constexpr double pi = 3.14159265358979323846;

// How much of the background shows through at each pixel centre of a window-pixel rectangle,
// after every triangle of a batch is blended over it with its interpolated alpha.
class coverage {
public:
    coverage(double x0, double y0, double x1, double y1)
        : x0_(static_cast<int>(std::floor(x0))), y0_(static_cast<int>(std::floor(y0))),
          w_(static_cast<int>(std::ceil(x1)) - x0_ + 1), h_(static_cast<int>(std::ceil(y1)) - y0_ + 1),
          through_(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 1.0) {}

    void add(const triangle_batch& batch) {
        const float* xy = batch.positions();
        const float* rgba = batch.colors();
        const std::uint32_t* index = batch.indices();
        for (std::size_t k = 0; k < batch.index_count(); k += 3) {
            const std::uint32_t a = index[k], b = index[k + 1], c = index[k + 2];
            add_triangle(xy + 2 * a, xy + 2 * b, xy + 2 * c, rgba[4 * a + 3], rgba[4 * b + 3], rgba[4 * c + 3]);
        }
    }

    // The alpha the blended triangles add up to at the centre of pixel (x, y).
    double alpha(int x, int y) const {
        if (x < x0_ || y < y0_ || x >= x0_ + w_ || y >= y0_ + h_) return 0.0;
        return 1.0 - through_[static_cast<std::size_t>(y - y0_) * w_ + (x - x0_)];
    }

    template <class F>
    void for_each_centre(F f) const {
        for (int y = y0_; y < y0_ + h_; ++y)
            for (int x = x0_; x < x0_ + w_; ++x) f(x, y, Point(x + 0.5, y + 0.5));
    }

private:
    // Centres on an edge count as inside: a shared edge is then covered from both sides, where
    // OpenGL's rule gives it to one, which changes nothing about a hole.
    void add_triangle(const float* A, const float* B, const float* C, float alpha_a, float alpha_b, float alpha_c) {
        const double area = edge(A, B, C[0], C[1]);
        if (area == 0) return;
        const int xa = std::max(x0_, static_cast<int>(std::floor(std::min({A[0], B[0], C[0]}))));
        const int xb = std::min(x0_ + w_ - 1, static_cast<int>(std::ceil(std::max({A[0], B[0], C[0]}))));
        const int ya = std::max(y0_, static_cast<int>(std::floor(std::min({A[1], B[1], C[1]}))));
        const int yb = std::min(y0_ + h_ - 1, static_cast<int>(std::ceil(std::max({A[1], B[1], C[1]}))));
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double wa = edge(B, C, px, py) / area, wb = edge(C, A, px, py) / area,
                             wc = edge(A, B, px, py) / area;
                if (wa < 0 || wb < 0 || wc < 0) continue;
                const double a = std::clamp(wa * alpha_a + wb * alpha_b + wc * alpha_c, 0.0, 1.0);
                through_[static_cast<std::size_t>(y - y0_) * w_ + (x - x0_)] *= 1.0 - a;
            }
    }
    static double edge(const float* P, const float* Q, double x, double y) {
        return (double(Q[0]) - P[0]) * (y - P[1]) - (double(Q[1]) - P[1]) * (x - P[0]);
    }

    int x0_, y0_, w_, h_;
    std::vector<double> through_;
};

struct segment_frame {
    double along;     // from the segment's start, along it
    double sideways;  // from its centre line, either side
    double length;
};

segment_frame frame_of(const Point& V, const Vec2& from, const Vec2& to) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    const double vx = V.x - from.x, vy = V.y - from.y;
    return segment_frame{vx * ux + vy * uy, std::fabs(vy * ux - vx * uy), length};
}

struct line_case {
    std::vector<Vec2> points;
    double width;
    polyline_opt opt;
    // The line turns back along itself at its interior points: each arm ends there as a line
    // ends, flat for a bevel or a miter (which no limit keeps at a reversal), so the core is
    // held opaque only to a pixel short of the turn, and nothing may reach beyond the fade
    // whatever the joint style.
    bool reverses = false;
};

// A line of one colour and width drawn into a batch, and what it covers of the window-pixel
// rectangle x0, y0, x1, y1.
struct window {
    double x0, y0, x1, y1;
};
coverage drawn_over(const std::vector<Vec2>& points, double width, const polyline_opt& opt, const window& w) {
    triangle_batch batch;
    polyline(batch, points.data(), points.size(), Color{0.2f, 0.3f, 0.9f, 1.0f}, width, &opt);
    coverage cover(w.x0, w.y0, w.x1, w.y1);
    cover.add(batch);
    return cover;
}

std::string describe(const line_case& c) {
    std::string s = "joint " + std::to_string(c.opt.joint_style) + " width " + std::to_string(c.width) +
                    (c.opt.closed ? " closed:" : ":");
    char buf[64];
    for (const Vec2& p : c.points) {
        std::snprintf(buf, sizeof buf, " (%.9g, %.9g)", p.x, p.y);
        s += buf;
    }
    return s;
}

// Draws the line into a batch and checks its coverage: the centres that lie within t - 0.5 of
// a segment's centre line, beside the segment itself and at least a width and a pixel or two
// from an open line's ends, are opaque; with bevel and round joints, the centres farther
// than t + r + 1 from the line are untouched. Round joints are held to their disc as well.
void expect_covered(const line_case& c) {
    SCOPED_TRACE(describe(c));
    const width_t_r tr = line_t_r(c.width, c.opt);
    const double reach = tr.t + tr.r;
    const std::size_t n = c.points.size();
    std::vector<std::pair<Vec2, Vec2>> segments;
    for (std::size_t i = 0; i + 1 < n; ++i) segments.push_back({c.points[i], c.points[i + 1]});
    if (c.opt.closed) segments.push_back({c.points[n - 1], c.points[0]});

    triangle_batch batch;
    polyline(batch, c.points.data(), n, Color{0.2f, 0.3f, 0.9f, 1.0f}, c.width, &c.opt);

    double x0 = c.points[0].x, y0 = c.points[0].y, x1 = x0, y1 = y0;
    for (const Vec2& p : c.points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const double margin = 2 * reach + 4;
    coverage cover(x0 - margin, y0 - margin, x1 + margin, y1 + margin);
    cover.add(batch);

    const double end_clearance = c.width + 2.5;
    const bool fills_only_the_disc =
        c.reverses || c.opt.joint_style == LJ_bevel || c.opt.joint_style == LJ_round;
    int holes = 0, strays = 0;
    std::string first_hole, first_stray;
    cover.for_each_centre([&](int x, int y, const Point& V) {
        bool in_core = false;
        double nearest = 1e300;
        // A flat end at a reversal fades across the turn itself, over a pixel.
        const double short_of_turn = c.reverses && c.opt.joint_style != LJ_round ? 1.0 : 0.0;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const auto& s = segments[i];
            const segment_frame f = frame_of(V, s.first, s.second);
            const double from = i > 0 ? short_of_turn : 0.0, to = i + 2 < n ? short_of_turn : 0.0;
            if (f.along >= from && f.along <= f.length - to && f.sideways <= tr.t - 0.5) in_core = true;
            nearest = std::min(nearest, band::distance_to_segment(V, Point(s.first), Point(s.second)));
        }
        if (c.opt.joint_style == LJ_round)
            for (std::size_t i = c.opt.closed ? 0 : 1; i < (c.opt.closed ? n : n - 1); ++i)
                if (std::hypot(V.x - c.points[i].x, V.y - c.points[i].y) <= tr.t - 0.5) in_core = true;
        if (!c.opt.closed) {
            const Vec2 &first = c.points.front(), &last = c.points.back();
            if (std::hypot(V.x - first.x, V.y - first.y) < end_clearance ||
                std::hypot(V.x - last.x, V.y - last.y) < end_clearance)
                in_core = false;
        }
        const double a = cover.alpha(x, y);
        char at[64];
        std::snprintf(at, sizeof at, "(%d, %d) alpha %.3f", x, y, a);
        if (in_core && a < 0.99 && holes++ == 0) first_hole = at;
        if (fills_only_the_disc && nearest > reach + 1 && a > 0.01 && strays++ == 0) first_stray = at;
    });
    EXPECT_EQ(holes, 0) << "core centres not opaque, the first at " << first_hole;
    EXPECT_EQ(strays, 0) << "centres beyond the fade drawn on, the first at " << first_stray;
}

constexpr signed char joints[] = {LJ_miter, LJ_bevel, LJ_round};

// Widths above a pixel (thinner lines have no core to hold), turns up to 160 degrees either
// way, off the axes so that no segment takes the one-pixel override.
TEST(PolylineCoverage, ThreePointLinesCoverTheirCoresAtEveryJoint) {
    for (const double width : {1.0, 1.5, 3.0, 10.0, 40.0})
        for (const signed char joint : joints)
            for (int turn = -160; turn <= 160; turn += 10) {
                const double length = 40 + 3 * width;
                const double a0 = 17 * pi / 180, a1 = a0 + turn * pi / 180;
                const Vec2 P1{300, 300};
                const Vec2 P0{P1.x - length * std::cos(a0), P1.y - length * std::sin(a0)};
                const Vec2 P2{P1.x + length * std::cos(a1), P1.y + length * std::sin(a1)};
                polyline_opt opt{};
                opt.joint_style = joint;
                expect_covered(line_case{{P0, P1, P2}, width, opt});
            }
}

// The joints between pieces, where each piece ends at a segment's midpoint, and the closing
// joint of closed lines: zigzags and regular polygons, turned off the axes.
TEST(PolylineCoverage, LongerAndClosedLinesCoverTheirCores) {
    for (const double width : {3.0, 12.0})
        for (const signed char joint : joints) {
            const double side = 40 + 4 * width;
            std::vector<Vec2> zigzag;
            for (int i = 0; i < 6; ++i)
                zigzag.push_back(Vec2{100 + i * side * 0.8, 300 + ((i % 2) ? -0.6 : 0.6) * side + i * 3.1});
            polyline_opt open{};
            open.joint_style = joint;
            expect_covered(line_case{zigzag, width, open});

            for (const int corners : {3, 4, 6}) {
                const double radius = side / (2 * std::sin(pi / corners));
                std::vector<Vec2> polygon;
                for (int i = 0; i < corners; ++i) {
                    const double a = 0.13 + 2 * pi * i / corners;
                    polygon.push_back(Vec2{400 + radius * std::cos(a), 400 + radius * std::sin(a)});
                }
                polyline_opt closed = open;
                closed.closed = true;
                expect_covered(line_case{polygon, width, closed});
            }
        }
}

// Lines that turn back exactly along themselves, as a mouse or pen stroke does when it steps
// back a pixel: both arms keep their whole core on both sides of the centre line, a round
// joint is a half disc, and no joint style draws beyond the fade, not even a miter whose limit
// is too large for its switching cosine to differ from 1.
TEST(PolylineCoverage, ExactReversalsKeepBothArmsWhole) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<Vec2>> lines = {
        {{20, 20}, {50, 29}, {20, 20}},
        {{342, 129}, {386, 384}, {342, 129}},
        {{100, 100}, {160, 120}, {130, 110}},
        {{100, 300}, {100, 200}, {100, 260}},
        {{60, 60}, {200, 60}, {140, 60}, {140, 130}},
        {{30, 200}, {90, 140}, {60, 170}, {110, 120}},
    };
    for (const double width : {2.0, 6.0, 15.0})
        for (const signed char joint : joints)
            for (const double limit : {ostrel_default_miter_limit, 1e9, infinity})
                for (const std::vector<Vec2>& points : lines) {
                    if (joint != LJ_miter && limit != ostrel_default_miter_limit) continue;
                    polyline_opt opt{};
                    opt.joint_style = joint;
                    opt.miter_limit = limit;
                    expect_covered(line_case{points, width, opt, true});
                }
}

// A reversal inside a longer line, as a GPS track's out-and-back spur makes one: the pieces
// there end halfway along the segments, and a midpoint lies on its segment only up to
// rounding. The turn is decided from the line's own points, which lie exactly on one line:
// both arms are whole and nothing is reported (the piece was taken for a straight one whose
// edges failed to cross, "intersection failed: cos(angle)=1.0000").
int reported = 0;
void count_report(const char*) { ++reported; }

TEST(PolylineCoverage, ASpurBackToItsOwnPointIsAReversalThoughItsPiecesEndHalfway) {
    const Vec2 a{407.73507865554626, 215.10899188695498}, b{410.96489135431966, 204.6431565895966},
        c{415.27634052572779, 194.57455169204727}, d{420.2, 190.1};
    const std::vector<std::vector<Vec2>> lines = {{a, b, c, b}, {a, b, c, b, a}, {d, c, b, c, d}};
    const message_handler previous = set_message_handler(&count_report);
    for (const double width : {2.1128937824798477, 6.0})
        for (const signed char cap : {LC_fade, LC_butt, LC_round, LC_square})
            for (const signed char joint : joints)
                for (const std::vector<Vec2>& points : lines) {
                    polyline_opt opt{};
                    opt.joint_style = joint;
                    opt.cap = cap;
                    reported = 0;
                    // The coverage check knows the fading cap's ends only; the others are
                    // drawn for their messages.
                    if (cap == LC_fade) {
                        expect_covered(line_case{points, width, opt, true});
                    } else {
                        triangle_batch batch;
                        polyline(batch, points.data(), points.size(), Color{0.2f, 0.3f, 0.9f, 1.0f}, width, &opt);
                    }
                    EXPECT_EQ(reported, 0) << "cap " << int(cap) << " joint " << int(joint) << " width " << width
                                           << " points " << points.size();
                }
    set_message_handler(previous);
}

// An end segment shorter than its cap, whose core ends behind the joint: the long segment
// keeps its whole core, up to the short one's end.
// A line that ends by going back to the point before its last, or begins so, as a GPS track's
// out-and-back to its last fix: its end piece runs from the rounded halfway point of one
// segment to the turn and back. The turn is a reversal and is drawn as one.
TEST(PolylineCoverage, AnOutAndBackAtALinesEndIsAReversal) {
    std::vector<Vec2> track = {{200.92283708360691, 336.67961552105936}, {191.49513177178267, 344.6223770247941},
                               {180.20571426439056, 349.57395658041054}, {191.49513177178267, 344.6223770247941}};
    for (int order = 0; order < 2; ++order) {
        for (const double width : {2.11, 7.77})
            for (const signed char joint : joints) {
                polyline_opt opt{};
                opt.joint_style = joint;
                expect_covered(line_case{track, width, opt, true});
            }
        std::reverse(track.begin(), track.end());
    }
}

TEST(PolylineCoverage, EndSegmentsShorterThanTheirCapLeaveTheLongSegmentWhole) {
    const std::vector<std::vector<Vec2>> lines = {
        {{142.2207, 194.9450}, {200, 200}, {200.2457, 200.1721}},
        {{200.2457, 200.1721}, {200, 200}, {142.2207, 194.9450}},
        {{100, 100}, {170, 130}, {170.5, 129.2}},
        {{300.4, 99.1}, {300, 100}, {230, 140}, {160, 100}},
    };
    for (const double width : {3.0, 6.0, 12.0})
        for (const signed char joint : joints)
            for (const std::vector<Vec2>& points : lines) {
                polyline_opt opt{};
                opt.joint_style = joint;
                expect_covered(line_case{points, width, opt});
            }
}

// A pen at rest: the line turns back sharply at its last joint onto a step of less than a
// pixel, shorter than its fading cap, so the step's core runs back past the joint and the
// turn looks gentle and on the other side. The stroke has a miter tip there, some 40 px
// long and well inside the limit; it is drawn to its point, and nothing beyond it.
// Drawn the other way round, the short step is the first one and the same tip is asked of it.
void expect_miter_tip_kept(const std::vector<Vec2>& pen, std::size_t joint_index) {
    const double width = 9.4497609802616189, half = width / 2;
    polyline_opt opt{};
    opt.joint_style = LJ_miter;
    triangle_batch batch;
    polyline(batch, pen.data(), pen.size(), Color{0.2f, 0.3f, 0.9f, 1.0f}, width, &opt);

    // The ideal tip: the two segments' outer edges at the joint, meeting at Q.
    const Point P(pen[joint_index]);
    Point u = P - Point(pen[joint_index - 1]), v = Point(pen[joint_index + 1]) - P;
    u.normalize();
    v.normalize();
    Point bisector = u - v;
    bisector.normalize();
    Point nu(-u.y, u.x), nv(-v.y, v.x);
    if (nu.x * bisector.x + nu.y * bisector.y < 0) nu = -nu;
    if (nv.x * bisector.x + nv.y * bisector.y < 0) nv = -nv;
    const double sin_half = nu.x * bisector.x + nu.y * bisector.y;
    const double reach = half / sin_half;
    ASSERT_GT(reach, 4 * width);
    const Point Q = P + bisector * reach;

    coverage cover(Q.x - reach - 8, Q.y - reach - 8, Q.x + reach + 8, Q.y + reach + 8);
    cover.add(batch);
    int holes = 0, strays = 0, inside = 0;
    std::string first_hole, first_stray;
    cover.for_each_centre([&](int x, int y, const Point& V) {
        const Point d = V - P;
        const double along = d.x * bisector.x + d.y * bisector.y;
        // Signed distances inside the tip's two outer edges, which run through P + n * half.
        const double in_u = half - (d.x * nu.x + d.y * nu.y), in_v = half - (d.x * nv.x + d.y * nv.y);
        const double a = cover.alpha(x, y);
        char at[64];
        std::snprintf(at, sizeof at, "(%d, %d) alpha %.3f", x, y, a);
        if (along > half + 1 && in_u >= 1 && in_v >= 1) {
            ++inside;
            if (a < 0.75 && holes++ == 0) first_hole = at;
        }
        if (along > reach + 3 && a > 0.01 && strays++ == 0) first_stray = at;
    });
    EXPECT_GT(inside, 40);
    EXPECT_EQ(holes, 0) << "centres inside the miter tip left open, the first at " << first_hole;
    EXPECT_EQ(strays, 0) << "centres beyond the tip drawn on, the first at " << first_stray;
}

TEST(PolylineCoverage, ASharpTurnOntoAStepShorterThanItsCapKeepsTheMiterTip) {
    const std::vector<Vec2> pen = {{20.154338597561846, 19.448424341947213},
                                   {20.029435164291506, 20.062356830192495},
                                   {20.118407228918496, 19.558475138049793},
                                   {19.76709022217565, 20.400509170981806}};
    {
        SCOPED_TRACE("short last step");
        expect_miter_tip_kept(pen, 2);
    }
    {
        SCOPED_TRACE("short first step");
        expect_miter_tip_kept({pen.rbegin(), pen.rend()}, 1);
    }
}

// A mouse stroke on whole pixels, 18.9 px wide, ends with a right-angled turn onto a last step
// of one pixel, exactly as long as its fading cap: the step's core ends on the joint point and
// has no direction of its own. The joint's outer corner beyond the long segment is drawn (it
// was left open where the step is the last): a miter's square, a bevel's triangle between the
// two outer corners, and a round joint's arc around that triangle, in either order.
TEST(PolylineCoverage, ATurnOntoAnEndStepAsLongAsItsCapKeepsTheJointsCorner) {
    const double width = 18.86, half = width / 2;
    for (const signed char joint : joints) {
        std::vector<Vec2> mouse = {{256, 188}, {257, 190}, {259, 190}, {261, 190}, {261, 191}};
        polyline_opt opt{};
        opt.joint_style = joint;
        for (int order = 0; order < 2; ++order) {
            SCOPED_TRACE(std::string(order ? "short first step" : "short last step") + ", joint " +
                         std::to_string(joint));
            triangle_batch batch;
            polyline(batch, mouse.data(), mouse.size(), Color{0.2f, 0.3f, 0.9f, 1.0f}, width, &opt);
            coverage cover(240, 170, 285, 215);
            cover.add(batch);
            int corner = 0, holes = 0;
            std::string first_hole;
            cover.for_each_centre([&](int x, int y, const Point& V) {
                // Beyond the joint on the outer side, a pixel in from the corner's edges.
                if (!(V.x > 262 && V.x < 261 + half - 1 && V.y > 190 - half + 1 && V.y < 189)) return;
                if (joint != LJ_miter && (V.x - 261) + (190 - V.y) > half - 1.5) return;
                ++corner;
                const double a = cover.alpha(x, y);
                char at[64];
                std::snprintf(at, sizeof at, "(%d, %d) alpha %.3f", x, y, a);
                if (a < 0.99 && holes++ == 0) first_hole = at;
            });
            EXPECT_GT(corner, 10);
            EXPECT_EQ(holes, 0) << "centres inside the joint's outer corner left open, the first at " << first_hole;
            std::reverse(mouse.begin(), mouse.end());
        }
    }
}

// Lines whose width changes at a turn, as a pressure brush draws them: along each segment the
// core's half width runs from one end's t to the other's. Centres within that less half a
// pixel are opaque (a pixel or two short of the line's ends), and with bevel and round
// joints nothing is drawn farther than a pixel beyond the fade of the nearest segment, or of
// the joint's own width around the joint point.
void expect_tapered_covered(const std::vector<Vec2>& points, const std::vector<double>& widths, signed char joint) {
    std::string what = "joint " + std::to_string(joint) + ":";
    for (std::size_t i = 0; i < points.size(); ++i)
        what += " (" + std::to_string(points[i].x) + ", " + std::to_string(points[i].y) + ") w " +
                std::to_string(widths[i]);
    SCOPED_TRACE(what);
    polyline_opt opt{};
    opt.joint_style = joint;
    const std::size_t n = points.size();
    std::vector<Color> colors(n, Color{0.2f, 0.3f, 0.9f, 1.0f});
    triangle_batch batch;
    polyline(batch, points.data(), colors.data(), widths.data(), n, &opt);

    std::vector<width_t_r> tr;
    double widest = 0;
    for (const double w : widths) {
        tr.push_back(line_t_r(w, opt));
        widest = std::max(widest, tr.back().t + tr.back().r);
    }
    double x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (const Vec2& p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const double margin = 2 * widest + 4;
    coverage cover(x0 - margin, y0 - margin, x1 + margin, y1 + margin);
    cover.add(batch);

    int holes = 0, strays = 0;
    std::string first_hole, first_stray;
    cover.for_each_centre([&](int x, int y, const Point& V) {
        bool in_core = false, near = false;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const segment_frame f = frame_of(V, points[i], points[i + 1]);
            const double s = std::clamp(f.along / f.length, 0.0, 1.0);
            const double t = tr[i].t + (tr[i + 1].t - tr[i].t) * s, r = tr[i].r + (tr[i + 1].r - tr[i].r) * s;
            const double from = i == 0 ? widths[0] + 2.5 : 0.0;
            const double to = i + 2 == n ? widths[n - 1] + 2.5 : 0.0;
            if (f.along >= from && f.along <= f.length - to && f.sideways <= t - 0.5) in_core = true;
            const double along_out = f.along < 0 ? -f.along : f.along > f.length ? f.along - f.length : 0.0;
            if (std::hypot(along_out, f.sideways) <= t + r + 1) near = true;
        }
        for (std::size_t i = 1; i + 1 < n; ++i)
            if (std::hypot(V.x - points[i].x, V.y - points[i].y) <= tr[i].t + tr[i].r + 1) near = true;
        const double a = cover.alpha(x, y);
        char at[64];
        std::snprintf(at, sizeof at, "(%d, %d) alpha %.3f", x, y, a);
        if (in_core && a < 0.99 && holes++ == 0) first_hole = at;
        if (joint != LJ_miter && !near && a > 0.01 && strays++ == 0) first_stray = at;
    });
    EXPECT_EQ(holes, 0) << "core centres not opaque, the first at " << first_hole;
    EXPECT_EQ(strays, 0) << "centres beyond the fade drawn on, the first at " << first_stray;
}

TEST(PolylineCoverage, WidthsThatChangeAtAJointKeepTheInnerCorner) {
    const std::vector<Vec2> right_angle = {{100, 100}, {300, 100}, {300, 300}};
    const std::vector<Vec2> sharp = {{100, 100}, {300, 100}, {126.795, 200}};
    const std::vector<Vec2> brush = {{100, 300}, {220, 260}, {300, 330}, {420, 250}};
    for (const signed char joint : joints) {
        expect_tapered_covered(sharp, {3, 30, 30}, joint);
        expect_tapered_covered(sharp, {30, 10, 30}, joint);
        expect_tapered_covered(right_angle, {4, 40, 40}, joint);
        expect_tapered_covered(right_angle, {40, 4, 40}, joint);
        expect_tapered_covered(brush, {2, 12, 24, 6}, joint);
    }
}

// A brush or a pen sampled every pixel or two, many pixels wide: both segments of a piece are
// shorter than the width, and their inner edges cross beyond both far ends, up to a width out
// from the line. Nothing is drawn there.
TEST(PolylineCoverage, SegmentsShorterThanTheWidthDrawNothingInsideTheTurnBeyondTheLine) {
    const std::vector<Vec2> hook = {{272.1345, 264.4491}, {272.8407, 262.6136}, {271.5067, 262.8838}};
    for (const signed char joint : {LJ_bevel, LJ_round}) {
        expect_tapered_covered(hook, {14, 14, 14}, joint);
        expect_tapered_covered(hook, {12.9, 14.4, 14.7}, joint);
    }
}

// A pressure brush's jitter steps back a fraction of a pixel at a sharp turn, between two
// long steps, and the width changes there: the back-step's halves are far shorter than the
// line is wide. The long segment's core is whole up to the joint on its inner side, in
// either order along the line: where no far line of the back-step's crosses the long
// segment's inner edge, and (the same back-step with the next step's point kept, the piece
// ending halfway along that step) where the short core's far fade line crosses the long
// segment's inner fade edge and the inner corner, the mirrored miter tip, still lies beyond
// both far ends.
TEST(PolylineCoverage, ABackStepOfAFractionOfAPixelLeavesTheLongSegmentsCoreWhole) {
    struct tapered_line {
        std::vector<Vec2> points;
        std::vector<double> widths;
    };
    const tapered_line back_steps[] = {
        {{{293.196, 320.523}, {304.096, 316.178}, {314.709, 311.947}, {313.912, 311.637}, {323.432, 308.176}},
         {10.51, 13.06, 15.33, 13.97, 15.53}},
        {{{304.0958, 316.1781}, {314.7095, 311.9473}, {313.9117, 311.6366}, {323.4319, 308.1763}, {334.3496, 305.3389}},
         {13.06, 15.33, 13.97, 15.53, 17.85}},
    };
    for (tapered_line l : back_steps)
        for (int order = 0; order < 2; ++order) {
            for (const signed char joint : joints) expect_tapered_covered(l.points, l.widths, joint);
            std::reverse(l.points.begin(), l.points.end());
            std::reverse(l.widths.begin(), l.widths.end());
        }
}

// A hand's tremor at the end of a stroke on whole pixels, 11.6 px wide: after a step of 9.4 px
// the pointer steps one pixel aside at a sharp turn, then one up. The short half-step's far core
// line misses the long segment's inner edge, but the long half's far core line reaches across
// to the short one's inner core edge, which lies out at the turn; that crossing named the long
// segment the short one and cut its core off at its own far line, a hole beside the joint.
TEST(PolylineCoverage, ATremorsStepAsideLeavesTheLongSegmentsCoreWhole) {
    std::vector<Vec2> tremor = {{206, 314}, {203, 320}, {198, 328}, {199, 328}, {199, 327}};
    const std::vector<double> widths(tremor.size(), 11.6);
    for (int order = 0; order < 2; ++order) {
        for (const signed char joint : joints) expect_tapered_covered(tremor, widths, joint);
        std::reverse(tremor.begin(), tremor.end());
    }
}

// A pressure brush setting down: the pen dwells in steps of a fraction of a pixel while the
// width grows, then moves off. At the joint where it leaves, the arriving half-step is a
// seventh of a pixel and the leaving half six pixels, at a turn of 79 degrees; the far core
// line of the leaving half reaches the tiny step's inner core edge, and the inner corner
// mirrored from the tip lies past the tiny step's end. The segment that moves off keeps its
// core whole beside the joint, in either order along the line.
TEST(PolylineCoverage, ADwellingPenLeavesTheSegmentThatMovesOffWhole) {
    const std::vector<Vec2> dwell = {{19.5651, 336.5727}, {20.3501, 336.2575}, {19.4750, 336.6929},
                                     {19.2027, 336.7646}, {19.9345, 348.3123}, {18.9753, 359.7861},
                                     {20.0748, 368.6827}};
    const std::vector<double> widths = {9.81, 11.33, 11.98, 12.83, 13.93, 13.79, 12.04};
    for (int order = 0; order < 2; ++order)
        for (const signed char joint : joints)
            expect_tapered_covered(order ? std::vector<Vec2>(dwell.rbegin(), dwell.rend()) : dwell,
                                   order ? std::vector<double>(widths.rbegin(), widths.rend()) : widths, joint);
}

// A GPS track turning back in two right-angled turns, its fixes about a width apart: at the
// second turn the far core line of one half-segment meets the other's inner core edge only
// past the joint, out beyond the line's outer edge. Nothing is drawn there.
TEST(PolylineCoverage, AUTurnOfTwoRightAnglesDrawsNothingBeyondItsOuterEdge) {
    const std::vector<Vec2> track = {{369.373, 144.726}, {375.321, 139.286}, {381.867, 134.608},
                                     {385.466, 141.848}, {379.185, 145.882}, {371.751, 148.562}};
    for (const signed char joint : joints) {
        polyline_opt opt{};
        opt.joint_style = joint;
        expect_covered(line_case{track, 7.0, opt});
    }
}

// A brush on whole pixels, its steps shorter than its width: where the cores of a piece cross,
// its inner corner lies on the short segment's far core line, which passes through pixel
// centres and meets the next piece there. Nothing may crack open along it.
TEST(PolylineCoverage, CrossedCoresOnWholePixelsLeaveNoCrackAtTheNextPiece) {
    const std::vector<Vec2> steps = {{225, 384}, {245, 364}, {247, 362}, {250, 359}, {252, 357}, {256, 355}, {276, 345}};
    const std::vector<double> widths = {12.35, 12.35, 15.574340589416199, 15.11603668331354, 15.686557638865512,
                                        12.673178113217253, 12.67};
    for (const signed char joint : joints) expect_tapered_covered(steps, widths, joint);
}

// A line of a pixel or less along an axis has a hard core and no fade; one off the axes has a
// fainter core and a fade. Where they meet, in either order, nothing is drawn beyond the fade
// inside the turn or outside it.
TEST(PolylineCoverage, ThinLinesMeetingADiagonalDrawNothingBeyondTheirFade) {
    for (const double width : {0.5, 0.8, 1.0})
        for (const signed char joint : joints)
            for (const int turn : {-150, -120, -90, -60, -30, 30, 60, 90, 120, 150}) {
                const double a = turn * pi / 180;
                const Vec2 P0{100, 300}, P1{200, 300}, P2{P1.x + 80 * std::cos(a), P1.y + 80 * std::sin(a)};
                polyline_opt opt{};
                opt.joint_style = joint;
                line_case axis_first{{P0, P1, P2}, width, opt, false};
                line_case diagonal_first{{P2, P1, P0}, width, opt, false};
                for (line_case* c : {&axis_first, &diagonal_first}) {
                    c->reverses = false;
                    expect_covered(*c);
                }
            }
}

// A chart of whole-pixel samples ends in a one-pixel step: with the fading cap, which fades
// over exactly a pixel, that step's core ends on the joint point and has no direction. The
// long segment before it keeps its ink across its whole length: every pixel column along it
// sums to what the segment drawn alone sums to, within a fifth.
TEST(PolylineCoverage, AOnePixelEndStepWithAFadingCapLeavesTheLongSegmentItsInk) {
    const Vec2 far{100, 100}, joint{160, 130};
    const Vec2 steps[] = {{161, 130}, {160, 131}, {160, 129}, {159, 130}};
    const auto column_sums = [](const std::vector<Vec2>& points, double width, const polyline_opt& opt) {
        const coverage cover = drawn_over(points, width, opt, {90, 90, 170, 140});
        std::vector<double> sums;
        for (int x = 106; x < 154; ++x) {
            double sum = 0;
            for (int y = 90; y <= 140; ++y) sum += cover.alpha(x, y);
            sums.push_back(sum);
        }
        return sums;
    };
    for (const double width : {0.5, 1.0, 2.0, 3.0})
        for (const signed char joint_style : joints)
            for (const Vec2& step : steps) {
                polyline_opt opt{};
                opt.joint_style = joint_style;
                const std::vector<double> alone = column_sums({far, joint}, width, opt);
                for (const bool step_last : {true, false}) {
                    const std::vector<Vec2> points =
                        step_last ? std::vector<Vec2>{far, joint, step} : std::vector<Vec2>{step, joint, far};
                    const std::vector<double> got = column_sums(points, width, opt);
                    SCOPED_TRACE(describe(line_case{points, width, opt}));
                    for (std::size_t i = 0; i < got.size(); ++i)
                        EXPECT_NEAR(got[i], alone[i], 0.2 * alone[i]) << "column " << 106 + i;
                }
            }
}

// A rounded rectangle's corner, flattened into turns of a few degrees, followed by a long
// straight edge along an axis, at a pixel or less: the edge's hard core and the arc's faded
// one meet at a gentle turn. The edge's core is its whole pixel across, along its whole
// length, whichever way the corner turns and the outline runs. Its centre line lies 0.05 px
// off the pixel grid, so that pixel centres lie just within the core on one side: where the
// core narrows to a wedge towards the joint (on a whole coordinate, as outlines are, every
// centre of the pixel column falls outside it and the edge is not drawn at all), a row holds
// less than four fifths of the ink the line's width asks for.
TEST(PolylineCoverage, AStraightThinEdgeAfterAGentlyRoundedCornerIsDrawnWhole) {
    for (const double width : {0.5, 0.8, 1.0})
        for (const double edge_x : {284.05, 283.95})
            for (const auto& arc : {std::pair<double, int>{74, 30}, {40, 20}, {16, 8}})
                for (const double side : {1.0, -1.0})
                    for (const bool edge_last : {true, false}) {
                        // The arc ends at (edge_x, 87.5), heading down the edge.
                        const double radius = arc.first, cx = edge_x - side * radius, cy = 87.5;
                        const int steps = arc.second;
                        std::vector<Vec2> points;
                        for (int i = 0; i <= steps; ++i) {
                            const double a = (pi / 2) * i / steps;
                            points.push_back({cx + side * radius * std::sin(a), cy - radius * std::cos(a)});
                        }
                        points.push_back({edge_x, 234.5});
                        if (!edge_last) std::reverse(points.begin(), points.end());
                        polyline_opt opt{};
                        opt.joint_style = LJ_round;
                        opt.cap = LC_butt;
                        SCOPED_TRACE(describe(line_case{points, width, opt}));
                        const coverage cover = drawn_over(points, width, opt, {edge_x - 80, 0, edge_x + 80, 240});
                        int faint = 0;
                        std::string first;
                        for (int y = 95; y < 225; ++y) {
                            double sum = 0;
                            for (int x = 280; x <= 288; ++x) sum += cover.alpha(x, y);
                            if (sum < 0.8 * std::min(width, 1.0) && faint++ == 0)
                                first = "row " + std::to_string(y) + " sums to " + std::to_string(sum);
                        }
                        EXPECT_EQ(faint, 0) << "rows of the edge too faint, the first: " << first;
                    }
}

// A miter at a sharp turn, its segments less than 29 degrees apart: its rims fade out along
// the tip, and without a cut across it the fade ran on to r / sin(θ/2) past the core's tip,
// a faint whisker many pixels past the point where the stroke's visible edges meet. Nothing
// is drawn more than half a fade and a pixel beyond that point, and the point itself is still
// drawn. The arms lie off the axes, so that the thin widths have their faded cores.
TEST(PolylineCoverage, SharpMitersEndAtTheirPointWithoutAWhisker) {
    for (const double width : {0.5, 1.5, 3.0, 8.0})
        for (const double angle : {12.0, 16.0, 22.0, 28.0})
            for (const double side : {1.0, -1.0}) {
                // The arms leave the joint 17 degrees off the x axis, on either side of the bisector.
                const double bisector = 17 * pi / 180, half = 0.5 * angle * pi / 180;
                const Vec2 P1{200, 200};
                const Vec2 P0{P1.x + 60 * std::cos(bisector + side * half), P1.y + 60 * std::sin(bisector + side * half)};
                const Vec2 P2{P1.x + 60 * std::cos(bisector - side * half), P1.y + 60 * std::sin(bisector - side * half)};
                const std::vector<Vec2> points = {P0, P1, P2};
                polyline_opt opt{};
                opt.joint_style = LJ_miter;
                SCOPED_TRACE(describe(line_case{points, width, opt}));
                const coverage cover = drawn_over(points, width, opt, {120, 120, 280, 280});
                // The tip points away from the arms.
                const Point out(-std::cos(bisector), -std::sin(bisector));
                const width_t_r tr = line_t_r(width, opt);
                const double point = (tr.t + 0.5 * tr.r) / std::sin(half);
                double beyond = 0, at_point = 0;
                cover.for_each_centre([&](int x, int y, const Point& c) {
                    const Point d = c - Point(P1);
                    const double along = d.x * out.x + d.y * out.y;
                    const double aside = std::fabs(d.x * out.y - d.y * out.x);
                    if (along > point + 0.5 * tr.r + 1) beyond = std::max(beyond, cover.alpha(x, y));
                    if (std::fabs(along - (point - 1.5)) < 0.75 && aside < 0.75) at_point = std::max(at_point, cover.alpha(x, y));
                });
                EXPECT_LT(beyond, 0.01) << "drawn past the miter's point, which lies " << point << " px out";
                EXPECT_GT(at_point, 0.3 * std::min(width, 1.0)) << "the miter's point is not drawn";
            }
}

// A random outline with a short zigzag in it, 17 px wide: a long edge turns sharply onto a
// step of 2 px, which turns back again. The inner corner of the first turn is drawn back to
// within the step, and the long edge's inner end, which reaches past the step's far line,
// is still its core: every centre of it is opaque, whatever the joint.
TEST(PolylineCoverage, ASharpTurnOntoAShortStepKeepsTheLongSegmentsInnerEnd) {
    const std::vector<Vec2> outline = {{177.04, 159.88}, {171.30, 164.81}, {173.15, 165.67},
                                       {167.73, 164.31}, {140, 175},       {150, 130}};
    for (const signed char joint : joints) {
        polyline_opt opt{};
        opt.joint_style = joint;
        opt.closed = true;
        expect_covered(line_case{outline, 16.93, opt});
    }
}

// A random outline 12 px wide turning a little less than a right angle from a short edge
// onto a longer one: the short edge's far core line meets the long edge's inner core edge only
// far beyond the joint, outside the line, and nothing of the long edge's core may reach there.
TEST(PolylineCoverage, ANearlyRightTurnAfterAShortEdgeDrawsNoCoreBesideTheLine) {
    const std::vector<Vec2> outline = {{161.93, 171.20}, {149.01, 169.65}, {149.75, 151.85}, {153.42, 145.75},
                                       {161.02, 147.02}, {168.98, 138.60}, {171.40, 139.14}, {179.13, 147.39}};
    for (const signed char joint : {LJ_bevel, LJ_round}) {
        polyline_opt opt{};
        opt.joint_style = joint;
        opt.closed = true;
        expect_covered(line_case{outline, 11.98, opt});
    }
}

}  // namespace

// A chart of a noisy series sampled twice a pixel at half a pixel's width: its spikes turn
// back at a few degrees, the two arms less than a pixel apart, so near the tip their rims
// overlap and the stroke covers most of the pixel between them. Each arm's segment is
// shorter than the reach of the other's inner fade edge, so the gap between the two cores
// is closed by a pair of triangles meeting at its middle; faded out to nothing there, they
// left a valley fainter than either arm drawn alone, and the spikes broke up. At every
// pixel centre between the arms, the line draws at least what the nearer arm's own core and
// fade put there.
TEST(PolylineCoverage, TheArmsOfAThinSpikeKeepTheirRimsBetweenThem) {
    const std::vector<Vec2> walk = {{31.5, 164.26089}, {32, 167.82045}, {32.5, 162.550148}, {33, 168.857707},
                                    {33.5, 163.600459}};
    const Vec2 &before = walk[1], &tip = walk[2], &after = walk[3];
    const auto distance_to = [](const Point& p, const Vec2& a, const Vec2& b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / std::hypot(dx, dy);
    };
    for (const double width : {0.5, 0.75})
        for (const signed char joint : joints) {
            double t = 0, r = 0;
            determine_t_r(width, t, r);
            // One arm's alpha at a distance from its centre line: a thin line's core keeps
            // the table's thinnest thickness and its alpha is scaled by the width.
            const auto arm = [&](double d) { return width * std::clamp(1 - (d - t) / r, 0.0, 1.0); };
            polyline_opt opt{};
            opt.joint_style = joint;
            SCOPED_TRACE(describe(line_case{walk, width, opt}));
            const coverage cover = drawn_over(walk, width, opt, {25, 155, 40, 175});
            int checked = 0;
            cover.for_each_centre([&](int x, int y, const Point& c) {
                // From a pixel below the tip to the pieces' ends halfway along the arms.
                if (c.y < tip.y + 1 || c.y > tip.y + 2.5) return;
                const double d0 = distance_to(c, before, tip), d1 = distance_to(c, tip, after);
                const bool between = (c.x - (tip.x + (before.x - tip.x) * (c.y - tip.y) / (before.y - tip.y))) *
                                         (c.x - (tip.x + (after.x - tip.x) * (c.y - tip.y) / (after.y - tip.y))) <
                                     0;
                if (!between) return;
                ++checked;
                EXPECT_GE(cover.alpha(x, y), 0.95 * std::max(arm(d0), arm(d1))) << "pixel " << x << "," << y;
            });
            EXPECT_GT(checked, 0);
        }
}

// A chart of a noisy series held at its clamp and sampled four times a pixel, three pixels
// wide: a dip of a pixel and a quarter between steps a quarter pixel across, its segments
// far shorter than the width. The cores cross before the joint and the fade edges do not,
// so the inner fade corner lies beyond the crossing; set off by the joint's fade vector,
// which runs along the bisector r / sin(θ/2) long, it lay three pixels beyond the stroke's
// edge and the inner rim spilled a faint wedge out there. A bevel or round line leaves
// every centre farther than its core and fade from all its segments untouched.
TEST(PolylineCoverage, AShortDipsCrossedCoresKeepTheInnerRimWithinItsFade) {
    const std::vector<Vec2> dip = {{215.5, 56.568545}, {215.75, 54.675645}, {216, 55.908365}, {216.25, 54.675645},
                                   {216.5, 54.675645}};
    for (const double width : {2.0, 3.0, 4.0})
        for (const signed char joint : {LJ_bevel, LJ_round}) {
            double t = 0, r = 0;
            determine_t_r(width, t, r);
            polyline_opt opt{};
            opt.joint_style = joint;
            SCOPED_TRACE(describe(line_case{dip, width, opt}));
            const coverage cover = drawn_over(dip, width, opt, {200, 40, 232, 72});
            cover.for_each_centre([&](int x, int y, const Point& c) {
                double nearest = 1e300;
                for (std::size_t i = 0; i + 1 < dip.size(); ++i) {
                    const segment_frame f = frame_of(c, dip[i], dip[i + 1]);
                    const double along = std::clamp(f.along, 0.0, f.length);
                    nearest = std::min(nearest, std::hypot(f.along - along, f.sideways));
                }
                if (nearest > t + r + 0.5) {
                    EXPECT_LE(cover.alpha(x, y), 0.02) << "pixel " << x << "," << y;
                }
            });
        }
}

// A hairline along an axis has a hard core and no fade, so at a bevel its fade corner is its
// core corner. Arriving at a turn onto a slanted segment, the bevel beyond that corner carries
// the core's alpha into the leaving segment's fade: at a gentle turn, the pixel centres just
// past the corner on the core's outer edge keep at least three tenths of the core's alpha
// beside them. Faded out from the corner itself they kept a quarter or less, down to a
// twentieth (a plotted curve's flat top, on a whole coordinate, lost a pixel at its end).
TEST(PolylineCoverage, AHairlineIntoABevelKeepsItsHardCornerAtTheJoint) {
    for (const double width : {0.5, 0.8, 1.0})
        for (const int turn : {-27, -15, 15, 27})
            for (const double past : {0.05, 0.15}) {
                const double a = turn * pi / 180;
                const Vec2 P0{100, 300}, P1{200.5 - past, 300}, P2{P1.x + 80 * std::cos(a), P1.y + 80 * std::sin(a)};
                polyline_opt opt{};
                opt.joint_style = LJ_bevel;
                triangle_batch batch;
                const std::vector<Vec2> points{P0, P1, P2};
                polyline(batch, points.data(), points.size(), Color{0, 0, 0, 1}, width, &opt);
                coverage cover(90, 280, 290, 380);
                cover.add(batch);
                // The core's outer edge lies on the row of pixel centres half a pixel outside the
                // turn; the centre at x 200.5 is `past` beyond the joint.
                const int row = turn > 0 ? 299 : 300;
                SCOPED_TRACE(describe(line_case{points, width, opt}));
                EXPECT_GT(cover.alpha(200, row), 0.3 * cover.alpha(190, row));
            }
}

// A chart of a series sampled every pixel, on whole coordinates, under a pixel wide: vertical
// steps along an axis, hairlines with a hard core and no fade, turn sharply onto steep slanted
// steps, whose core is a tenth of a pixel wide and whose alpha is scaled by the width. Where
// the slanted step's far core line cuts the hairline's inner core edge (the slanted step the
// short one, or the hairline), the hairline's core was cut there as by a core as wide as its
// own; near the joint it reaches past the slanted core, and its pixel centres along its inner
// edge at the joint were left to the slanted step's faint outer rim, under half the ink the
// stroke has there. Every pixel centre within the hairline's core, from halfway along it up
// to the joint, keeps the hairline's own alpha, the line drawn either way round.
TEST(PolylineCoverage, AThinChartsHairlineStepKeepsItsWholeCoreAtASharpTurn) {
    struct step_case {
        const char* what;
        std::vector<Vec2> points;
        std::size_t joint;  // the turn from the slanted step onto the hairline
    };
    // The first line lies a fiftieth of a pixel off the whole coordinates: the centres on the
    // hairline's inner edge would lie on the edges of the slanted step's triangles too, which
    // this rasteriser counts for both sides.
    const step_case cases[] = {
        {"the slanted step the shorter", {{23.98, 135}, {23.98, 127}, {24.98, 129}, {24.98, 124}, {25.98, 120}}, 2},
        {"the hairline the shorter", {{25, 129}, {25, 124}, {26, 120}, {26, 122}, {27, 123}, {27, 127}}, 2},
    };
    for (const step_case& s : cases)
        for (const bool reversed : {false, true})
            for (const double width : {0.5, 0.75})
                for (const signed char joint : joints) {
                    std::vector<Vec2> points = s.points;
                    std::size_t j = s.joint;
                    if (reversed) {
                        std::reverse(points.begin(), points.end());
                        j = points.size() - 1 - j;
                    }
                    // The hairline is the segment along the axis on either side of the joint.
                    const Vec2& P1 = points[j];
                    const Vec2& Q = points[j + 1].x == P1.x ? points[j + 1] : points[j - 1];
                    polyline_opt opt{};
                    opt.joint_style = joint;
                    SCOPED_TRACE(std::string(s.what) + ", " + describe(line_case{points, width, opt}));
                    const coverage cover = drawn_over(points, width, opt, {15, 110, 40, 145});
                    const double y_half = 0.5 * (P1.y + Q.y);
                    int checked = 0;
                    cover.for_each_centre([&](int x, int y, const Point& c) {
                        if (std::fabs(c.x - P1.x) > 0.5) return;
                        if ((c.y - P1.y) * (c.y - y_half) > 0) return;
                        ++checked;
                        EXPECT_GE(cover.alpha(x, y), 0.98 * width) << "pixel " << x << "," << y;
                    });
                    EXPECT_GT(checked, 0);
                }
}

// A pen at rest, 17.25 px wide: after steps of a few pixels leftwards it steps back a tenth of
// a pixel and then leaves downwards in a long step, turning by 120 degrees at the tiny step's
// end, one width for the whole line. The long segment's core is whole beside the joint on its
// inner side, where the inner corner mirrored from the tip lay 14 px down the long segment
// and left the wedge between it and the joint undrawn.
TEST(PolylineCoverage, ATenthOfAPixelBackAtASharpTurnLeavesTheLongSegmentsCoreWhole) {
    const std::vector<Vec2> pen = {{141.55976048662211, 19.872492542774392}, {138.18702935860429, 19.941816040256747},
                                   {135.94200479584782, 20.380407325883976}, {136.01334376064665, 20.306838795306518},
                                   {145.85125196702566, 52.408108062146098}, {153.37331488298707, 86.37372418159417}};
    const std::vector<double> widths(pen.size(), 17.250037798790036);
    for (const signed char joint : joints) expect_tapered_covered(pen, widths, joint);
}
