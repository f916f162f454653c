/*
 * Drives vertex_array_holder through its public calls and checks both the vertices it stores and
 * the batches it hands to a vertex sink. Many tests feed it a numbered stream in which x and red
 * give back the push number, so a slot or a recorded vertex can be traced to the push it came
 * from. A recorder or throwing sink is set up before the push or flush whose draws it is to
 * receive. The continuity tests cut the recorded batches into primitives and compare them with
 * those of one unbroken draw, which exposes a vertex lost or doubled at a flush.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <climits>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "holder/vertex_array_holder.h"
#include "tests/support/recording_sink.h"
#include "tests/support/stdout_capture.h"

using namespace meshpanel;

namespace {

// Compared with the whole captured output, so the trailing newline counts and a message printed
// twice would fail too.
const char refusal[] = "vertex_array_holder: buffer not large enough to push another vah.\n";

// Vertex number n of a test stream: every position and colour tells which push it was.
Point stream_point(int n) { return Point(n, 1000 - n); }
// Dividing by 1024, a power of two, keeps red and blue exact in float for the stream numbers used
// here, so they can be compared with ==. For n = 256 the colour is (0.25, 0.5, 0.75, 1).
Color stream_color(int n) { return Color{n / 1024.0f, 0.5f, 1 - n / 1024.0f, 1.0f}; }

// Valid only for vertices pushed with transparent = false, because it expects the stream colour's
// alpha of 1. Green is 0.5 for every n and would tell nothing, so it isn't compared.
void expect_vertex(const vertex_array_holder& h, int slot, int n) {
    EXPECT_EQ(h.get(slot).x, stream_point(n).x) << "slot " << slot;
    EXPECT_EQ(h.get(slot).y, stream_point(n).y) << "slot " << slot;
    const Color c = h.get_color(slot), e = stream_color(n);
    EXPECT_EQ(c.r, e.r) << "slot " << slot;
    EXPECT_EQ(c.b, e.b) << "slot " << slot;
    EXPECT_EQ(c.a, e.a) << "slot " << slot;
}

// Recorded positions are floats, so the expected doubles are narrowed before the comparison. It
// returns a bool and not an expectation; callers wrap it in EXPECT_TRUE and add the vertex number.
bool same_vertex(const recorded_vertex& v, int n) {
    return v.x == static_cast<float>(stream_point(n).x) && v.y == static_cast<float>(stream_point(n).y) &&
           v.color.r == stream_color(n).r;
}

// Returns what the last push returned. With a count of 0 it gives -2, which can't be mistaken for
// a slot or for the -1 of a vertex dropped at a flush.
int push_stream(vertex_array_holder& h, int from, int count) {
    int slot = -2;
    for (int n = from; n < from + count; ++n) slot = h.push(stream_point(n), stream_color(n), false);
    return slot;
}

TEST(VertexArrayHolderTest, NewHolderIsEmptyTrianglesAndDrawsNothing) {
    recorder rec;
    vertex_array_holder h;
    EXPECT_EQ(h.get_count(), 0);
    EXPECT_EQ(h.draw_mode, GL_TRIANGLES);
    EXPECT_FALSE(h.repeat_next_push);
    h.draw();
    EXPECT_TRUE(rec.sink.draws.empty());
}

TEST(VertexArrayHolderTest, PushStoresFloatsAndTransparency) {
    vertex_array_holder h;
    const Color c{0.25f, 0.5f, 0.75f, 0.8f};
    EXPECT_EQ(h.push(Point(0.1, 0.2), c, false), 0);
    EXPECT_EQ(h.push(Point(3, 4), c, true), 1);
    EXPECT_EQ(h.get_count(), 2);

    // Positions go in as doubles and are kept as floats: 0.1 comes back as 0.1f widened to double,
    // about 0.1000000015, which is why it must differ from the plain 0.1 below.
    EXPECT_EQ(h.get(0).x, static_cast<double>(0.1f));
    EXPECT_EQ(h.get(0).y, static_cast<double>(0.2f));
    EXPECT_NE(h.get(0).x, 0.1);
    EXPECT_EQ(h.get_color(0).a, 0.8f);
    // The transparent flag replaces only the alpha, here 0.8 by 0; red, green and blue stay as
    // pushed.
    const Color t = h.get_color(1);
    EXPECT_EQ(t.r, 0.25f);
    EXPECT_EQ(t.g, 0.5f);
    EXPECT_EQ(t.b, 0.75f);
    EXPECT_EQ(t.a, 0.0f);

    // replace keeps the colour as given, alpha included, and rounds the position.
    h.replace(1, Point(0.3, 7), Color{1, 0, 0, 0.6f});
    EXPECT_EQ(h.get(1).x, static_cast<double>(0.3f));
    EXPECT_EQ(h.get_color(1).a, 0.6f);
    // The destination comes first: slot 1 is copied over slot 0, position and colour together, and
    // the count stays at 2.
    h.move(0, 1);
    EXPECT_EQ(h.get(0).y, 7);
    EXPECT_EQ(h.get_color(0).r, 1);
    EXPECT_EQ(h.get_count(), 2);
}

TEST(VertexArrayHolderTest, Push3KeepsOrderAndPerVertexFlags) {
    vertex_array_holder h;
    const Color c1{1, 0, 0, 1}, c2{0, 1, 0, 1}, c3{0, 0, 1, 1};
    h.push3(Point(1, 1), Point(2, 2), Point(3, 3), c1, c2, c3, false, true, false);
    ASSERT_EQ(h.get_count(), 3);
    EXPECT_EQ(h.get(0).x, 1);
    EXPECT_EQ(h.get(2).x, 3);
    EXPECT_EQ(h.get_color(0).a, 1);
    EXPECT_EQ(h.get_color(1).g, 1);
    EXPECT_EQ(h.get_color(1).a, 0);
    EXPECT_EQ(h.get_color(2).b, 1);
    EXPECT_EQ(h.get_color(2).a, 1);
}

// The strip quad's block store must be exactly two push3 calls, at every fill level (the
// last ones flush in the middle of the quad) and with a doubled push pending.
TEST(VertexArrayHolderTest, StripQuadStoresAsTwoPush3) {
    // The coordinates aren't exact in float, so a store that rounded differently from push3 would
    // show up in the comparison.
    const Point P[4] = {Point(1.1, 2.2), Point(3.3, 4.4), Point(5.5, 6.6), Point(7.7, 8.8)};
    const Color C[4] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 1}, {1, 1, 0, 0.25f}};
    // Six vertices go in per quad, so fill levels from 250 up reach 256 and flush. With a doubled
    // push pending there are seven, and 249 is enough.
    for (const bool pending : {false, true})
        for (int filled = 0; filled < holder_capacity; ++filled) {
            std::vector<recorded_draw> drawn[2];
            vertex_array_holder h[2];
            for (int k = 0; k < 2; ++k) {
                // Each holder draws into a recorder of its own that lives for one pass, hence the
                // copy of its draws at the end of the pass.
                recorder rec;
                push_stream(h[k], 0, filled);
                // Set only after the filling pushes, since the first push that sees the flag uses
                // it up. Set earlier, it would double a filler vertex and not the quad's first
                // one.
                h[k].repeat_next_push = pending;
                if (k == 0) {
                    // Flags go with their points: P[2] and P[3] are transparent. The two push3
                    // calls below repeat the flags of the shared P[1] and P[2], so both forms
                    // describe the same six vertices.
                    h[k].push_strip_quad(P[0], P[1], P[2], P[3], C[0], C[1], C[2], C[3], false, false, true, true);
                } else {
                    h[k].push3(P[0], P[1], P[2], C[0], C[1], C[2], false, false, true);
                    h[k].push3(P[1], P[2], P[3], C[1], C[2], C[3], false, true, true);
                }
                drawn[k] = rec.sink.draws;
            }
            // Fatal on a mismatch, because the loop below reads both holders up to the count of
            // the first.
            ASSERT_EQ(h[0].get_count(), h[1].get_count()) << filled << " " << pending;
            EXPECT_EQ(h[0].repeat_next_push, h[1].repeat_next_push) << filled;
            for (int i = 0; i < h[0].get_count(); ++i) {
                EXPECT_EQ(h[0].get(i).x, h[1].get(i).x) << filled << " slot " << i;
                EXPECT_EQ(h[0].get(i).y, h[1].get(i).y) << filled << " slot " << i;
                EXPECT_EQ(h[0].get_color(i).g, h[1].get_color(i).g) << filled << " slot " << i;
                EXPECT_EQ(h[0].get_color(i).a, h[1].get_color(i).a) << filled << " slot " << i;
            }
            ASSERT_EQ(drawn[0].size(), drawn[1].size()) << filled;
            for (std::size_t d = 0; d < drawn[0].size(); ++d) {
                ASSERT_EQ(drawn[0][d].vertices.size(), drawn[1][d].vertices.size());
                for (std::size_t i = 0; i < drawn[0][d].vertices.size(); ++i) {
                    const recorded_vertex &a = drawn[0][d].vertices[i], &b = drawn[1][d].vertices[i];
                    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.color.a == b.color.a) << filled << " vertex " << i;
                }
            }
        }
}

TEST(VertexArrayHolderTest, DrawLeavesTheHolderAsItIs) {
    recorder rec;
    vertex_array_holder h;
    h.set_gl_draw_mode(GL_LINE_STRIP);
    push_stream(h, 0, 5);
    h.draw();
    h.draw();
    ASSERT_EQ(rec.sink.draws.size(), 2u);
    for (const recorded_draw& d : rec.sink.draws) {
        EXPECT_EQ(d.mode, GL_LINE_STRIP);
        ASSERT_EQ(d.vertices.size(), 5u);
        for (int n = 0; n < 5; ++n) EXPECT_TRUE(same_vertex(d.vertices[n], n)) << n;
    }
    EXPECT_EQ(h.get_count(), 5);
}

// One row of the flush table: what a holder in this mode reports and keeps once its 256th vertex
// has gone in.
struct carry_case {
    const char* name;
    int mode;
    int count_after;
    int returned;                // slot of the 256th vertex after the flush, -1 when dropped
    std::vector<int> carried;    // stream number now in slot 0, 1, ...
};

// The 256th push draws the full batch once and keeps what the primitive in progress needs.
TEST(VertexArrayHolderTest, FlushCarryOverForEveryMode) {
    // What stays follows from the mode. 256 = 85 * 3 + 1 leaves vertex 255 to start the next
    // triangle, a strip needs its last two vertices, and a fan needs its centre 0 and its last
    // vertex. 256 divides evenly by 2 and 4, so separate lines and quads leave nothing over.
    const carry_case cases[] = {
        {"points", GL_POINTS, 0, -1, {}},
        {"lines", GL_LINES, 0, -1, {}},
        {"line loop", GL_LINE_LOOP, 1, 0, {255}},
        {"line strip", GL_LINE_STRIP, 1, 0, {255}},
        {"triangles", GL_TRIANGLES, 1, 0, {255}},
        {"triangle strip", GL_TRIANGLE_STRIP, 2, 1, {254, 255}},
        {"triangle fan", GL_TRIANGLE_FAN, 2, 1, {0, 255}},
        {"quads", GL_QUADS, 0, -1, {}},
        {"quad strip", GL_QUAD_STRIP, 0, -1, {}},
        {"polygon", GL_POLYGON, 0, -1, {}},
        {"unknown mode", 42, 0, -1, {}},
    };
    for (const carry_case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder rec;
        vertex_array_holder h;
        h.set_gl_draw_mode(c.mode);
        // 255 vertices are held without a draw. The flush belongs to the push that stores the
        // 256th, not to the one after it.
        EXPECT_EQ(push_stream(h, 0, 255), 254);
        EXPECT_TRUE(rec.sink.draws.empty());
        EXPECT_EQ(h.push(stream_point(255), stream_color(255), false), c.returned);

        ASSERT_EQ(rec.sink.draws.size(), 1u);
        EXPECT_EQ(rec.sink.draws[0].mode, c.mode);
        // The batch goes out whole, even when its last vertex is also carried over. For triangles
        // vertex 255 is in this draw but completes nothing there, so OpenGL ignores it.
        ASSERT_EQ(rec.sink.draws[0].vertices.size(), 256u);
        for (int n = 0; n < 256; ++n) EXPECT_TRUE(same_vertex(rec.sink.draws[0].vertices[n], n)) << n;

        ASSERT_EQ(h.get_count(), c.count_after);
        for (int slot = 0; slot < c.count_after; ++slot) expect_vertex(h, slot, c.carried[slot]);
        // Ties the returned slot to its content: whenever push reports a slot, the vertex just
        // pushed must be found there after the carry-over.
        if (c.returned >= 0) expect_vertex(h, c.returned, 255);
    }
}

// Cuts the recorded draws back into the primitives OpenGL draws from them.
std::vector<std::vector<int>> primitives(const recorded_draw& d, int mode) {
    // A stream vertex has its number as x, so a primitive can be written as a list of numbers.
    // Trailing vertices that complete no primitive are left out, as OpenGL does. Modes without a
    // case below give an empty list.
    std::vector<int> n;
    for (const recorded_vertex& v : d.vertices) n.push_back(static_cast<int>(v.x));
    std::vector<std::vector<int>> out;
    const int count = static_cast<int>(n.size());
    switch (mode) {
    case GL_POINTS:
        for (int i = 0; i < count; ++i) out.push_back({n[i]});
        break;
    case GL_LINES:
        for (int i = 0; i + 1 < count; i += 2) out.push_back({n[i], n[i + 1]});
        break;
    case GL_LINE_STRIP:
        for (int i = 0; i + 1 < count; ++i) out.push_back({n[i], n[i + 1]});
        break;
    case GL_TRIANGLES:
        for (int i = 0; i + 2 < count; i += 3) out.push_back({n[i], n[i + 1], n[i + 2]});
        break;
    case GL_TRIANGLE_STRIP:
        // Corners are listed in stream order, without the swap OpenGL makes for every other strip
        // triangle. Equal lists therefore mean equal corners and say nothing about winding.
        for (int i = 0; i + 2 < count; ++i) out.push_back({n[i], n[i + 1], n[i + 2]});
        break;
    case GL_TRIANGLE_FAN:
        // Each triangle begins with the batch's own vertex 0. After a flush that is the carried
        // centre, so a fan that lost it would give different triples.
        for (int i = 1; i + 1 < count; ++i) out.push_back({n[0], n[i], n[i + 1]});
        break;
    case GL_QUADS:
        for (int i = 0; i + 3 < count; i += 4) out.push_back({n[i], n[i + 1], n[i + 2], n[i + 3]});
        break;
    }
    return out;
}

// The primitives of every recorded draw, one after the other.
std::vector<std::vector<int>> primitives(const std::vector<recorded_draw>& draws, int mode) {
    std::vector<std::vector<int>> out;
    for (const recorded_draw& d : draws) {
        const auto part = primitives(d, mode);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Any number of pushes gives the same primitives as one unbroken draw of the stream.
TEST(VertexArrayHolderTest, PrimitivesStayContinuousAcrossFlushes) {
    const int modes[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                         GL_TRIANGLE_FAN};
    const int total = 700;
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        // The expected stream is built by hand and never passes through a holder. Only x is filled
        // in, as primitives() reads nothing else.
        recorded_draw whole{mode, {}};
        for (int n = 0; n < total; ++n) whole.vertices.push_back({static_cast<float>(n), 0, {}});

        recorder rec;
        vertex_array_holder h;
        h.set_gl_draw_mode(mode);
        push_stream(h, 0, total);
        h.draw();
        // Two automatic flushes plus the draw above, in each of these modes. A triangle strip
        // carries two vertices, so it flushes after 256 and 510 pushes, and the next would come at
        // 764, beyond 700.
        EXPECT_EQ(rec.sink.draws.size(), 3u);

        EXPECT_EQ(primitives(rec.sink.draws, mode), primitives(whole, mode));
    }
}

TEST(VertexArrayHolderTest, TrianglesCarryTheIncompleteTriangle) {
    recorder rec;
    vertex_array_holder h;
    push_stream(h, 0, 256);
    push_stream(h, 256, 255);
    ASSERT_EQ(rec.sink.draws.size(), 2u);
    // 1 carried + 255 new: 85 whole triangles 255..509, and 510 waits at slot 0.
    EXPECT_TRUE(same_vertex(rec.sink.draws[1].vertices[0], 255));
    // Slot k of the second batch holds stream number 255 + k, so its last slot, 255, holds 510.
    EXPECT_TRUE(same_vertex(rec.sink.draws[1].vertices[255], 510));
    ASSERT_EQ(h.get_count(), 1);
    expect_vertex(h, 0, 510);
}

TEST(VertexArrayHolderTest, CountStaysBelowCapacityAfterEveryPush) {
    // The OpenGL modes from GL_POINTS (0) to GL_POLYGON (9) are consecutive numbers.
    for (int mode = 0; mode <= 9; ++mode) {
        for (bool repeat : {false, true}) {
            recorder rec;
            vertex_array_holder h;
            h.set_gl_draw_mode(mode);
            for (int n = 0; n < 1200; ++n) {
                // Needed before each push, because a push clears the flag. With repeat on, the
                // 1200 pushes store 2400 vertices, and either the original or its copy may be the
                // one that fills the holder.
                h.repeat_next_push = repeat;
                h.push(stream_point(n), stream_color(n), false);
                ASSERT_GE(h.get_count(), 0) << "mode " << mode << " push " << n;
                ASSERT_LE(h.get_count(), holder_capacity - 1) << "mode " << mode << " push " << n;
            }
            for (const recorded_draw& d : rec.sink.draws) EXPECT_EQ(d.vertices.size(), 256u);
        }
    }
}

// A sink that throws out of its first draw, then records like any other.
struct throwing_once_sink : recording_sink {
    bool thrown = false;
    // Throws before anything is recorded, so the failed batch doesn't appear in draws; later
    // batches do.
    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("sink failed");
        }
        recording_sink::draw_arrays(mode, xy, rgba, count);
    }
};

// The push whose flush the sink throws out of still carries over: the holder is not left
// full, where its next push would be stored past the arrays, and the primitive goes on.
TEST(VertexArrayHolderTest, ASinkThatThrowsOutOfAFlushLeavesTheHolderCarriedOver) {
    for (int mode = 0; mode <= 9; ++mode) {
        for (bool repeat : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (repeat ? ", repeated push" : ""));
            throwing_once_sink sink;
            const scoped_vertex_sink scope(sink);
            vertex_array_holder h;
            h.set_gl_draw_mode(mode);
            push_stream(h, 0, 255);
            h.repeat_next_push = repeat;
            EXPECT_THROW(h.push(stream_point(255), stream_color(255), false), std::runtime_error);
            ASSERT_LE(h.get_count(), holder_capacity - 1);

            vertex_array_holder reference;
            reference.set_gl_draw_mode(mode);
            push_stream(reference, 0, 255);
            reference.repeat_next_push = repeat;
            {
                // Lives for this one push only, so the reference's batch is recorded here and not
                // in the sink under test.
                recorder rec;
                reference.push(stream_point(255), stream_color(255), false);
            }
            // The exception leaves push before the copy is made, so a repeated push ends one
            // vertex short of the reference. For triangles the reference holds 255 and its copy,
            // while h holds 255 alone.
            ASSERT_EQ(h.get_count(), reference.get_count() - (repeat ? 1 : 0));
            for (int slot = 0; slot < h.get_count(); ++slot) {
                EXPECT_EQ(h.get(slot).x, reference.get(slot).x) << "slot " << slot;
                EXPECT_EQ(h.get_color(slot).r, reference.get_color(slot).r) << "slot " << slot;
            }

            // Enough pushes to fill the holder again more than once. A count left wrong by the
            // exception would show as a batch that isn't 256 long.
            push_stream(h, 256, 600);
            ASSERT_LE(h.get_count(), holder_capacity - 1);
            for (const recorded_draw& d : sink.draws) EXPECT_EQ(d.vertices.size(), 256u);
        }
    }
}

// draw_and_flush, too, carries over when the sink throws: what it keeps is what it keeps
// after a draw that returns.
TEST(VertexArrayHolderTest, ASinkThatThrowsOutOfDrawAndFlushLeavesTheHolderCarriedOver) {
    for (int mode = 0; mode <= 9; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        vertex_array_holder reference;
        reference.set_gl_draw_mode(mode);
        // Ten vertices are far from full, so the flush comes from the explicit call. For triangles
        // 10 = 3 * 3 + 1, and one vertex stays.
        push_stream(reference, 0, 10);
        {
            recorder rec;
            reference.draw_and_flush();
        }
        throwing_once_sink sink;
        const scoped_vertex_sink scope(sink);
        vertex_array_holder h;
        h.set_gl_draw_mode(mode);
        push_stream(h, 0, 10);
        EXPECT_THROW(h.draw_and_flush(), std::runtime_error);
        EXPECT_EQ(h.get_count(), reference.get_count());
    }
}

TEST(VertexArrayHolderTest, RepeatNextPushDoublesOneVertexOnce) {
    vertex_array_holder h;
    h.repeat_next_push = true;
    EXPECT_EQ(h.push(Point(1.5, 2.5), Color{0.2f, 0.4f, 0.6f, 0.9f}, true), 0);
    EXPECT_FALSE(h.repeat_next_push);
    ASSERT_EQ(h.get_count(), 2);
    EXPECT_EQ(h.get(1).x, 1.5);
    EXPECT_EQ(h.get(1).y, 2.5);
    EXPECT_EQ(h.get_color(1).b, 0.6f);
    EXPECT_EQ(h.get_color(1).a, 0.0f);  // a transparent push repeats as transparent
    // The flag was used up by the first push, so this one adds a single vertex: 2 + 1 = 3.
    h.push(Point(9, 9), Color{1, 1, 1, 1}, false);
    EXPECT_EQ(h.get_count(), 3);
}

TEST(VertexArrayHolderTest, RepeatAfterFlushRepeatsTheCarriedVertex) {
    recorder rec;
    vertex_array_holder h;
    h.set_gl_draw_mode(GL_TRIANGLE_STRIP);
    push_stream(h, 0, 255);
    h.repeat_next_push = true;
    // The flush carries 254 and 255 to slots 0 and 1, and only then is 255 copied to slot 2. The
    // result, 1, is the slot of the original, not of the copy.
    EXPECT_EQ(h.push(stream_point(255), stream_color(255), false), 1);
    ASSERT_EQ(h.get_count(), 3);
    expect_vertex(h, 0, 254);
    expect_vertex(h, 1, 255);
    expect_vertex(h, 2, 255);
}

// The copy is the push that fills the holder: push reports where the vertex is after that
// flush, not the slot the original had before it.
TEST(VertexArrayHolderTest, RepeatThatFillsTheHolderReportsTheCarriedSlot) {
    // After 254 pushes the original takes slot 254 and its copy slot 255, which triggers the
    // flush. A strip carries both, so the later one is at 1; triangles and line strips carry only
    // the copy, at 0; points carry nothing, hence -1.
    const struct {
        int mode, slot;
    } cases[] = {{GL_TRIANGLE_STRIP, 1}, {GL_TRIANGLES, 0}, {GL_LINE_STRIP, 0}, {GL_POINTS, -1}};
    for (const auto& c : cases) {
        recorder rec;
        vertex_array_holder h;
        h.set_gl_draw_mode(c.mode);
        push_stream(h, 0, 254);
        h.repeat_next_push = true;
        const int slot = h.push(stream_point(254), stream_color(254), false);
        EXPECT_EQ(slot, c.slot) << "mode " << c.mode;
        if (slot >= 0) expect_vertex(h, slot, 254);
    }
}

// The 256th push, doubled, in a mode that keeps nothing at the flush: the original is drawn
// with the full batch and its copy opens the emptied holder, so the next line or quad is
// paired as in one unbroken stream.
TEST(VertexArrayHolderTest, RepeatAfterAnEmptyingFlushKeepsTheCopy) {
    for (int mode : {GL_POINTS, GL_LINES, GL_QUADS}) {
        SCOPED_TRACE(mode);
        recorder rec;
        vertex_array_holder h;
        h.set_gl_draw_mode(mode);
        push_stream(h, 0, 255);
        h.repeat_next_push = true;
        // The original has left with the batch, so the slot reported is that of its copy.
        EXPECT_EQ(h.push(stream_point(255), stream_color(255), false), 0);
        EXPECT_FALSE(h.repeat_next_push);
        ASSERT_EQ(rec.sink.draws.size(), 1u);
        ASSERT_EQ(h.get_count(), 1);
        expect_vertex(h, 0, 255);

        push_stream(h, 256, 7);
        h.draw();
        recorded_draw whole{mode, {}};
        // Stream numbers 0 to 262 with 255 twice make 264 vertices: 256 in the first batch and the
        // copy plus seven in the second. Lines then pair as (254, 255), (255, 256).
        for (int n = 0; n < 263; ++n) {
            whole.vertices.push_back({static_cast<float>(n), 0, {}});
            if (n == 255) whole.vertices.push_back({static_cast<float>(n), 0, {}});
        }
        EXPECT_EQ(primitives(rec.sink.draws, mode), primitives(whole, mode));
    }

    vertex_array_holder empty;
    // With no vertex to copy, the call must leave the count at 0.
    empty.repeat_last_push();
    EXPECT_EQ(empty.get_count(), 0);
}

struct held_carry_case {
    const char* name;
    int mode;
    int held;
    std::vector<int> carried;  // stream numbers left in slot 0, 1, ...
};

// A flush before the holder is full keeps only vertices that it holds; slots 254 and 255
// hold leftovers (here stream numbers 900 and 901) that must never come back.
TEST(VertexArrayHolderTest, FlushOfAHolderNotFullCarriesOnlyHeldVertices) {
    // Triangles keep the remainder of a division by 3: 4 leaves one vertex, 5 leaves two, 6 none.
    // A fan of one keeps its centre once, although that vertex is both first and last.
    const held_carry_case cases[] = {
        {"empty strip", GL_TRIANGLE_STRIP, 0, {}},
        {"strip of 1", GL_TRIANGLE_STRIP, 1, {0}},
        {"strip of 5", GL_TRIANGLE_STRIP, 5, {3, 4}},
        {"empty line strip", GL_LINE_STRIP, 0, {}},
        {"line loop of 3", GL_LINE_LOOP, 3, {2}},
        {"empty fan", GL_TRIANGLE_FAN, 0, {}},
        {"fan of 1", GL_TRIANGLE_FAN, 1, {0}},
        {"fan of 2", GL_TRIANGLE_FAN, 2, {0, 1}},
        {"fan of 6", GL_TRIANGLE_FAN, 6, {0, 5}},
        {"triangles of 4", GL_TRIANGLES, 4, {3}},
        {"triangles of 5", GL_TRIANGLES, 5, {3, 4}},
        {"triangles of 6", GL_TRIANGLES, 6, {}},
        {"lines of 3", GL_LINES, 3, {2}},
        {"quads of 6", GL_QUADS, 6, {}},
    };
    for (const held_carry_case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder rec;
        vertex_array_holder h;
        h.set_gl_draw_mode(c.mode);
        // replace writes a slot without changing the count, so the leftovers lie beyond the held
        // vertices. At most six are pushed afterwards, which never reaches slots 254 and 255.
        h.replace(254, stream_point(900), stream_color(900));
        h.replace(255, stream_point(901), stream_color(901));
        push_stream(h, 0, c.held);
        h.draw_and_flush();
        // An empty holder sends no draw at all, not one with zero vertices.
        EXPECT_EQ(rec.sink.draws.size(), c.held > 0 ? 1u : 0u);
        ASSERT_EQ(h.get_count(), static_cast<int>(c.carried.size()));
        for (int slot = 0; slot < h.get_count(); ++slot) expect_vertex(h, slot, c.carried[slot]);
    }
}

// Flushing by hand at any point keeps the primitives those of one unbroken draw, as the
// automatic flush at capacity does.
TEST(VertexArrayHolderTest, PrimitivesStayContinuousAcrossFlushesByHand) {
    const int modes[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                         GL_TRIANGLE_FAN};
    // Totals pushed so far, not steps. The longest run is 192 pushes, from 8 to 200, which with up
    // to two carried vertices stays below 256, so every flush here is made by hand. The neighbours
    // 200 to 203 meet a triangle at each possible remainder.
    const int flush_after[] = {1, 2, 3, 7, 8, 200, 201, 202, 203, 330};
    const int total = 400;
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        recorded_draw whole{mode, {}};
        for (int n = 0; n < total; ++n) whole.vertices.push_back({static_cast<float>(n), 0, {}});

        recorder rec;
        vertex_array_holder h;
        h.set_gl_draw_mode(mode);
        int pushed = 0;
        for (int at : flush_after) {
            push_stream(h, pushed, at - pushed);
            pushed = at;
            h.draw_and_flush();
        }
        push_stream(h, pushed, total - pushed);
        h.draw();

        EXPECT_EQ(primitives(rec.sink.draws, mode), primitives(whole, mode));
    }
}

TEST(VertexArrayHolderTest, AppendCopiesStoredWordsUpTo251) {
    vertex_array_holder h, other;
    push_stream(h, 0, 200);
    other.push(Point(0.1, 0.2), Color{0.3f, 0.4f, 0.5f, 0.6f}, true);
    // Starting at 1 makes the stream number equal to the slot in other, so after the append number
    // n is expected at 200 + n.
    push_stream(other, 1, 50);

    EXPECT_EQ(captured_stdout_of([&] { h.push(other); }), "");
    ASSERT_EQ(h.get_count(), 251);
    EXPECT_EQ(other.get_count(), 51);
    EXPECT_EQ(h.get(200).x, other.get(0).x);
    EXPECT_EQ(h.get(200).y, other.get(0).y);
    EXPECT_EQ(h.get_color(200).a, 0.0f);  // stored alpha, not the colour's
    EXPECT_EQ(h.get_color(200).g, 0.4f);
    for (int n = 1; n < 51; ++n) expect_vertex(h, 200 + n, n);
}

TEST(VertexArrayHolderTest, AppendPast251IsRefusedWithAMessage) {
    vertex_array_holder h, other;
    push_stream(h, 0, 200);
    push_stream(other, 0, 52);
    EXPECT_EQ(captured_stdout_of([&] { h.push(other); }), refusal);
    // Refusal is all or nothing: 200 + 52 = 252 is one too many, and none of the 52 vertices is
    // copied.
    EXPECT_EQ(h.get_count(), 200);
    expect_vertex(h, 199, 199);

    // The test is on the sum alone: even an empty holder is refused at 252.
    vertex_array_holder full, empty;
    push_stream(full, 0, 252);
    EXPECT_EQ(captured_stdout_of([&] { full.push(empty); }), refusal);
    EXPECT_EQ(full.get_count(), 252);
}

TEST(VertexArrayHolderTest, AppendToItselfCopiesWhatItHeld) {
    vertex_array_holder h;
    push_stream(h, 0, 3);
    // Source and target share one count, which grows during the copy. Only the three vertices held
    // at the start may be copied; a loop bounded by the growing count would chase its own end.
    h.push(h);
    ASSERT_EQ(h.get_count(), 6);
    for (int slot = 0; slot < 6; ++slot) expect_vertex(h, slot, slot % 3);
}

TEST(VertexArrayHolderTest, RelativeEndIsClampedToTheArray) {
    vertex_array_holder h;
    push_stream(h, 0, 3);
    // Marks two slots beyond the three held vertices, so that reads past the end return known
    // values. The count stays 3.
    h.replace(3, Point(33, 34), Color{});
    h.replace(255, Point(55, 56), Color{});
    EXPECT_EQ(h.get_relative_end(-1).x, 2);
    EXPECT_EQ(h.get_relative_end(-2).x, 1);
    EXPECT_EQ(h.get_relative_end(-5).x, 0);  // clamped up to slot 0
    EXPECT_EQ(h.get_relative_end(0).x, 33);  // the slot after the last vertex
    EXPECT_EQ(h.get_relative_end(400).x, 55);
    EXPECT_EQ(h.get_relative_end(INT_MAX).x, 55);  // summed without overflow
    EXPECT_EQ(h.get_relative_end(INT_MIN).x, 0);

    // Fills up to 250 and overwrites the mark in slot 3, but leaves the one in slot 255.
    push_stream(h, 3, 247);
    ASSERT_EQ(h.get_count(), 250);
    EXPECT_EQ(h.get_relative_end(10).x, 55);  // clamped to 255, not to the count
    // 250 + 5 is exactly 255, the highest slot, reached here without clamping.
    EXPECT_EQ(h.get_relative_end(5).x, 55);
}

}  // namespace
