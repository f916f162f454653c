// libFuzzer target: one polyline, read as polyline_fuzz reads it, drawn straight into a
// recording sink and through a triangle_batch, once or several times. Unpacked through its
// indices, the batch must hold the direct path's triangles, positions and colours bit for
// bit and in the same order, taken from each draw as the batch documents it: strips and fans
// turned into triangles as OpenGL assembles them, triangles that cover no pixel dropped, and
// a clockwise one with its first two corners swapped. Beside that: copies and moves record
// on from where the original was, clear() starts afresh, a vertex limit refuses whole draws
// and keeps what came before, and the 8-bit colours are the float ones rounded.
//
// The first byte picks the batch's history (how many draws of the line, and what happens to
// the batch between them), the second its vertex limit; the polyline follows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "fuzz/polyline_input.h"
#include "holder/messages.h"
#include "holder/triangle_batch.h"
#include "holder/vertex_array_holder.h"
#include "holder/vertex_sink.h"
#include "polyline/batch_polyline.h"
#include "polyline/polyline.h"

using namespace meshpanel;

namespace {

[[noreturn]] void fail(const char* what, long a = 0, long b = 0) {
    std::fprintf(stderr, "batch_fuzz: %s (%ld, %ld)\n", what, a, b);
    std::abort();
}

// ---- the direct path

struct drawn {
    int mode;
    std::vector<float> xy, rgba;
};

struct recording_sink : vertex_sink {
    std::vector<drawn> draws;
    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        draws.push_back(drawn{mode, std::vector<float>(xy, xy + 2 * count), std::vector<float>(rgba, rgba + 4 * count)});
    }
};

// Three corners, each two position and four colour words.
struct triangle {
    float w[3][6];
};

bool operator==(const triangle& a, const triangle& b) { return std::memcmp(a.w, b.w, sizeof a.w) == 0; }

// Twice the signed area, in double from the float positions: positive is clockwise on screen
// (y down).
double cross(const float* a, const float* b, const float* c) {
    const double abx = double(b[0]) - a[0], aby = double(b[1]) - a[1];
    const double acx = double(c[0]) - a[0], acy = double(c[1]) - a[1];
    return abx * acy - aby * acx;
}

void corner(triangle& t, int k, const drawn& d, std::size_t i) {
    std::memcpy(t.w[k], &d.xy[2 * i], 2 * sizeof(float));
    std::memcpy(t.w[k] + 2, &d.rgba[4 * i], 4 * sizeof(float));
}

// The oracle's own loops are left out of the coverage instrumentation: their comparisons
// would slow every input down and guide the fuzzer by the oracle rather than the code.
#define ORACLE __attribute__((no_sanitize("coverage")))

// The triangles of one draw, in OpenGL's order, as the batch keeps them.
ORACLE std::vector<triangle> triangles_of(const drawn& d) {
    std::vector<triangle> out;
    const std::size_t n = d.xy.size() / 2;
    const auto add = [&](std::size_t a, std::size_t b, std::size_t c) {
        const double area = cross(&d.xy[2 * a], &d.xy[2 * b], &d.xy[2 * c]);
        if (!(area < 0) && !(area > 0)) return;  // no pixel: flat, coincident or NaN
        if (area > 0) std::swap(a, b);           // clockwise: counter-clockwise, last corner kept
        triangle t;
        corner(t, 0, d, a);
        corner(t, 1, d, b);
        corner(t, 2, d, c);
        out.push_back(t);
    };
    switch (d.mode) {
    case draw_triangles:
        for (std::size_t t = 0; t + 3 <= n; t += 3) add(t, t + 1, t + 2);
        break;
    case draw_triangle_strip:
        for (std::size_t t = 0; t + 3 <= n; ++t) t % 2 == 0 ? add(t, t + 1, t + 2) : add(t + 1, t, t + 2);
        break;
    case draw_triangle_fan:
        for (std::size_t t = 0; t + 3 <= n; ++t) add(0, t + 1, t + 2);
        break;
    default: break;
    }
    return out;
}

// ---- the batch, unpacked

ORACLE std::vector<triangle> triangles_of(const triangle_batch& batch) {
    if (batch.index_count() % 3 != 0) fail("indices not in threes", static_cast<long>(batch.index_count()));
    std::vector<triangle> out(batch.index_count() / 3);
    for (std::size_t i = 0; i < batch.index_count(); ++i) {
        const std::uint32_t v = batch.indices()[i];
        if (v >= batch.vertex_count()) fail("index past the vertices", static_cast<long>(v));
        std::memcpy(out[i / 3].w[i % 3], batch.positions() + 2 * v, 2 * sizeof(float));
        std::memcpy(out[i / 3].w[i % 3] + 2, batch.colors() + 4 * v, 4 * sizeof(float));
    }
    return out;
}

// Each 8-bit channel the float one clamped to 0..1 and rounded to the nearest of 255 steps;
// a value within rounding of a half step may go either way.
ORACLE void expect_8_bit_colours(const triangle_batch& batch) {
    for (std::size_t i = 0; i < 4 * batch.vertex_count(); ++i) {
        const float c = batch.colors()[i];
        if (std::isnan(c)) continue;
        const double v = 255.0 * (c < 0 ? 0.0 : c > 1 ? 1.0 : c);
        const double got = batch.colors_rgba8()[i];
        if (std::fabs(got - v) <= 0.5 || std::fabs(std::fabs(got - v) - 0.5) < 1e-4) continue;
        std::fprintf(stderr, "channel %.9g became %g\n", static_cast<double>(c), got);
        fail("8-bit colour", static_cast<long>(i));
    }
}

long batch_messages = 0;
void count_message(const char* text) {
    if (std::strncmp(text, "triangle_batch:", 15) == 0) ++batch_messages;
}

// Each draw is given by its triangles, worked out once for the line.
using triangles = std::vector<triangle>;
using draw_list = std::vector<const triangles*>;

// What a batch must hold: the draws it was handed since it was made or cleared, each whole or,
// under a vertex limit, refused whole. Every way of refusing some of them that leaves the
// batch's triangles, with as many refusals as the batch counts, will do: which draws pass
// the limit depends on how many vertices the cache shares, which is the batch's own business.
ORACLE void expect_holds(const triangle_batch& batch, const draw_list& draws, std::size_t refused_before) {
    const std::vector<triangle> held = triangles_of(batch);
    if (batch.vertex_count() > batch.vertex_limit())
        fail("past the vertex limit", static_cast<long>(batch.vertex_count()), static_cast<long>(batch.vertex_limit()));
    if (batch.skipped_draws() != 0) fail("a triangle draw skipped", static_cast<long>(batch.skipped_draws()));
    std::set<std::pair<std::size_t, std::size_t>> states{{0, refused_before}};  // (triangles matched, refusals)
    for (const triangles* d : draws) {
        const triangles& expected = *d;
        std::set<std::pair<std::size_t, std::size_t>> next;
        for (const auto& s : states) {
            const std::size_t at = s.first;
            if (at + expected.size() <= held.size() &&
                std::equal(expected.begin(), expected.end(), held.begin() + static_cast<long>(at)))
                next.insert({at + expected.size(), s.second});
            // A draw with no triangle to keep adds no vertex, so no limit refuses it.
            if (!expected.empty() && batch.vertex_limit() < triangle_batch::max_vertices)
                next.insert({at, s.second + 1});
        }
        states = std::move(next);
        if (states.empty()) break;
    }
    if (states.count({held.size(), batch.refused_draws()}) == 0) {
        std::vector<triangle> direct;
        for (const triangles* d : draws) direct.insert(direct.end(), d->begin(), d->end());
        std::size_t first_difference = 0;
        while (first_difference < direct.size() && first_difference < held.size() &&
               direct[first_difference] == held[first_difference])
            ++first_difference;
        std::fprintf(stderr, "batch: %zu triangles, %zu refused draws; direct path: %zu triangles in %zu draws; "
                     "first difference at triangle %zu\n", held.size(), batch.refused_draws(), direct.size(), draws.size(),
                     first_difference);
        if (first_difference < direct.size() && first_difference < held.size())
            for (int k = 0; k < 3; ++k)
                std::fprintf(stderr, "corner %d: direct (%.9g, %.9g), batch (%.9g, %.9g)\n", k,
                             static_cast<double>(direct[first_difference].w[k][0]),
                             static_cast<double>(direct[first_difference].w[k][1]),
                             static_cast<double>(held[first_difference].w[k][0]),
                             static_cast<double>(held[first_difference].w[k][1]));
        fail("the batch's triangles are not the direct path's");
    }
    expect_8_bit_colours(batch);
}

// ---- a batch and what it must hold

struct tracked {
    triangle_batch batch;
    draw_list draws;                 // handed since it was made or cleared
    std::size_t refused_before = 0;  // refusals it carried over from before those draws

    explicit tracked(std::size_t limit) : batch(limit) {}
    explicit tracked(triangle_batch&& from) : batch(std::move(from)) {}
};

struct line_drawer {
    const polyline_input::decoded& line;
    std::vector<triangles> direct;  // the triangles of each draw the line makes

    void draw(tracked& t) const {
        const long messages = batch_messages;
        const std::size_t refused = t.batch.refused_draws();
        polyline(t.batch, line.points.data(), line.colors.data(), line.widths.data(),
                 static_cast<int>(line.points.size()), &line.opt);
        for (const triangles& d : direct) t.draws.push_back(&d);
        if (batch_messages - messages != static_cast<long>(t.batch.refused_draws() - refused))
            fail("refusals and their messages differ", batch_messages - messages,
                 static_cast<long>(t.batch.refused_draws() - refused));
        expect_holds(t.batch, t.draws, t.refused_before);
    }
};

void expect_empty(const triangle_batch& batch) {
    if (batch.vertex_count() != 0 || batch.index_count() != 0 || batch.refused_draws() != 0 ||
        batch.skipped_draws() != 0)
        fail("a moved-from batch is not empty", static_cast<long>(batch.vertex_count()),
             static_cast<long>(batch.index_count()));
}

// Between two draws of the line, the batch goes on as it is, or as a copy, a batch moved
// from it (constructed or assigned over one that held the line already), or cleared. A
// moved-from batch must be empty and record again.
void go_on(std::unique_ptr<tracked>& t, int how, const line_drawer& drawer) {
    switch (how) {
    case 1: {
        auto copy = std::make_unique<tracked>(t->batch.vertex_limit());
        copy->batch = t->batch;
        copy->draws = t->draws;
        copy->refused_before = t->refused_before;
        drawer.draw(*t);  // the original records on by itself
        t = std::move(copy);
        expect_holds(t->batch, t->draws, t->refused_before);
        break;
    }
    case 2:
    case 3: {
        std::unique_ptr<tracked> moved;
        if (how == 2) {
            moved = std::make_unique<tracked>(std::move(t->batch));
        } else {
            moved = std::make_unique<tracked>(triangle_batch::max_vertices);
            drawer.draw(*moved);
            moved->batch = std::move(t->batch);
        }
        moved->draws = std::move(t->draws);
        moved->refused_before = t->refused_before;
        expect_empty(t->batch);
        t->draws.clear();
        t->refused_before = 0;
        drawer.draw(*t);
        t = std::move(moved);
        expect_holds(t->batch, t->draws, t->refused_before);
        break;
    }
    case 4:
        t->batch.clear();
        expect_empty(t->batch);
        t->draws.clear();
        t->refused_before = 0;
        break;
    default: break;
    }
}

std::size_t vertex_limit(std::uint8_t v) {
    if (v < 128) return triangle_batch::max_vertices;
    return static_cast<std::size_t>(v - 128) * 8;  // 0 to 1016: a few holders' worth
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    set_message_handler(count_message);
    const std::uint8_t history = data[0];
    const polyline_input::decoded line = polyline_input::decode(data + 2, size - 2);
    line_drawer drawer{line, {}};
    {
        recording_sink sink;
        const scoped_vertex_sink scope(sink);
        polyline(line.points.data(), line.colors.data(), line.widths.data(), static_cast<int>(line.points.size()),
                 &line.opt);
        for (const drawn& d : sink.draws) drawer.direct.push_back(triangles_of(d));
    }
    auto t = std::make_unique<tracked>(vertex_limit(data[1]));
    const int times = 1 + (history & 3);
    drawer.draw(*t);
    for (int k = 1; k < times; ++k) {
        go_on(t, (history >> (k == 2 ? 5 : 2)) % 8 % 5, drawer);
        drawer.draw(*t);
    }
    return 0;
}
