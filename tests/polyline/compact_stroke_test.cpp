// The compact geometry: its rings, its band, and that every path (batch, sink, the pieces'
// options) hands on the same triangles.
#include "polyline/compact_stroke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "holder/triangle_batch.h"
#include "polyline/batch_polyline.h"
#include "tests/support/recording_sink.h"

using namespace meshpanel;

namespace {

const Color blue{0.1f, 0.3f, 0.8f, 1.0f};

polyline_opt compact(signed char joint = LJ_miter, signed char cap = LC_butt) {
    polyline_opt o{};
    o.geometry = LG_compact;
    o.joint_style = joint;
    o.cap = cap;
    return o;
}

struct triangle {
    recorded_vertex v[3];
};

// Every triangle a batch holds, as its three corners.
std::vector<triangle> triangles_of(const triangle_batch& b) {
    std::vector<triangle> out;
    for (std::size_t t = 0; t + 2 < b.index_count(); t += 3) {
        triangle tri;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t i = b.indices()[t + k];
            const float* c = b.colors() + 4 * i;
            tri.v[k] = {b.positions()[2 * i], b.positions()[2 * i + 1], Color{c[0], c[1], c[2], c[3]}};
        }
        out.push_back(tri);
    }
    return out;
}

double distance_to_segment(double px, double py, Vec2 a, Vec2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y, q = dx * dx + dy * dy;
    double t = q > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / q : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
}

double distance_to_line(double px, double py, const std::vector<Vec2>& p) {
    double d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < p.size(); ++i) d = std::fmin(d, distance_to_segment(px, py, p[i], p[i + 1]));
    return d;
}

// The alpha a batch's triangles add up to at (x, y), each triangle interpolating its
// corners' alpha as OpenGL does: overlaps count twice.
double summed_alpha(const triangle_batch& b, double x, double y) {
    double sum = 0;
    for (std::size_t t = 0; t + 2 < b.index_count(); t += 3) {
        double px[3], py[3], a[3];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t i = b.indices()[t + k];
            px[k] = b.positions()[2 * i];
            py[k] = b.positions()[2 * i + 1];
            a[k] = b.colors()[4 * i + 3];
        }
        const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
        const double w0 = ((px[1] - x) * (py[2] - y) - (px[2] - x) * (py[1] - y)) / area;
        const double w1 = ((px[2] - x) * (py[0] - y) - (px[0] - x) * (py[2] - y)) / area;
        const double w2 = 1 - w0 - w1;
        if (w0 >= 0 && w1 >= 0 && w2 >= 0) sum += w0 * a[0] + w1 * a[1] + w2 * a[2];
    }
    return sum;
}

TEST(CompactStroke, AMiterLineIsARingOfFourVerticesAPoint) {
    // Gentle turns on long segments: every joint a miter, shared by both of its segments.
    const std::vector<Vec2> p = {{10, 10}, {60, 20}, {110, 10}, {160, 25}, {210, 10}};
    const std::size_t joints = p.size() - 2, segments = p.size() - 1;
    const polyline_opt o = compact(LJ_miter, LC_butt);
    // Each line form: one colour and width (a loop of its own), and arrays of them.
    const std::vector<Color> colors(p.size(), blue);
    for (const bool arrays : {false, true}) {
        const auto draw = [&](triangle_batch& b, double width) {
            const std::vector<double> widths(p.size(), width);
            if (arrays)
                polyline(b, p.data(), colors.data(), widths.data(), p.size(), &o);
            else
                polyline(b, p.data(), p.size(), blue, width, &o);
        };
        triangle_batch batch;
        draw(batch, 6.0);
        // Four a point, and the four vertices of each end's outer edge (its corners and where
        // the core's edges meet it).
        EXPECT_EQ(batch.vertex_count(), 4 * p.size() + 4 * 2) << arrays;
        // Six triangles a segment, six at each end.
        EXPECT_EQ(batch.index_count(), 3 * (6 * segments + 6 * 2)) << arrays;

        // Thinner than the ramp there is no core: a joint's two core corners are one vertex
        // (the end rings keep four), and a segment is its two rims, four triangles; an end
        // has three, its core triangle covering nothing.
        triangle_batch thin;
        draw(thin, 0.8);
        EXPECT_EQ(thin.vertex_count(), 3 * joints + 4 * 2 + 2 * 2) << arrays;
        EXPECT_EQ(thin.index_count(), 3 * (4 * segments + 3 * 2)) << arrays;
    }
}

TEST(CompactStroke, TheCoreAndTheRampAreCentredOnTheIdealEdge) {
    // A straight horizontal line of width 6: the core to 2.5, the ramp out to 3.5.
    const std::vector<Vec2> p = {{10, 50}, {100, 50}};
    triangle_batch batch;
    const polyline_opt o = compact(LJ_miter, LC_butt);
    polyline(batch, p.data(), p.size(), blue, 6.0, &o);
    for (std::size_t v = 0; v < batch.vertex_count(); ++v) {
        const float y = batch.positions()[2 * v + 1], x = batch.positions()[2 * v];
        const float alpha = batch.colors()[4 * v + 3];
        const float off = std::fabs(y - 50.0f);
        if (alpha > 0) {
            EXPECT_EQ(off, 2.5f);
            EXPECT_TRUE(x == 10.5f || x == 99.5f) << x;  // butt: half a ramp inside the end
        } else if (x == 9.5f || x == 100.5f) {
            EXPECT_TRUE(off == 2.5f || off == 3.5f) << off;  // the end's outer edge
        } else {
            EXPECT_EQ(off, 3.5f);
        }
    }
}

// Where an end's ramp meets a side's, the exact coverage is the product of the two ramps,
// (1 - u)(1 - v); the corner's triangles give 1 - u - v, never more, so that a translucent
// line's corners are not darker than its sides.
TEST(CompactStroke, AnEndsCornerIsNeverDarkerThanTheExactCorner) {
    const std::vector<Vec2> p = {{10, 50}, {100, 50}};
    for (signed char cap : {LC_butt, LC_square, LC_fade}) {
        triangle_batch batch;
        const polyline_opt o = compact(LJ_miter, cap);
        polyline(batch, p.data(), p.size(), blue, 6.0, &o);
        // The corner's square: the ramp across the end from x0 on, the side's from y 52.5.
        const double x0 = cap == LC_butt ? 99.5 : cap == LC_square ? 102.5 : 99.0;
        for (double u = 0.05; u < 1; u += 0.1)
            for (double v = 0.05; v < 1; v += 0.1) {
                const double exact = (1 - u) * (1 - v);
                const double drawn = summed_alpha(batch, x0 + u, 52.5 + v);
                EXPECT_LE(drawn, exact + 1e-6) << int(cap) << " " << u << " " << v;
                EXPECT_GE(drawn, exact - 0.25 - 1e-6) << int(cap) << " " << u << " " << v;
            }
    }
}

TEST(CompactStroke, ThinLinesAreFainterNotThinner) {
    const std::vector<Vec2> p = {{10, 50}, {100, 50}};
    triangle_batch batch;
    const polyline_opt o = compact();
    polyline(batch, p.data(), p.size(), blue, 0.25, &o);
    float most_alpha = 0, widest = 0;
    for (std::size_t v = 0; v < batch.vertex_count(); ++v) {
        most_alpha = std::fmax(most_alpha, batch.colors()[4 * v + 3]);
        widest = std::fmax(widest, std::fabs(batch.positions()[2 * v + 1] - 50.0f));
    }
    EXPECT_EQ(most_alpha, 0.25f);
    EXPECT_EQ(widest, 1.0f);  // the ramp's full pixel on each side
}

// Random lines of every joint style and cap: no vertex further from the line than the ideal
// edge plus the ramp beyond it (and, for square caps, the cap), bar miter tips; nearly
// straight bevel and round joints are drawn as miters, whose tips stick out a few hundredths.
TEST(CompactStroke, NoVertexOutsideTheBand) {
    unsigned seed = 7;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xFFFF) / 65536.0;
    };
    const signed char joints[] = {LJ_bevel, LJ_round};
    const signed char caps[] = {LC_fade, LC_butt, LC_round, LC_square};
    for (int line = 0; line < 200; ++line) {
        std::vector<Vec2> p;
        for (int i = 0; i < 12; ++i) p.push_back(Vec2{200 * next(), 200 * next()});
        if (line % 5 == 0) p[4] = p[3];                            // a repeated point
        if (line % 7 == 0) p[6] = p[4];                            // an exact reversal at p[5]
        const double width = line % 3 == 0 ? 0.5 + next() : 1 + 30 * next();
        polyline_opt o = compact(joints[line % 2], caps[(line / 2) % 4]);
        o.closed = line % 11 == 0;
        triangle_batch batch;
        polyline(batch, p.data(), p.size(), blue, width, &o);
        std::vector<Vec2> path = p;
        if (o.closed) path.push_back(p[0]);
        const double ramp = 1.0, outer = std::fmax(width / 2 + ramp / 2, ramp);
        const double reach = o.cap == LC_square ? std::hypot(outer, width / 2 + ramp / 2) : std::hypot(outer, ramp / 2);
        ASSERT_GT(batch.index_count(), 0u);
        for (std::size_t v = 0; v < batch.vertex_count(); ++v) {
            const double d = distance_to_line(batch.positions()[2 * v], batch.positions()[2 * v + 1], path);
            ASSERT_LE(d, std::fmax(outer, reach) + 0.03) << "line " << line << " vertex " << v;
        }
    }
}

// A sharp miter keeps its ramp's far end within 1.25 ramps of the ideal tip, however much
// wider than the line the ramp is; a gentle one keeps the ramp parallel to the kite's edges.
TEST(CompactStroke, AMiterTipEndsAtMostARampBeyondTheIdealTip) {
    struct turn {
        double width, turn_degrees;
        bool held;  // the tip held in from the outer offset
    };
    const turn cases[] = {
        {0.5, 150, true}, {1.0, 160, true}, {6.0, 165, true},  // thin or sharp: held in
        {6.0, 60, false}, {0.5, 30, false},                      // gentle: the offset
    };
    constexpr double pi = 3.14159265358979323846;
    for (const turn& t : cases) {
        const double a = t.turn_degrees * pi / 180;
        const std::vector<Vec2> p = {{0, 100}, {100, 100}, {100 + 100 * std::cos(a), 100 + 100 * std::sin(a)}};
        polyline_opt o = compact(LJ_miter, LC_butt);
        o.miter_limit = 1e3;
        triangle_batch b;
        polyline(b, p.data(), p.size(), blue, t.width, &o);
        const double ratio = 1 / std::cos(a / 2), half = t.width / 2, outer = std::fmax(half + 0.5, 1.0);
        double furthest = 0;
        // Out of the turn along its bisector, away from the inside (where d1 - d0 points).
        const double bx = 1 - std::cos(a), by = -std::sin(a), bl = std::hypot(bx, by);
        for (std::size_t v = 0; v < b.vertex_count(); ++v) {
            const double x = b.positions()[2 * v] - 100, y = b.positions()[2 * v + 1] - 100;
            if (std::hypot(x, y) < 50) furthest = std::fmax(furthest, (x * bx + y * by) / bl);  // not the ends'
        }
        const double expected = t.held ? std::fmax(outer, half * ratio + 1.25) : outer * ratio;
        EXPECT_NEAR(furthest, expected, 1e-3) << "width " << t.width << ", turn " << t.turn_degrees;
    }
}

// The same line through the batch's indexed append and through a sink that knows only
// vertex arrays: the same triangles, corner for corner once both are oriented.
TEST(CompactStroke, TheBatchAndASinkGetTheSameTriangles) {
    const std::vector<Vec2> p = {{10, 10}, {60, 20}, {62, 80}, {20, 30}, {20, 30}, {90, 30}, {40, 30}, {100, 100}};
    for (signed char joint : {LJ_miter, LJ_bevel, LJ_round}) {
        const polyline_opt o = compact(joint, LC_round);
        triangle_batch batch;
        polyline(batch, p.data(), p.size(), blue, 9.0, &o);
        triangle_batch from_lists;
        {
            // A sink of the arrays alone, whose lists the batch's ordinary path records.
            struct lists_only : vertex_sink {
                triangle_batch* to;
                void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
                    to->draw_arrays(mode, xy, rgba, count);
                }
            } sink;
            sink.to = &from_lists;
            const scoped_vertex_sink into(sink);
            polyline(p.data(), p.size(), blue, 9.0, &o);
        }
        const std::vector<triangle> a = triangles_of(batch), b = triangles_of(from_lists);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t t = 0; t < a.size(); ++t)
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(a[t].v[k].x, b[t].v[k].x);
                EXPECT_EQ(a[t].v[k].y, b[t].v[k].y);
                EXPECT_EQ(a[t].v[k].color.a, b[t].v[k].color.a);
            }
    }
}

// The batch is told a line of one colour has two, its core's and its rims', and picks each
// vertex's 8-bit colour by its alpha: every vertex must still hold its own float colour
// rounded, whatever the colour (out of range, alpha 0, not a number, a thin line's faded
// alpha), over several pieces and every joint and cap, and on a line coloured per point.
TEST(CompactStroke, ABatchKeepsEachVertexsOwnColourIn8Bits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Color colours[] = {blue, {1.5f, -0.2f, 0.5f, 2.0f}, {0.3f, 0.6f, 0.9f, 0.0f}, {nan, 0.5f, 0.25f, 0.7f},
                             {0.2f, 0.4f, 0.6f, nan}};
    std::vector<Vec2> p;
    for (int i = 0; i < 300; ++i) p.push_back(Vec2{20.0 + 7.0 * i, 200 + 60 * std::sin(i * 0.9)});
    const auto rounded = [](float c) {
        const float k = c > 0 ? (c < 1 ? c : 1.0f) : 0.0f;  // NaN to 0
        return static_cast<int>(k * 255.0f + 0.5f);
    };
    std::vector<Color> per_point;
    for (int i = 0; i < 300; ++i) per_point.push_back(colours[i % 5]);
    const std::vector<double> widths(300, 4.0);
    for (signed char joint : {LJ_miter, LJ_bevel, LJ_round})
        for (double width : {0.5, 9.0})
            for (int c = 0; c <= 5; ++c) {
                const polyline_opt o = compact(joint, c % 2 ? LC_round : LC_fade);
                triangle_batch b;
                if (c < 5)
                    polyline(b, p.data(), p.size(), colours[c], width, &o);
                else
                    polyline(b, p.data(), per_point.data(), widths.data(), p.size(), &o);
                ASSERT_GT(b.vertex_count(), std::size_t{compact_mesh_vertices});
                for (std::size_t v = 0; v < b.vertex_count(); ++v)
                    for (int ch = 0; ch < 4; ++ch)
                        ASSERT_EQ(int(b.colors_rgba8()[4 * v + ch]), rounded(b.colors()[4 * v + ch]))
                            << "joint " << int(joint) << " width " << width << " colour " << c << " vertex " << v;
            }
}

// A batch takes the compact pieces without testing them: every triangle must already turn
// counter-clockwise on screen, with nonzero area, by the batch's own measure. Random walks
// mix long and short segments, gentle and sharp turns; far offsets leave floats few bits
// below the pixel, and a thin or barely-there ramp leaves the rims and core little area.
TEST(CompactStroke, EveryTriangleABatchTakesTurnsCounterClockwise) {
    std::mt19937 rng(7u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (double offset : {0.0, 1e5, 3e6, 1e9})
        for (double width : {0.5, 1.0, 1.01, 2.5, 6.0, 20.0})
            for (signed char joint : {LJ_miter, LJ_bevel, LJ_round})
                for (double ramp : {1.0, 0.01}) {
                    std::vector<Vec2> p{Vec2{offset, offset}};
                    for (int k = 0; k < 200; ++k) {
                        const double step = 0.2 + 15 * unit(rng) * unit(rng), angle = 6.283185307179586 * unit(rng);
                        p.push_back(Vec2{p.back().x + step * std::cos(angle), p.back().y + step * std::sin(angle)});
                    }
                    polyline_opt o = compact(joint, LC_square);
                    o.fade_scaled = ramp != 1.0;
                    o.fade_scale = ramp;
                    o.closed = joint == LJ_bevel;
                    triangle_batch batch;
                    polyline(batch, p.data(), p.size(), blue, width, &o);
                    int wrong = 0;
                    for (std::size_t t = 0; t + 2 < batch.index_count(); t += 3) {
                        const float* a = batch.positions() + 2 * batch.indices()[t];
                        const float* b = batch.positions() + 2 * batch.indices()[t + 1];
                        const float* c = batch.positions() + 2 * batch.indices()[t + 2];
                        const double cross = (double(b[0]) - a[0]) * (double(c[1]) - a[1]) -
                                             (double(b[1]) - a[1]) * (double(c[0]) - a[0]);
                        wrong += !(cross < 0);
                    }
                    EXPECT_EQ(wrong, 0) << "offset " << offset << " width " << width << " joint " << int(joint)
                                        << " ramp " << ramp;
                }
}

// A class of its own derived from the batch may do what it likes with an indexed list: it is
// handed each piece through its draw_indexed_triangles, not past it.
TEST(CompactStroke, ABatchOfADerivedClassIsHandedEveryPiece) {
    struct counting_batch : triangle_batch {
        int lists = 0;
        void draw_indexed_triangles(const float* xy, const float* rgba, int count, const std::uint32_t* indices,
                                    int index_count) override {
            ++lists;
            triangle_batch::draw_indexed_triangles(xy, rgba, count, indices, index_count);
        }
    };
    const std::vector<Vec2> p = {{10, 10}, {60, 20}, {62, 80}, {20, 30}};
    const polyline_opt o = compact();
    counting_batch derived;
    polyline(derived, p.data(), p.size(), blue, 6.0, &o);
    triangle_batch plain;
    polyline(plain, p.data(), p.size(), blue, 6.0, &o);
    EXPECT_EQ(derived.lists, 1);
    EXPECT_EQ(derived.index_count(), plain.index_count());
    EXPECT_EQ(derived.vertex_count(), plain.vertex_count());
}

// A batch with room for a whole piece has it written in place; one without, or a class
// derived from it, is handed each piece to copy. Either way, and switching from one to the
// other part way (room that runs out, a vertex limit reached), it records the same bits.
TEST(CompactStroke, ABatchRecordsTheSameBitsWrittenInPlaceOrCopied) {
    std::vector<Vec2> p;
    std::vector<Color> colors;
    std::vector<double> widths;
    for (int i = 0; i < 700; ++i) {
        p.push_back(Vec2{300 + 200 * std::cos(i * 0.05), 300 + 150 * std::sin(i * 0.13)});
        colors.push_back(Color{0.2f, float(i % 5) / 5, 0.7f, 0.6f + float(i % 3) / 8});
        widths.push_back(0.5 + (i % 7));
    }
    struct copying_batch : triangle_batch {
        using triangle_batch::triangle_batch;
        void draw_indexed_triangles(const float* xy, const float* rgba, int count, const std::uint32_t* indices,
                                    int index_count) override {
            triangle_batch::draw_indexed_triangles(xy, rgba, count, indices, index_count);
        }
    };
    const auto draw = [&](triangle_batch& b, bool per_point, signed char joint) {
        const polyline_opt o = compact(joint, LC_round);
        if (per_point)
            polyline(b, p.data(), colors.data(), widths.data(), p.size(), &o);
        else
            polyline(b, p.data(), p.size(), blue, 5.0, &o);
    };
    const auto same = [](const triangle_batch& a, const triangle_batch& b) {
        ASSERT_EQ(a.vertex_count(), b.vertex_count());
        ASSERT_EQ(a.index_count(), b.index_count());
        EXPECT_EQ(a.refused_draws(), b.refused_draws());
        const std::size_t n = a.vertex_count();
        EXPECT_TRUE(std::equal(a.positions(), a.positions() + 2 * n, b.positions()));
        EXPECT_TRUE(std::equal(a.colors(), a.colors() + 4 * n, b.colors()));
        EXPECT_TRUE(std::equal(a.colors_rgba8(), a.colors_rgba8() + 4 * n, b.colors_rgba8()));
        EXPECT_TRUE(std::equal(a.indices(), a.indices() + a.index_count(), b.indices()));
    };
    for (bool per_point : {false, true})
        for (signed char joint : {LJ_miter, LJ_round}) {
            SCOPED_TRACE(testing::Message() << "per point " << per_point << ", joint " << int(joint));
            copying_batch reference;
            draw(reference, per_point, joint);
            const std::size_t vertices = reference.vertex_count(), indices = reference.index_count();
            ASSERT_GT(vertices, 3u * compact_mesh_vertices);

            triangle_batch reused;  // the second time round, room for all of it
            draw(reused, per_point, joint);
            reused.clear();
            draw(reused, per_point, joint);
            same(reused, reference);

            triangle_batch short_of_room;  // room for some pieces, the rest copied
            short_of_room.reserve(vertices / 2, indices / 2);
            draw(short_of_room, per_point, joint);
            same(short_of_room, reference);

            // A limit part way: the pieces past it refused, in place or not.
            copying_batch limited_reference(vertices / 2);
            draw(limited_reference, per_point, joint);
            triangle_batch limited(vertices / 2);
            limited.reserve(vertices, indices);
            draw(limited, per_point, joint);
            EXPECT_GT(limited.refused_draws(), 0u);
            same(limited, limited_reference);
        }
}

// What a line records in a batch, vertex and index for vertex and index.
struct recorded {
    std::vector<float> xy, rgba;
    std::vector<std::uint32_t> indices;
    bool operator==(const recorded& o) const { return xy == o.xy && rgba == o.rgba && indices == o.indices; }
};
recorded record(const std::vector<Vec2>& p, const polyline_opt& o, double width = 8.0) {
    triangle_batch b;
    polyline(b, p.data(), p.size(), blue, width, &o);
    return {std::vector<float>(b.positions(), b.positions() + 2 * b.vertex_count()),
            std::vector<float>(b.colors(), b.colors() + 4 * b.vertex_count()),
            std::vector<std::uint32_t>(b.indices(), b.indices() + b.index_count())};
}

// Input that only looks different draws the same bits: repeats (exact, or nearly: 3e-14 px
// off), a closed line's last point equal to its first.
TEST(CompactStroke, RepeatedPointsAreDropped) {
    const std::vector<Vec2> p = {{10, 10}, {60, 20}, {62, 80}, {20, 30}};
    const std::vector<Vec2> repeats = {{10, 10}, {10, 10}, {60, 20}, {60, 20 + 3e-14}, {60, 20}, {62, 80}, {20, 30}, {20, 30}};
    for (signed char joint : {LJ_miter, LJ_bevel, LJ_round})
        for (signed char cap : {LC_fade, LC_round}) {
            polyline_opt o = compact(joint, cap);
            EXPECT_TRUE(record(p, o) == record(repeats, o)) << int(joint) << " " << int(cap);
            o.closed = true;
            std::vector<Vec2> closed_by_hand = p;
            closed_by_hand.push_back(p[0]);
            closed_by_hand.push_back(Vec2{p[0].x + 3e-14, p[0].y});
            EXPECT_TRUE(record(p, o) == record(closed_by_hand, o)) << int(joint) << " closed";
        }
}

// A point that is not finite ends one open line and starts another, each with its caps.
TEST(CompactStroke, NonFinitePointsBreakTheLine) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<Vec2> first = {{10, 10}, {60, 20}, {62, 80}}, second = {{20, 30}, {90, 40}, {100, 100}};
    for (Vec2 gap : {Vec2{nan, 5}, Vec2{5, inf}, Vec2{1e31, 0}}) {
        std::vector<Vec2> broken = first;
        broken.push_back(gap);
        broken.insert(broken.end(), second.begin(), second.end());
        const polyline_opt o = compact(LJ_round, LC_square);
        triangle_batch whole, parts;
        polyline(whole, broken.data(), broken.size(), blue, 5.0, &o);
        polyline(parts, first.data(), first.size(), blue, 5.0, &o);
        polyline(parts, second.data(), second.size(), blue, 5.0, &o);
        ASSERT_EQ(whole.vertex_count(), parts.vertex_count());
        ASSERT_EQ(whole.index_count(), parts.index_count());
        for (std::size_t v = 0; v < 2 * whole.vertex_count(); ++v) EXPECT_EQ(whole.positions()[v], parts.positions()[v]);
    }
}

TEST(CompactStroke, AClosedMiterSquareIsFourRings) {
    const std::vector<Vec2> p = {{10, 10}, {110, 10}, {110, 90}, {10, 90}};
    polyline_opt o = compact(LJ_miter, LC_round);
    o.closed = true;
    triangle_batch b;
    polyline(b, p.data(), p.size(), blue, 10.0, &o);
    EXPECT_EQ(b.vertex_count(), 16u);
    EXPECT_EQ(b.index_count(), 3u * 6 * 4);
    // Each corner's outer vertex is the miter's, 5.5 * sqrt(2) from the corner.
    int outer_corners = 0;
    for (std::size_t v = 0; v < b.vertex_count(); ++v) {
        const float x = b.positions()[2 * v], y = b.positions()[2 * v + 1];
        outer_corners += (x == 4.5f || x == 115.5f) && (y == 4.5f || y == 95.5f);
    }
    EXPECT_EQ(outer_corners, 4);
}

// An exact reversal ends both arms on the same four vertices, flat for miter and bevel
// joints, and a half disc for round ones; nothing beyond the ramp past the joint point, and
// the ramp centred on the ideal end (the joint point, or the half disc's edge): the core
// stops half a ramp short of it.
TEST(CompactStroke, AnExactReversalSharesItsRingAndEndsBothArms) {
    const std::vector<Vec2> p = {{10, 50}, {100, 50}, {10, 50}};
    for (signed char joint : {LJ_miter, LJ_bevel, LJ_round}) {
        polyline_opt o = compact(joint, LC_butt);
        o.miter_limit = std::numeric_limits<double>::infinity();
        triangle_batch b;
        polyline(b, p.data(), p.size(), blue, 6.0, &o);
        if (joint != LJ_round) {
            EXPECT_EQ(b.vertex_count(), 3u * 4 + 3 * 4);
        }
        float furthest = 0, furthest_core = 0;
        for (std::size_t v = 0; v < b.vertex_count(); ++v) {
            ASSERT_TRUE(std::isfinite(b.positions()[2 * v]) && std::isfinite(b.positions()[2 * v + 1]));
            furthest = std::fmax(furthest, b.positions()[2 * v]);
            if (b.colors()[4 * v + 3] > 0) furthest_core = std::fmax(furthest_core, b.positions()[2 * v]);
        }
        EXPECT_EQ(furthest, joint == LJ_round ? 103.5f : 100.5f) << int(joint);
        EXPECT_EQ(furthest_core, joint == LJ_round ? 102.5f : 99.5f) << int(joint);
    }
}

// Where a short segment cannot share the joint's inner corner, both segments keep their
// whole core, inside the turn too: no hole where the shorter one's corner used to stand in
// for the longer one's. And nothing folds out past the band.
TEST(CompactStroke, ASegmentBesideAShortOneKeepsItsWholeCore) {
    struct turn {
        Vec2 a, joint, b;
        double width;
    };
    const turn cases[] = {
        {{0, 0}, {100, 0}, {97, 4}, 20},     // a short last segment turning back
        {{100, 4}, {0, 0}, {3, 0}, 12},      // and a short first one
        {{0, 0}, {10, 0}, {12, 9}, 30},      // both short, at a right angle
        {{0, 0}, {50, 0}, {48, 0.5}, 8},     // nearly a reversal
        {{0, 0}, {60, 0}, {10, 20}, 24},     // a star's point: both long, the turn sharp
    };
    for (const turn& t : cases)
        for (signed char joint : {LJ_miter, LJ_bevel, LJ_round}) {
            const std::vector<Vec2> p = {t.a, t.joint, t.b};
            const polyline_opt o = compact(joint, LC_butt);
            triangle_batch b;
            polyline(b, p.data(), p.size(), Color{0, 0, 0, 1}, t.width, &o);
            for (int seg = 0; seg < 2; ++seg) {
                const Vec2 from = p[seg], to = p[seg + 1];
                const double len = std::hypot(to.x - from.x, to.y - from.y);
                const double dx = (to.x - from.x) / len, dy = (to.y - from.y) / len;
                // Sample the core, a ramp short of the ends and the edges.
                for (double along = 1.0; along <= len - 1.0; along += 0.37)
                    for (double across = -(t.width / 2 - 1); across <= t.width / 2 - 1; across += 0.41) {
                        const double x = from.x + dx * along - dy * across, y = from.y + dy * along + dx * across;
                        EXPECT_GE(summed_alpha(b, x + 1e-7, y + 1e-7), 1.0 - 1e-6)
                            << int(joint) << " segment " << seg << " at " << x << ", " << y;
                    }
            }
            for (std::size_t v = 0; v < b.vertex_count(); ++v) {
                const double x = b.positions()[2 * v], y = b.positions()[2 * v + 1];
                // The butt ends' ramps go half a pixel beyond the end points.
                const double reach = joint == LJ_miter ? o.miter_limit * (t.width / 2 + 0.5) : std::hypot(t.width / 2 + 0.5, 0.5) + 1e-3;
                EXPECT_LE(distance_to_line(x, y, p), reach) << int(joint) << " vertex " << v;
            }
        }
}

// Each point's ring takes its own colour and width.
TEST(CompactStroke, ColourAndWidthPerPoint) {
    const Vec2 p[] = {{10, 50}, {60, 50}, {110, 50}};
    const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 1}};
    const double widths[] = {4, 10, 0.5};
    polyline_opt o = compact(LJ_bevel, LC_butt);
    triangle_batch b;
    polyline(b, p, colors, widths, 3, &o);
    int seen[3] = {0, 0, 0};
    for (std::size_t v = 0; v < b.vertex_count(); ++v) {
        const float x = b.positions()[2 * v], off = std::fabs(b.positions()[2 * v + 1] - 50.0f);
        const float* c = b.colors() + 4 * v;
        if (c[3] == 0) continue;
        if (x == 60.0f) {
            EXPECT_EQ(off, 4.5f);
            EXPECT_EQ(c[1], 1.0f);
            EXPECT_EQ(c[3], 0.5f);
            ++seen[1];
        } else if (x < 60.0f) {
            EXPECT_EQ(off, 1.5f);
            EXPECT_EQ(c[0], 1.0f);
            ++seen[0];
        } else {
            EXPECT_EQ(off, 0.0f);     // thinner than the ramp: no core ...
            EXPECT_EQ(c[3], 0.5f);    // ... and half as opaque
            ++seen[2];
        }
    }
    EXPECT_EQ(seen[0], 2);
    EXPECT_EQ(seen[1], 2);
    EXPECT_EQ(seen[2], 2);
}

// A near reversal (0.02 degrees from one) after a segment of 4e-5 px, 2.7e5 px from the
// origin: the miter tip goes out about 4,900 half widths, as the points' own directions put it.
// Directions taken from the segments' midpoints, rounded to a double there, turn the short
// one by some 2e-6 radians and would move the tip by tens of pixels.
TEST(CompactStroke, ANearReversalAfterAShortFarSegmentTakesItsAngleFromThePoints) {
    const std::vector<Vec2> p = {{-274509.84403235366, -274509.80445114418},
                                 {-274544.98465735366, -274544.94507614418},
                                 {-274544.98468536767, -274544.94510415819},
                                 {0, -223.578125}};
    polyline_opt o = compact(LJ_miter, LC_butt);
    o.miter_limit = 12800;
    o.fade_scaled = true;
    o.fade_scale = 0;  // no ramp: the outer edge is the ideal one
    const double width = 6.2745098039215685;
    triangle_batch b;
    polyline(b, p.data(), p.size(), blue, width, &o);
    const Vec2 joint = p[2];
    const double ux = joint.x - p[1].x, uy = joint.y - p[1].y, wx = p[3].x - joint.x, wy = p[3].y - joint.y;
    const double cos_theta = -(ux * wx + uy * wy) / (std::hypot(ux, uy) * std::hypot(wx, wy));
    const double tip = width / 2 / std::sin(std::acos(cos_theta) / 2);
    ASSERT_GT(tip, 10000.0);
    // The farthest vertex beyond the joint point along the incoming segment: the tip.
    double farthest = 0;
    for (std::size_t v = 0; v < b.vertex_count(); ++v) {
        const double dx = b.positions()[2 * v] - joint.x, dy = b.positions()[2 * v + 1] - joint.y;
        if (dx * ux + dy * uy > 0) farthest = std::max(farthest, std::hypot(dx, dy));
    }
    EXPECT_NEAR(farthest, tip, 1.0);
}

// A line far thinner than a pixel with no ramp (fade scaled to 0) turning back on itself but
// for a few hundred-thousandths of a radian: its turn's outer edge is 0.008 px beyond the
// bevel's chord across, yet the miter corner would be some 780 px beyond the point. Where the
// style asks for a bevel or a round joint, or a miter past its limit, nothing goes beyond the
// joint point, whether the line is drawn through the uniform path or with widths per point
// and whatever the sink.
TEST(CompactStroke, ANearReversalOfAHairlineIsNoFlatMiter) {
    const Vec2 p[] = {{0, 0}, {1000, 0}, {0, 0.02}};
    const double widths[] = {0.015625, 0.015625, 0.015625};
    const Color colors[] = {blue, blue, blue};
    struct style {
        signed char joint;
        double miter_limit;
    };
    for (const style st : {style{LJ_bevel, 4.0}, style{LJ_round, 4.0}, style{LJ_miter, 4.0}, style{LJ_miter, 0.25}})
        for (bool per_point : {false, true})
            for (bool closed : {false, true}) {
                polyline_opt o = compact(st.joint, LC_butt);
                o.miter_limit = st.miter_limit;
                o.fade_scaled = true;
                o.fade_scale = 0.0;
                o.closed = closed;
                triangle_batch b;
                if (per_point)
                    polyline(b, p, colors, widths, 3, &o);
                else
                    polyline(b, p, 3, blue, widths[0], &o);
                ASSERT_GT(b.index_count(), 0u);
                for (std::size_t v = 0; v < b.vertex_count(); ++v)
                    ASSERT_LE(b.positions()[2 * v], 1000.01f)
                        << "joint " << int(st.joint) << " limit " << st.miter_limit << " per point " << per_point
                        << " closed " << closed << " vertex " << v;
            }
}

// A closed line's last point that repeats the one before it (within the repeat distance, not
// bit for bit) is dropped, and the closing segment runs from the point kept: the line draws
// exactly as without it. Else the closing direction is the dropped point's, and where the
// first joint turns back on itself that can keep a miter hundreds of thousands of pixels long
// (compact_fuzz: a closed hairpin with 1.3e-5 px segments, its limit 3e8).
TEST(CompactStroke, AClosedLinesDroppedLastPointLeavesItsClosingSegment) {
    struct line {
        std::vector<Vec2> points;  // the last one repeats the one before it
        double width, miter_limit, fade_scale;
    };
    const double a = -1.3108e-5, b = 1.4e-7;
    const line lines[] = {{{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {4e-7, 100 - 3e-7}}, 6.0, 4.0, 1.0},
                          {{{0, 0}, {a, b}, {0, 3075.6}, {a, b}, {-1.2853e-5, b}}, 100.4, 3e8, 7.78125}};
    for (const line& l : lines)
        for (signed char joint : {LJ_miter, LJ_bevel, LJ_round}) {
            polyline_opt o = compact(joint, LC_butt);
            o.closed = true;
            o.miter_limit = l.miter_limit;
            o.fade_scaled = true;
            o.fade_scale = l.fade_scale;
            triangle_batch with, without;
            polyline(with, l.points.data(), l.points.size(), blue, l.width, &o);
            polyline(without, l.points.data(), l.points.size() - 1, blue, l.width, &o);
            ASSERT_GT(without.index_count(), 0u);
            ASSERT_EQ(with.vertex_count(), without.vertex_count()) << int(joint);
            ASSERT_EQ(with.index_count(), without.index_count()) << int(joint);
            EXPECT_TRUE(std::equal(with.positions(), with.positions() + 2 * with.vertex_count(), without.positions()))
                << "width " << l.width << " joint " << int(joint);
            EXPECT_TRUE(std::equal(with.indices(), with.indices() + with.index_count(), without.indices()));
        }
}

// Widths given as floats draw what the same values as doubles draw.
TEST(CompactStroke, FloatWidthsDrawAsTheirDoubles) {
    const Vec2 p[] = {{10, 50}, {60, 50}, {110, 80}, {150, 20}};
    const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    const double widths[] = {4, 10.25, 0.5, 7};
    const float float_widths[] = {4, 10.25f, 0.5f, 7};
    const polyline_opt o = compact(LJ_round, LC_round);
    triangle_batch a, b;
    polyline(a, p, colors, widths, 4, &o);
    polyline(b, p, colors, float_widths, 4, &o);
    ASSERT_GT(a.vertex_count(), 0u);
    ASSERT_EQ(a.vertex_count(), b.vertex_count());
    ASSERT_EQ(a.index_count(), b.index_count());
    EXPECT_TRUE(std::equal(a.positions(), a.positions() + 2 * a.vertex_count(), b.positions()));
    EXPECT_TRUE(std::equal(a.colors(), a.colors() + 4 * a.vertex_count(), b.colors()));
    EXPECT_TRUE(std::equal(a.indices(), a.indices() + a.index_count(), b.indices()));
}

// Fade scaling widens the side ramp and the caps' ramp, each unless exempted.
TEST(CompactStroke, FadeScalingAndItsExemptions) {
    const std::vector<Vec2> p = {{10, 50}, {100, 50}};
    struct fade_case {
        bool cap_unscaled, side_unscaled;
        float side_outer, end_outer;  // y offset of the rim, x of the end's outer edge
    };
    const fade_case cases[] = {{false, false, 5.5f, 101.5f}, {true, false, 5.5f, 100.5f},
                               {false, true, 4.5f, 101.5f}, {true, true, 4.5f, 100.5f}};
    for (const fade_case& f : cases) {
        polyline_opt o = compact(LJ_miter, LC_butt);
        o.fade_scaled = true;
        o.fade_scale = 3.0;
        o.cap_fade_unscaled = f.cap_unscaled;
        o.side_fade_unscaled = f.side_unscaled;
        triangle_batch b;
        polyline(b, p.data(), p.size(), blue, 8.0, &o);
        float side = 0, end = 0;
        for (std::size_t v = 0; v < b.vertex_count(); ++v) {
            side = std::fmax(side, std::fabs(b.positions()[2 * v + 1] - 50.0f));
            end = std::fmax(end, b.positions()[2 * v]);
        }
        EXPECT_EQ(side, f.side_outer);
        EXPECT_EQ(end, f.end_outer);
    }
}


// Across a straight line, the pixel centres of a column add up to exactly its width in alpha
// (the ramp's one pixel, sampled a pixel apart, sums to its middle): thick lines, lines
// thinner than a pixel, any offset from the pixel grid. A piece drawn twice would show.
TEST(CompactStroke, AColumnAcrossAStraightLineHoldsItsWidthOfInk) {
    for (double width : {0.3, 0.8, 1.0, 2.5, 3.7, 9.0})
        for (double y : {50.0, 50.25, 50.5, 50.9}) {
            const std::vector<Vec2> p = {{10, y}, {60, y}, {100, y}};
            triangle_batch b;
            const polyline_opt o = compact(LJ_round, LC_butt);
            polyline(b, p.data(), p.size(), Color{0, 0, 0, 1}, width, &o);
            for (double x : {20.5, 60.5}) {
                double column = 0;
                for (int row = 30; row < 70; ++row) column += summed_alpha(b, x + 1e-7, row + 0.5 + 1e-7);  // off the shared edges
                EXPECT_NEAR(column, width, 1e-4) << "width " << width << " at y " << y << ", x " << x;
            }
        }
}

// Input that once gave vertices at infinity: a near repeat dropped just before a reversal
// back to it leaves a turn whose cosine rounds to -1 though it is not exact; and the rest of
// what can go wrong with numbers, every joint style and cap. Every vertex is finite.
TEST(CompactStroke, EveryVertexIsFiniteWhateverTheNumbers) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<Vec2>> lines = {
        {{5, 1}, {4.9999992777298914, 1.0000003736322658}, {37, 3}, {4.9999992777298914, 1.0000003736322658}},
        {{17, 37}, {16.999999767079739, 37.000000232150015}, {33, 36}, {16.999999767079739, 37.000000232150015}},
        {{0, 0}, {1e-300, 0}, {50, 0}, {50, 1e-300}},
        {{1e30, -1e30}, {-1e30, 1e30}, {1e30, 1e30}},
        {{0, 0}, {inf, 0}, {10, 10}, {nan, 3}, {20, 20}, {30, 20}},
    };
    const double widths[] = {0, 1e-300, 0.5, 30, 1e30, inf, nan, -3};
    for (const std::vector<Vec2>& p : lines)
        for (double width : widths)
            for (signed char joint : {LJ_miter, LJ_bevel, LJ_round})
                for (signed char cap : {LC_fade, LC_butt, LC_round, LC_square}) {
                    polyline_opt o = compact(joint, cap);
                    o.miter_limit = inf;
                    o.closed = cap == LC_square;
                    o.fade_scaled = cap == LC_round;
                    o.fade_scale = 1e30;
                    triangle_batch b;
                    polyline(b, p.data(), p.size(), blue, width, &o);
                    for (std::size_t v = 0; v < 2 * b.vertex_count(); ++v)
                        ASSERT_TRUE(std::isfinite(b.positions()[v])) << "width " << width << " joint " << int(joint);
                }
}

}  // namespace
