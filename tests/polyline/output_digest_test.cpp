// Everything the tessellator hands on, condensed into digests and held against the values it
// gave before it was made faster: every draw's mode, count and the bits of every position
// and colour, every message, and the triangles a triangle batch records from the same lines, for
// seeded random polylines across every joint style, cap, closed or open, fade option, miter
// limit, display density and input form. A change of a single bit anywhere changes a digest.
//
// The generator below is this file's own and uses no trigonometry, so the input is the same
// on every architecture. x86-64 and 32-bit x86 with SSE2 agree on the output but for one
// round joint of the reversal family, whose arc the 32-bit libm's trigonometry rounds
// differently: that family has digests of its own there. When the geometry is changed on
// purpose, MESHPANEL_PRINT_DIGESTS=1 prints the new values.
#include "polyline/polyline.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "holder/messages.h"
#include "holder/triangle_batch.h"
#include "holder/vertex_array_holder.h"
#include "holder/vertex_sink.h"
#include "polyline/batch_polyline.h"
#include "tests/support/digest.h"

using namespace meshpanel;

namespace {

struct digest_sink : vertex_sink {
    digest* d = nullptr;
    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        d->word(static_cast<std::uint64_t>(mode));
        d->word(static_cast<std::uint64_t>(count));
        d->bytes(xy, sizeof(float) * 2 * static_cast<std::size_t>(count));
        d->bytes(rgba, sizeof(float) * 4 * static_cast<std::size_t>(count));
    }
};

// Messages go into the digest of the case being drawn.
digest* message_digest = nullptr;
void digest_message(const char* text) {
    if (message_digest) message_digest->bytes(text, std::strlen(text) + 1);
}

enum class family { long_segments, short_segments, mixed, reversal, near_reversal, zigzag, coincident, gaps, count };
const char* const family_names[] = {"long_segments", "short_segments", "mixed", "reversal", "near_reversal", "zigzag", "coincident", "gaps"};

struct line_case {
    std::vector<Vec2> points;
    std::vector<Color> colors;
    std::vector<double> widths;
    polyline_opt opt{};
    int form = 0;      // 0 Vec2 arrays, 1 doubles, 2 floats, 3 one colour and width (doubles)
    double ppi = 0;    // 0: the global density
};

Vec2 step(const Vec2& p, const Vec2& d, double len) { return Vec2{p.x + d.x * len, p.y + d.y * len}; }

double pick_width(generator& g) {
    const double u = g.unit();
    if (u < 0.04) return 0.0;
    if (u < 0.06) return -1.0;
    if (u < 0.07) return std::numeric_limits<double>::quiet_NaN();
    if (u < 0.35) return g.uniform(0, 1.7);
    if (u < 0.6) return g.uniform(1.7, 6.5);
    return std::exp(g.uniform(std::log(6.5), std::log(400.0)));
}

void pick_options(generator& g, polyline_opt& opt) {
    static const signed char styles[] = {LJ_miter, LJ_bevel, LJ_round, 7};
    static const signed char caps[] = {LC_fade, LC_butt, LC_round, LC_square};
    static const double limits[] = {ostrel_default_miter_limit, ostrel_default_miter_limit, 0.5, 1, 1.5, 3, 30,
                                    std::numeric_limits<double>::quiet_NaN()};
    opt.joint_style = styles[g.below(4)];
    opt.cap = caps[g.below(4)];
    opt.closed = g.chance(0.25);
    opt.fade_scaled = g.chance(0.4);
    const double u = g.unit();
    opt.fade_scale = u < 0.1 ? 0.0 : u < 0.13 ? -1.0 : u < 0.15 ? std::numeric_limits<double>::infinity()
                                                                : g.uniform(0.2, 4);
    opt.cap_fade_unscaled = g.chance(0.3);
    opt.side_fade_unscaled = g.chance(0.3);
    opt.miter_limit = limits[g.below(8)];
}

void build_points(generator& g, family f, int n, double w, std::vector<Vec2>& out) {
    const double far = g.chance(0.3) ? 1e6 : 1e3;
    Vec2 p{g.uniform(-far, far), g.uniform(-far, far)};
    Vec2 d = g.direction();
    out.push_back(p);
    for (int i = 1; i < n; ++i) {
        double len = w * g.uniform(2, 20);
        switch (f) {
        case family::short_segments: len = w * g.uniform(0.1, 2); break;
        case family::mixed: len = g.chance(0.5) ? w * g.uniform(0.1, 2) : len; break;
        case family::reversal:
            if (i == 2) d = Vec2{-d.x, -d.y};
            break;
        case family::near_reversal:
            if (i == 2) {
                const double size = std::pow(10.0, g.uniform(-9, -1.5));
                const double e = g.chance(0.5) ? size : -size;
                d = Vec2{-d.x - e * d.y, -d.y + e * d.x};
            }
            break;
        case family::zigzag: {
            len = w * g.uniform(0.05, 10);
            if (!g.chance(0.5)) len = -len;
            break;
        }
        case family::coincident: {
            const double u = g.unit();
            len = u < 0.3 ? 0.0 : u < 0.6 ? std::pow(10.0, g.uniform(-9, -3)) : w * g.uniform(0.1, 10);
            break;
        }
        default: break;
        }
        const bool keep_direction = f == family::reversal || f == family::near_reversal ? i != 3 && i <= 2
                                    : f == family::zigzag                              ? true
                                                                                       : false;
        if (i > 1 && !keep_direction) d = g.direction();
        p = step(p, d, len);
        out.push_back(p);
    }
    if (f == family::gaps) {
        const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
        for (int k = g.below(3) + 1; k > 0; --k) out[static_cast<std::size_t>(g.below(n))].y = bad[g.below(2)];
    }
}

line_case make_case(generator& g, family f, int longest) {
    line_case c;
    pick_options(g, c.opt);
    const double width = pick_width(g);
    const int n = 1 + g.below(longest);
    build_points(g, f, n, width > 1 ? width : 1, c.points);
    const bool varying = g.chance(0.3);
    for (int i = 0; i < n; ++i) {
        c.widths.push_back(varying ? width * g.uniform(0.5, 1.5) : width);
        Color k{static_cast<float>(g.unit()), static_cast<float>(g.unit()), static_cast<float>(g.unit()),
                static_cast<float>(g.uniform(0.2, 1))};
        if (g.chance(0.01)) k.g = std::numeric_limits<float>::quiet_NaN();
        c.colors.push_back(k);
    }
    c.form = g.below(4);
    const double u = g.unit();
    c.ppi = u < 0.8 ? 0 : u < 0.9 ? 72 : 220;
    return c;
}

void draw_case(const line_case& c) {
    const std::size_t n = c.points.size();
    std::vector<double> doubles;
    std::vector<float> floats;
    for (const Vec2& p : c.points) {
        doubles.insert(doubles.end(), {p.x, p.y});
        floats.insert(floats.end(), {static_cast<float>(p.x), static_cast<float>(p.y)});
    }
    switch (c.form) {
    case 0: polyline(c.points.data(), c.colors.data(), c.widths.data(), static_cast<int>(n), &c.opt); break;
    case 1: polyline(doubles.data(), c.colors.data(), c.widths.data(), n, &c.opt); break;
    case 2: polyline(floats.data(), c.colors.data(), c.widths.data(), n, &c.opt); break;
    default: polyline(doubles.data(), n, c.colors[0], c.widths[0], &c.opt); break;
    }
}

void draw_case_with_density(const line_case& c) {
    if (c.ppi == 0) {
        draw_case(c);
        return;
    }
    const scoped_display_ppi density(c.ppi);
    draw_case(c);
}

// The batch's triangles as drawn: each corner's position and colours, in the order of the
// indices. Which equal vertices share an index is the cache's business and may change.
void add_batch(digest& d, const triangle_batch& b) {
    const std::size_t n = b.index_count();
    d.word(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t v = b.indices()[k];
        d.bytes(b.positions() + 2 * v, 2 * sizeof(float));
        d.bytes(b.colors() + 4 * v, 4 * sizeof(float));
        d.bytes(b.colors_rgba8() + 4 * v, 4);
    }
}

struct digests {
    std::uint64_t direct, batch;
};

// The direct path and the batch over `lines` cases of one family; the batch is cleared
// every 50 lines, so both its sharing across lines and its fresh start count.
digests run_family(family f, int lines, int longest, std::uint64_t seed) {
    generator g(seed);
    digest direct, batched;
    digest_sink sink;
    sink.d = &direct;
    triangle_batch batch;
    for (int k = 0; k < lines; ++k) {
        const line_case c = make_case(g, f, longest);
        message_digest = &direct;
        {
            const scoped_vertex_sink into(sink);
            draw_case_with_density(c);
        }
        message_digest = &batched;
        {
            const scoped_vertex_sink into(batch);
            draw_case_with_density(c);
        }
        if (k % 50 == 49) {
            add_batch(batched, batch);
            batch.clear();
        }
    }
    add_batch(batched, batch);
    message_digest = nullptr;
    return {direct.h, batched.h};
}

// The benchmark's kind of line: long, so that every holder runs full and flushes.
digests run_long_walks() {
    generator g(77);
    digest direct, batched;
    digest_sink sink;
    sink.d = &direct;
    triangle_batch batch;
    for (const signed char style : {LJ_miter, LJ_bevel, LJ_round})
        for (const double width : {1.0, 2.5, 6.0, 20.0}) {
            std::vector<Vec2> p{Vec2{2000, 2000}};
            for (int i = 1; i < 3000; ++i) {
                const double len = g.uniform(2, 12);  // drawn before the direction, as measured
                p.push_back(step(p.back(), g.direction(), len));
            }
            polyline_opt opt{};
            opt.joint_style = style;
            const Color color{0.1f, 0.3f, 0.8f, 1.0f};
            message_digest = &direct;
            {
                const scoped_vertex_sink into(sink);
                polyline(p.data(), p.size(), color, width, &opt);
            }
            message_digest = &batched;
            batch.clear();
            polyline(batch, p.data(), p.size(), color, width, &opt);
            add_batch(batched, batch);
        }
    message_digest = nullptr;
    return {direct.h, batched.h};
}

// A point within lo..hi on both axes, its y drawn first. The arguments of one call are
// evaluated in no set order, so each draw that the digests depend on is a statement of its
// own, in the order in which the digests were measured.
Point random_point(generator& g, double lo, double hi) {
    const double y = g.uniform(lo, hi);
    return Point(g.uniform(lo, hi), y);
}

// Holders used directly: random pushes, doubled pushes, appends and flushes in every mode,
// past the capacity again and again.
std::uint64_t run_holder_sequences() {
    generator g(4242);
    digest d;
    digest_sink sink;
    sink.d = &d;
    message_digest = &d;
    const scoped_vertex_sink into(sink);
    static const int modes[] = {draw_points, draw_lines, draw_line_loop, draw_line_strip, draw_triangles,
                                draw_triangle_strip, draw_triangle_fan, draw_quads, draw_quad_strip, draw_polygon};
    for (int s = 0; s < 300; ++s) {
        vertex_array_holder h;
        vertex_array_holder other;
        h.set_gl_draw_mode(modes[g.below(10)]);
        for (int k = g.below(12); k > 0; --k) {
            const bool repeat = g.chance(0.5);
            other.push(random_point(g, 0, 99), Color{0.5f, 0.25f, 1, 1}, repeat);
        }
        for (int op = 0; op < 1200; ++op) {
            const Point P = random_point(g, -500, 500);
            const Color C{static_cast<float>(g.unit()), 0.5f, 0.25f, static_cast<float>(g.unit())};
            const int what = g.below(100);
            if (what < 70) {
                d.word(static_cast<std::uint64_t>(h.push(P, C, g.chance(0.3))));
            } else if (what < 80) {
                bool repeat[3];
                for (int k = 2; k >= 0; --k) repeat[k] = g.chance(0.5);
                h.push3(P, P * 0.5, P * 0.25, C, C, C, repeat[0], repeat[1], repeat[2]);
            } else if (what < 88) {
                h.repeat_next_push = true;
            } else if (what < 92) {
                h.repeat_last_push();
            } else if (what < 95) {
                h.push(other);
            } else if (what < 97) {
                h.draw_and_flush();
            } else if (h.get_count() >= 3) {
                // Only slots below the count hold what was pushed.
                const Point e = h.get_relative_end(-1 - g.below(3));
                d.bytes(&e, sizeof e);
            }
        }
        h.draw();
    }
    message_digest = nullptr;
    return d.h;
}

struct expected_family {
    family f;
    int lines, longest;
    std::uint64_t direct, batch;
    // On 32-bit x86, where they differ (else 0). The C library's std::exp and std::pow are
    // other code there and give a few generated lines another last bit, which shows in the
    // reversal family's draws; from the same points the tessellator draws the same bits.
    std::uint64_t direct_32, batch_32;
};

constexpr bool on_32_bit_x86 = sizeof(void*) == 4;

// The output of the tessellator as it was before it was made faster (with the tapered-joint
// and cap mends that came after it measured on that code too).
const expected_family expected_families[] = {
    {family::long_segments, 6000, 9, 0x7bc1ce91decc46cau, 0xe2cc0e70b4343a80u, 0, 0},
    {family::short_segments, 6000, 9, 0xe608af920f3e8835u, 0xe02becd67276708fu, 0, 0},
    {family::mixed, 6000, 12, 0x165c457a8ebace3fu, 0x9c853ddcc73f0db2u, 0, 0},
    {family::reversal, 6000, 6, 0xe9ab3f24b8493120u, 0x5a0d2a48103bc5f8u, 0x2d96660d12bdd2ceu, 0x149d652cfa13b589u},
    {family::near_reversal, 6000, 6, 0xdab6beada4c52e0cu, 0xc1a0b5be745a20e2u, 0, 0},
    {family::zigzag, 6000, 9, 0x0b33576e38f3c8e8u, 0x65b83df0d483c917u, 0, 0},
    {family::coincident, 6000, 9, 0x4eb1b826b334ac28u, 0x116264ad8f8ffcd4u, 0, 0},
    // Lines with repeated points are drawn without them since they were measured: 3,955 of
    // the coincident family's lines changed, no other. Exact reversals are drawn as their
    // two arms: 1 line of the reversal family, 3 of the near reversals, 4 zigzags and 1
    // mixed line changed. End segments shorter than their cap leave the long segment its
    // own inner corner: 2 long-segment lines, 365 short-segment, 268 mixed, 1 reversal,
    // 1 near reversal, 50 zigzag, 769 coincident and 2 gaps lines changed. Where the widths
    // change at a joint, the inner corners are where the inner edges cross: 904, 540, 901,
    // 555, 572, 27, 412 and 572 lines of the families in their order here changed. Fade
    // corners where the fade edges cross, where one segment has no fade at the joint or the
    // widths change: 1, 11, 23, 3, 3, 7, 5 and 4 lines changed. No message where a core
    // runs back past its joint: 1 mixed, 1 near-reversal, 22 zigzag and 1 coincident line
    // lost theirs, their vertices the same. Inner corners beyond the far ends of both
    // segments drawn back to the nearer far end: 22, 2,165, 1,154, 330, 324, 705, 971 and 7
    // lines changed, and the long walks (steps of 2 to 12 px at widths up to 20). The miter
    // tip where the outer edges at the joint's own width cross, where the widths change: 266,
    // 686, 743, 417, 397, 577, 466 and 149 lines changed, each one whose widths vary. Where
    // the cores cross, the short segment's all but flat end triangle drawn as well: 1,081,
    // 3,190, 3,157, 3,135, 3,705, 3,752, 1,008 and 337 lines changed, and the long walks.
    // An end segment exactly as long as its cap, whose core ends on the joint point, is short
    // too: 1 short-segment and 2 zigzag lines changed. Where a line of one width meets an axis
    // at a pixel or less at a gentle turn, a miter tip far beyond the thicker core's gives way
    // to that core's own corner: 3 short-segment, 1 reversal, 1 zigzag and 3 coincident lines
    // changed. Where the inner corner drawn back to the far ends would cut a wedge off a core more
    // than twice as long as the other, the long core keeps its own inner corners: 971
    // short-segment, 443 mixed, 1 near-reversal, 1 zigzag and 701 coincident lines changed, and the
    // long walks. A miter whose segments meet at less than 29 degrees has its rims cut across the
    // tip half a fade beyond its point: 173 long-segment, 182 short-segment, 210 mixed, 74
    // reversal, 80 near-reversal, 88 coincident and 60 gaps lines changed (each one with such a
    // miter, counted line by line), no zigzag, and the long walks, whose random turns make such
    // miters too. A far miter tip beside a hairline along an axis gives way to the thicker core's
    // corner where the widths change too: long-segment and zigzag lines changed (those whose widths
    // vary at such a joint). Where only the fade edges cross beside a core far shorter than the
    // other, the long core keeps its own inner corners as well: 101 short-segment, 35 mixed, 12
    // reversal, 10 near-reversal, 19 zigzag and 12 coincident lines changed (counted line by line),
    // no long-segment or gaps line, and the long walks. Where a short segment's fade edges are
    // crossed and the two inner core edges lie closer than two fades, the gap between them
    // keeps the rims' alpha at its middle instead of fading out there: 911 long-segment, 1,230
    // short-segment, 1,404 mixed, 462 reversal, 412 near-reversal, 148 zigzag, 401 coincident
    // and 327 gaps lines changed (each one with such a joint, counted line by line), and the
    // long walks. Where the cores cross and the fade edges do not, the inner fade corner lies
    // beyond the crossing by the long segment's own fade vector, not the joint's: 6
    // long-segment, 1,092 short-segment, 941 mixed, 115 reversal, 66 near-reversal, 255 zigzag,
    // 213 coincident and 2 gaps lines changed (each one with such a joint, counted line by
    // line), and the long walks. A bevel's rim after an arriving hairline along an axis, whose fade
    // corner is its core corner, is split along the diagonal from the opaque corner: 50
    // long-segment, 49 short-segment, 73 mixed, 31 reversal, 22 near-reversal, 2 zigzag, 54
    // coincident and 16 gaps lines changed in the direct path (counted line by line); the long
    // walks stay the same. A miter onto a last step shorter than its fading cap but longer than half
    // of it keeps the tip the line's own points give, where the long segment's corner had made it a
    // bevel: 1 long-segment, 11 short-segment, 6 mixed and 1 near-reversal line changed (counted
    // line by line), no other, and not the long walks. The same tip where the short step is
    // the first: 8 short-segment and 8 mixed lines changed (counted line by line), no other,
    // and not the long walks. Where a hairline along an axis meets a segment of a line under a
    // pixel wide and that segment's far core line cuts the hairline's inner core edge, the hairline
    // keeps its whole core up to the joint: 1 short-segment, 4 mixed, 1 reversal, 2 near-reversal,
    // 3 zigzag and 11 coincident lines changed (counted line by line), no long-segment or gaps
    // line, and not the long walks. Beside such a hairline the other segment's core runs whole up
    // to the joint as well: the same 22 lines changed again. At a sharp turn between a hairline
    // along an axis and a segment with a fade, the inner fade corner is where the faded segment's
    // inner fade edge meets the hairline's inner edge: 3 mixed, 1 zigzag and 14 coincident lines
    // changed (counted line by line), no other, and not the long walks. A core crossing found on
    // the inner edge of the shorter segment, which named the longer one short and cut its core at
    // its own far line, is no crossing: 300 short-segment, 137 mixed and 19 coincident lines
    // changed (counted line by line), no other, and the long walks (steps of 2 to 12 px at widths
    // up to 20, where a step of a pixel or two beside a long one at a sharp turn has such a
    // crossing). Where the widths change beside a step of less than a pixel and the mirrored inner
    // corner lies past that step's far end only, the long segment's own inner corners are the
    // joint's: 60 short-segment, 108 mixed, 1 zigzag and 364 coincident lines changed (counted line
    // by line), no other; the long walks, of one width, stay the same. (These two mends and the
    // three before them were counted each on its own branch, before the other was merged in.)
    // The same long corners beside a tiny step in a line of one width, at a turn sharper than a
    // right angle, where the long segment is at least as long as its core is thick and the piece
    // has no cap: 42 short-segment, 142 mixed, 2 near-reversal and 540 coincident lines changed
    // (counted line by line), no other, and not the long walks.
    // Closed lines broken by a gap keep their closing segment since they were measured;
    // every other line of the family was checked to draw the same bits as before.
    {family::gaps, 6000, 9, 0xa2364ab05a385e7bu, 0xe95eb13bba02459au, 0, 0},
};
const digests expected_long_walks = {0x369a03beae6862a6u, 0x952df215baa1e7fbu};
const std::uint64_t expected_holder_sequences = 0x5383be11bf195649u;

bool printing() { return std::getenv("MESHPANEL_PRINT_DIGESTS") != nullptr; }

class OutputDigest : public testing::Test {
protected:
    void SetUp() override { previous_ = set_message_handler(&digest_message); }
    void TearDown() override { set_message_handler(previous_); }

private:
    message_handler previous_ = nullptr;
};

TEST_F(OutputDigest, RandomLinesOfEveryFamilyDrawWhatTheyDrew) {
    for (const expected_family& e : expected_families) {
        const digests got = run_family(e.f, e.lines, e.longest, 1000u + static_cast<unsigned>(e.f));
        const char* name = family_names[static_cast<int>(e.f)];
        if (printing())
            std::printf("    {family::%s, %d, %d, 0x%016" PRIx64 "u, 0x%016" PRIx64 "u},\n", name, e.lines,
                        e.longest, got.direct, got.batch);
        const bool own_32 = on_32_bit_x86 && e.direct_32 != 0;
        EXPECT_EQ(got.direct, own_32 ? e.direct_32 : e.direct) << name << ": the direct path's draws changed";
        EXPECT_EQ(got.batch, own_32 ? e.batch_32 : e.batch) << name << ": the batch's mesh changed";
    }
}

TEST_F(OutputDigest, LongWalksDrawWhatTheyDrew) {
    const digests got = run_long_walks();
    if (printing()) std::printf("long walks {0x%016" PRIx64 "u, 0x%016" PRIx64 "u}\n", got.direct, got.batch);
    EXPECT_EQ(got.direct, expected_long_walks.direct);
    EXPECT_EQ(got.batch, expected_long_walks.batch);
}

TEST_F(OutputDigest, HolderSequencesDrawWhatTheyDrew) {
    const std::uint64_t got = run_holder_sequences();
    if (printing()) std::printf("holder sequences 0x%016" PRIx64 "u\n", got);
    EXPECT_EQ(got, expected_holder_sequences);
}

}  // namespace
