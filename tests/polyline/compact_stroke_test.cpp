// The compact geometry: its rings, its band, and that every path (batch, sink, the pieces'
// options) hands on the same triangles.
#include "polyline/compact_stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

TEST(CompactStroke, AMiterLineIsARingOfFourVerticesAPoint) {
    // Gentle turns on long segments: every joint a miter, shared by both of its segments.
    const std::vector<Vec2> p = {{10, 10}, {60, 20}, {110, 10}, {160, 25}, {210, 10}};
    triangle_batch batch;
    const polyline_opt o = compact(LJ_miter, LC_butt);
    polyline(batch, p.data(), p.size(), blue, 6.0, &o);
    // Four a point, and the two vertices of each end's outer edge.
    EXPECT_EQ(batch.vertex_count(), 4 * p.size() + 2 * 2);
    // Six triangles a segment, four at each end.
    EXPECT_EQ(batch.index_count(), 3 * (6 * (p.size() - 1) + 4 * 2));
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
        } else {
            EXPECT_EQ(off, 3.5f);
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

}  // namespace
