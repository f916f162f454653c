// The triangle batch as a sink: which triangles it keeps, in what order and winding, which
// vertices it shares, and how it refuses a draw past its limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "holder/triangle_batch.h"
#include "holder/messages.h"
#include "holder/vertex_array_holder.h"
#include "tests/support/mapped_nans.h"

using namespace meshpanel;

namespace {

struct xy {
    float x, y;
};

bool operator==(const xy& a, const xy& b) { return a.x == b.x && a.y == b.y; }

// Vertices with one colour each, handed to the batch as a single draw.
void hand_over(triangle_batch& batch, int mode, const std::vector<xy>& points,
               const std::vector<Color>& colors = {}) {
    std::vector<float> pos, rgba;
    for (size_t i = 0; i < points.size(); ++i) {
        pos.insert(pos.end(), {points[i].x, points[i].y});
        const Color c = colors.empty() ? Color{0.25f, 0.5f, 0.75f, 1.0f} : colors[i];
        rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    }
    batch.draw_arrays(mode, pos.data(), rgba.data(), static_cast<int>(points.size()));
}

xy corner(const triangle_batch& b, size_t t, int k) {
    const std::uint32_t i = b.indices()[3 * t + k];
    return {b.positions()[2 * i], b.positions()[2 * i + 1]};
}

// Triangle t of the batch is (a, b, c) as OpenGL takes it: the same last corner (flat
// shading's colour), the other two in either order, and counter-clockwise on screen (y down).
void expect_triangles(const triangle_batch& batch, const std::vector<std::array<xy, 3>>& want) {
    ASSERT_EQ(batch.index_count(), 3 * want.size());
    for (size_t t = 0; t < want.size(); ++t) {
        const xy p = corner(batch, t, 0), q = corner(batch, t, 1), r = corner(batch, t, 2);
        EXPECT_TRUE(r == want[t][2]) << "triangle " << t;
        EXPECT_TRUE((p == want[t][0] && q == want[t][1]) || (p == want[t][1] && q == want[t][0]))
            << "triangle " << t;
        const double cross = double(q.x - p.x) * (r.y - p.y) - double(q.y - p.y) * (r.x - p.x);
        EXPECT_LT(cross, 0) << "triangle " << t << " is not counter-clockwise on screen";
    }
}

struct mode_case {
    const char* name;
    int mode;
    std::vector<xy> points;
    std::vector<std::array<xy, 3>> triangles;  // as OpenGL rasterises them, flat ones left out
};

const xy A{0, 0}, B{0, 10}, C{10, 0}, D{10, 10}, E{20, 0}, F{20, 10}, G{30, 0};

const mode_case mode_cases[] = {
    {"list, both windings, short tail", draw_triangles, {A, B, C, D, C, B, E, F},
     {{A, B, C}, {D, C, B}}},
    {"strip", draw_triangle_strip, {A, B, C, D, E, F}, {{A, B, C}, {C, B, D}, {C, D, E}, {E, D, F}}},
    {"strip restarted by repeated vertices", draw_triangle_strip, {A, B, C, C, E, E, F, G},
     {{A, B, C}, {E, E, F}, {F, E, G}}},
    {"fan", draw_triangle_fan, {A, C, D, B}, {{A, C, D}, {A, D, B}}},
    {"flat triangles", draw_triangles, {A, C, E, A, A, B, A, D, xy{5, 5}}, {}},
};

TEST(TriangleBatch, KeepsEveryTriangleInOrderCounterClockwiseAndDropsFlatOnes) {
    for (const mode_case& c : mode_cases) {
        SCOPED_TRACE(c.name);
        triangle_batch batch;
        hand_over(batch, c.mode, c.points);
        std::vector<std::array<xy, 3>> want;
        for (const auto& t : c.triangles)
            if (!(t[0] == t[1]) && !(t[1] == t[2])) want.push_back(t);
        expect_triangles(batch, want);
        for (size_t i = 0; i < batch.index_count(); ++i) EXPECT_LT(batch.indices()[i], batch.vertex_count());
    }
}

TEST(TriangleBatch, VerticesOnlyFlatTrianglesUsedAreNotKept) {
    triangle_batch batch;
    hand_over(batch, draw_triangle_strip, {A, A, B, C});  // (A, A, B) flat, then (A, B, C)
    EXPECT_EQ(batch.vertex_count(), 3u);
    hand_over(batch, draw_triangles, {E, F, G});           // three new vertices
    hand_over(batch, draw_triangles, {xy{40, 0}, xy{50, 0}, xy{60, 0}});
    EXPECT_EQ(batch.vertex_count(), 6u);
    EXPECT_EQ(batch.index_count(), 6u);
}

TEST(TriangleBatch, SharesExactlyEqualVerticesAcrossDraws) {
    const Color opaque{0.25f, 0.5f, 0.75f, 1.0f}, clear_{0.25f, 0.5f, 0.75f, 0.0f};
    triangle_batch batch;
    hand_over(batch, draw_triangle_strip, {A, B, C, D});
    EXPECT_EQ(batch.vertex_count(), 4u);
    hand_over(batch, draw_triangles, {C, B, D, D, C, E});  // all but E seen before
    EXPECT_EQ(batch.vertex_count(), 5u);
    // Same position, another alpha: another vertex. So is -0 beside 0: other bits.
    hand_over(batch, draw_triangles, {A, B, C}, {clear_, opaque, opaque});
    EXPECT_EQ(batch.vertex_count(), 6u);
    hand_over(batch, draw_triangles, {xy{-0.0f, 0}, B, C});
    EXPECT_EQ(batch.vertex_count(), 7u);
    EXPECT_EQ(batch.index_count(), 6u * 3);
}

TEST(TriangleBatch, KeepsTheHoldersColoursAndRoundsThemToEightBits) {
    const Color in[3] = {{0.5f, 0.2f, 1.25f, -0.1f}, {0.0f, 1.0f, 0.71f, 0.998f}, {0.00196f, 0.00197f, 0.302f, 1.0f}};
    const std::uint8_t want8[3][4] = {{128, 51, 255, 0}, {0, 255, 181, 254}, {0, 1, 77, 255}};
    triangle_batch batch;
    hand_over(batch, draw_triangles, {A, C, B}, {in[0], in[1], in[2]});
    ASSERT_EQ(batch.vertex_count(), 3u);
    for (int v = 0; v < 3; ++v) {
        const float* c = batch.colors() + 4 * v;
        const xy p{batch.positions()[2 * v], batch.positions()[2 * v + 1]};
        const int k = p == A ? 0 : p == C ? 1 : 2;
        EXPECT_EQ(std::memcmp(c, &in[k], 4 * sizeof(float)), 0) << "vertex " << v;
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(batch.colors_rgba8()[4 * v + ch], want8[k][ch]) << v << ch;
    }
}

TEST(TriangleBatch, SkipsLineAndPointDrawsAndCountsThem) {
    triangle_batch batch;
    const int skipped_modes[] = {draw_points, draw_lines, draw_line_loop, draw_line_strip,
                                 draw_quads, draw_quad_strip, draw_polygon};
    for (int mode : skipped_modes) hand_over(batch, mode, {A, B, C, D});
    EXPECT_EQ(batch.vertex_count(), 0u);
    EXPECT_EQ(batch.index_count(), 0u);
    EXPECT_EQ(batch.skipped_draws(), 7u);
    EXPECT_FALSE(batch.failed());
}

TEST(TriangleBatch, RecordsWhatHoldersDrawWhileInstalled) {
    triangle_batch batch;
    {
        const scoped_vertex_sink into(batch);
        vertex_array_holder strip;
        strip.set_gl_draw_mode(draw_triangle_strip);
        // More than a holder holds: its flush carries the strip over into a second draw.
        for (int i = 0; i < 200; ++i) {
            strip.push(Point(i * 3, 0), Color{1, 0, 0, 1}, false);
            strip.push(Point(i * 3, 9), Color{1, 0, 0, 1}, false);
        }
        strip.draw();
    }
    EXPECT_EQ(batch.vertex_count(), 400u);  // the carried-over pair is shared, not repeated
    EXPECT_EQ(batch.index_count(), 398u * 3);
}

std::string messages;
void keep_message(const char* text) { messages += std::string(text) + "\n"; }

// Keeps the toolkit's messages in `messages` for its lifetime.
struct message_capture {
    message_handler before = set_message_handler(&keep_message);
    message_capture() { messages.clear(); }
    ~message_capture() { set_message_handler(before); }
};

TEST(TriangleBatch, RefusesADrawPastItsLimitAndKeepsWhatItHas) {
    triangle_batch batch(5);
    hand_over(batch, draw_triangle_strip, {A, B, C, D});
    const std::vector<std::uint32_t> indices(batch.indices(), batch.indices() + batch.index_count());

    {
        const message_capture capture;
        hand_over(batch, draw_triangle_strip, {C, D, E, F});  // E fits, F does not: all of it goes
    }

    EXPECT_EQ(messages, "triangle_batch: draw of 4 vertices refused: the batch holds 4 of at most 5 vertices.\n");
    EXPECT_TRUE(batch.failed());
    EXPECT_EQ(batch.refused_draws(), 1u);
    ASSERT_EQ(batch.vertex_count(), 4u);
    EXPECT_EQ(std::vector<std::uint32_t>(batch.indices(), batch.indices() + batch.index_count()), indices);

    // What needs no new vertex, or just one, still fits.
    hand_over(batch, draw_triangles, {D, C, B});
    hand_over(batch, draw_triangles, {C, D, E});
    EXPECT_EQ(batch.vertex_count(), 5u);
    EXPECT_EQ(batch.index_count(), indices.size() + 6);
    EXPECT_EQ(triangle_batch().vertex_limit(), 0xFFFFFFFFu);
}

TEST(TriangleBatch, ClearEmptiesTheBatchAndItsCounters) {
    triangle_batch batch(3);
    {
        const message_capture capture;
        hand_over(batch, draw_triangle_strip, {A, B, C, D});
    }
    hand_over(batch, draw_lines, {A, B});
    ASSERT_TRUE(batch.failed());
    batch.clear();
    EXPECT_EQ(batch.vertex_count(), 0u);
    EXPECT_EQ(batch.index_count(), 0u);
    EXPECT_FALSE(batch.failed());
    EXPECT_EQ(batch.skipped_draws(), 0u);
    hand_over(batch, draw_triangle_fan, {A, C, D});
    expect_triangles(batch, {{A, C, D}});
}

// Moving a batch hands its mesh over and leaves an empty batch behind, one that records again
// (a renderer that moves out the finished frame's batch and goes on with the same object).
TEST(TriangleBatch, AMovedFromBatchIsEmptyAndRecordsAgain) {
    triangle_batch first;
    hand_over(first, draw_triangle_strip, {A, B, C, D});
    triangle_batch second(std::move(first));
    expect_triangles(second, {{A, B, C}, {C, B, D}});

    triangle_batch third;
    hand_over(third, draw_triangles, {E, F, G});
    third = std::move(second);
    expect_triangles(third, {{A, B, C}, {C, B, D}});

    for (triangle_batch* moved : {&first, &second}) {
        ASSERT_EQ(moved->vertex_count(), 0u);
        ASSERT_EQ(moved->index_count(), 0u);
        hand_over(*moved, draw_triangles, {C, D, E});
        hand_over(*moved, draw_triangle_fan, {A, C, D, B});
        expect_triangles(*moved, {{C, D, E}, {A, C, D}, {A, D, B}});
    }
}

// A batch capped for 16-bit indices stays capped when it is moved from: a renderer that moves
// the frame's batch out into one of the default limit goes on recording under its own cap.
TEST(TriangleBatch, AMovedFromBatchKeepsItsVertexLimit) {
    triangle_batch small(3);
    triangle_batch large;
    large = std::move(small);
    EXPECT_EQ(large.vertex_limit(), 3u);
    EXPECT_EQ(small.vertex_limit(), 3u);
    {
        const message_capture capture;
        hand_over(small, draw_triangle_strip, {A, B, C, D});
    }
    EXPECT_EQ(small.refused_draws(), 1u);
    EXPECT_EQ(small.vertex_count(), 0u);

    triangle_batch capped(3);
    const triangle_batch taken(std::move(capped));
    EXPECT_EQ(taken.vertex_limit(), 3u);
    EXPECT_EQ(capped.vertex_limit(), 3u);
}

// A draw long enough that its colours lie past 2^31 floats: NaN triangles, which are flat and
// dropped, up to one real triangle at the end.
TEST(TriangleBatch, ReadsTheVerticesOfAVeryLongDrawWhereTheyAre) {
    if (sizeof(void*) < 8) GTEST_SKIP() << "the draw needs more address space than 32 bits give";
    const int count = 3 * ((1 << 29) / 3 + 2);
    const mapped_nans<float> pos(2 * std::size_t(count)), rgba(4 * std::size_t(count));
    ASSERT_TRUE(pos.data() && rgba.data()) << "could not map " << count << " vertices";
    const xy last[3] = {A, B, C};
    for (int k = 0; k < 3; ++k) {
        const std::size_t i = std::size_t(count) - 3 + std::size_t(k);
        pos.data()[2 * i] = last[k].x;
        pos.data()[2 * i + 1] = last[k].y;
        std::fill_n(rgba.data() + 4 * i, 4, 0.5f);
    }
    triangle_batch batch;
    batch.draw_arrays(draw_triangles, pos.data(), rgba.data(), count);
    expect_triangles(batch, {{A, B, C}});
    EXPECT_EQ(batch.colors()[0], 0.5f);
}

// An indexed list: its vertices kept as given, its triangles oriented, flat ones dropped; a
// list with an index out of range, or past the limit, refused whole.
TEST(TriangleBatch, IndexedListsAreTakenAsGivenOrRefusedWhole) {
    const float pos[] = {A.x, A.y, B.x, B.y, C.x, C.y, D.x, D.y, E.x, E.y};
    float rgba[5 * 4];
    for (int i = 0; i < 5 * 4; ++i) rgba[i] = 0.5f;
    const std::uint32_t list[] = {0, 1, 2, 3, 2, 1, 0, 2, 4 /* flat */, 1, 3};
    triangle_batch batch;
    batch.draw_indexed_triangles(pos, rgba, 5, list, 11);
    EXPECT_EQ(batch.vertex_count(), 5u);
    expect_triangles(batch, {{A, B, C}, {D, C, B}});

    const message_capture capture;
    const std::uint32_t out_of_range[] = {0, 1, 2, 0, 1, 5};
    batch.draw_indexed_triangles(pos, rgba, 5, out_of_range, 6);
    triangle_batch small(7);
    small.draw_indexed_triangles(pos, rgba, 5, list, 9);
    small.draw_indexed_triangles(pos, rgba, 5, list, 9);
    EXPECT_EQ(batch.vertex_count(), 5u);
    EXPECT_EQ(batch.index_count(), 6u);
    EXPECT_EQ(batch.refused_draws(), 1u);
    EXPECT_EQ(small.vertex_count(), 5u);
    EXPECT_EQ(small.refused_draws(), 1u);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 2);
}

}  // namespace
