// The survey's own measuring tools, and a fixed subset of its lines held to today's figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "holder/vertex_sink.h"
#include "polyline/thickness.h"
#include "survey/survey.h"

namespace {

using namespace survey;

double sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

line straight(std::vector<Vec2> points, double width, signed char joint, signed char cap, bool closed = false) {
    line l;
    l.points = std::move(points);
    l.widths.assign(l.points.size(), width);
    l.colors.assign(l.points.size(), Color{0, 0, 0, 1});
    l.opt.joint_style = joint;
    l.opt.cap = cap;
    l.opt.closed = closed;
    return l;
}

constexpr double pi = 3.14159265358979323846;

// The pixel covering [x, x + 1) x [y, y + 1) in the frame.
std::size_t index(const frame& f, int x, int y) { return static_cast<std::size_t>(y - f.y0) * f.w + (x - f.x0); }

// The exact stroke's ink is the area of the ideal shape, whatever the pixel grid.
TEST(SurveyIdeal, InkIsTheAreaOfTheShape) {
    using namespace meshpanel;
    struct shape {
        const char* what;
        line l;
        double area;
    } cases[] = {
        {"butt", straight({{10.3, 20.7}, {50.3, 20.7}}, 4, LJ_miter, LC_butt), 40 * 4},
        {"square cap", straight({{10.3, 20.7}, {50.3, 20.7}}, 4, LJ_miter, LC_square), 44 * 4},
        {"round cap", straight({{10.3, 20.7}, {50.3, 20.7}}, 4, LJ_miter, LC_round), 40 * 4 + pi * 4},
        {"fading cap", straight({{10.3, 20.7}, {50.3, 20.7}}, 4, LJ_miter, LC_fade), 39 * 4},
        // A right angle: two arms plus the square of the outer corner (miter), half of it
        // (bevel), a quarter disc (round).
        {"miter", straight({{10, 10}, {40, 10}, {40, 40}}, 6, LJ_miter, LC_butt), 30 * 6 + 30 * 6 - 9 + 9},
        {"bevel", straight({{10, 10}, {40, 10}, {40, 40}}, 6, LJ_bevel, LC_butt), 30 * 6 + 30 * 6 - 9 + 4.5},
        {"round", straight({{10, 10}, {40, 10}, {40, 40}}, 6, LJ_round, LC_butt), 30 * 6 + 30 * 6 - 9 + pi * 9 / 4},
        // An exact reversal with round joints: the half disc, the arms one on the other.
        {"reversal", straight({{10, 10}, {40, 10}, {20, 10}}, 6, LJ_round, LC_butt), 30 * 6 + pi * 9 / 2},
        // A closed square, repeated first point dropped: the outer square less the inner one.
        {"closed", straight({{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}}, 2, LJ_miter, LC_butt, true), 32 * 32 - 28 * 28},
    };
    for (const shape& c : cases) {
        const frame f = frame_of(c.l);
        // Supersampling errs by a sliver of a pixel along each edge.
        EXPECT_NEAR(sum(ideal_stroke(c.l, f).t), c.area, 0.25) << c.what;
    }
}

// The exact coverage itself scores clean; each fault planted in it is found by its own rule
// and no other.
TEST(SurveyScore, EachPlantedFaultIsFoundByItsRule) {
    using namespace meshpanel;
    const line opaque = straight({{10, 20}, {60, 20}}, 4, LJ_miter, LC_butt);
    line translucent = opaque;
    translucent.alpha = 0.5;
    // A cross: the second stroke comes back over the first far along the line.
    line cross = straight({{10, 20}, {60, 20}, {60, 40}, {35, 40}, {35, 5}}, 4, LJ_miter, LC_butt);
    cross.alpha = 0.5;
    struct planted {
        const char* what;
        const line* l;
        void (*plant)(std::vector<double>& cov, const frame& f);
        int hole, spill, gap, dark;
    };
    const planted cases[] = {
        {"clean", &opaque, [](std::vector<double>&, const frame&) {}, 0, 0, 0, 0},
        // The centre row's pixel at x = 30 lies 2 px inside the edge.
        {"hole", &opaque, [](std::vector<double>& c, const frame& f) { c[index(f, 30, 20)] = 0.5; }, 1, 0, 0, 0},
        // Two pixels at 3.5 px above the line's edge.
        {"spill", &opaque, [](std::vector<double>& c, const frame& f) { c[index(f, 30, 14)] = c[index(f, 31, 14)] = 0.3; },
         0, 2, 0, 0},
        // Nothing drawn over 10 px of the line: the probes there, and the core's pixels, are missing.
        {"gap", &opaque,
         [](std::vector<double>& c, const frame& f) {
             for (int y = 17; y < 23; ++y)
                 for (int x = 30; x < 40; ++x) c[index(f, x, y)] = 0;
         },
         20, 0, 9, 0},
        // Drawn twice over where the pieces overlap: 1.6 of the single coverage.
        {"dark", &translucent, [](std::vector<double>& c, const frame& f) { c[index(f, 30, 20)] = 1.6; }, 0, 0, 0, 1},
        {"true crossing", &cross, [](std::vector<double>& c, const frame& f) { c[index(f, 35, 20)] = 2; }, 0, 0, 0, 0},
    };
    for (const planted& p : cases) {
        const frame f = frame_of(*p.l);
        const ideal exact = ideal_stroke(*p.l, f);
        std::vector<double> cov = exact.t;
        p.plant(cov, f);
        const score s = score_line(*p.l, f, exact, cov);
        EXPECT_EQ(s.hole, p.hole) << p.what;
        EXPECT_EQ(s.spill, p.spill) << p.what;
        EXPECT_EQ(s.gap, p.gap) << p.what;
        EXPECT_EQ(s.dark, p.dark) << p.what;
    }
}

// A joint drawn a little darker than the sides is a seam, too faint to count as dark; the
// same excess along a side raises the bar the joint is held to instead.
TEST(SurveyScore, AJointDarkerThanItsSidesIsASeam) {
    using namespace meshpanel;
    line l = straight({{10, 20}, {60, 20}, {60, 70}}, 6, LJ_miter, LC_butt);
    l.alpha = 0.5;
    const frame f = frame_of(l);
    const ideal exact = ideal_stroke(l, f);
    struct planted {
        const char* what;
        std::vector<std::pair<int, int>> darker;  // pixels drawn 0.05 above single coverage
        bool seamed;
    } cases[] = {
        {"clean", {}, false},
        {"joint", {{59, 20}}, true},
        {"joint and side", {{59, 20}, {35, 20}}, false},
        {"side", {{35, 20}}, false},
    };
    for (const planted& c : cases) {
        std::vector<double> cov = exact.t;
        for (auto [x, y] : c.darker) cov[index(f, x, y)] += 0.05;
        const score s = score_line(l, f, exact, cov);
        EXPECT_EQ(s.seamed(), c.seamed) << c.what << " " << s.seam;
        EXPECT_EQ(s.dark, 0) << c.what;
    }
}

// A quad split into two triangles covers every pixel centre once: a centre on the shared
// diagonal or on the quad's own edges is neither lost nor blended twice.
TEST(SurveyRaster, SharedEdgesAreFilledOnce) {
    const frame f{0, 0, 8, 8};
    // Corners on pixel centres, so that centres lie exactly on every edge and the diagonal.
    const std::vector<float> xy = {1.5f, 1.5f, 6.5f, 1.5f, 6.5f, 6.5f, 1.5f, 1.5f, 6.5f, 6.5f, 1.5f, 6.5f};
    const std::vector<float> rgba(24, 0.5f);
    const drawn d = rasterise({{meshpanel::draw_triangles, xy, rgba}}, f);
    for (double c : d.cover) EXPECT_TRUE(c == 0 || c == 0.5) << c;
    // Of the 6 x 6 centres on and inside the quad, the top-left rule keeps 5 x 5.
    EXPECT_EQ(std::count(d.cover.begin(), d.cover.end(), 0.5), 25);
}

// Blended once, two overlapping triangles leave the larger alpha where both reach, in the
// colour of the first; each blended over the other, they leave 1 - (1 - a)(1 - b).
TEST(SurveyRaster, BlendingOnceKeepsTheLargestAlphaAndTheFirstColour) {
    const frame f{0, 0, 8, 8};
    const std::vector<float> xy = {0, 0, 8, 0, 0, 8};
    auto flat = [](float r, float a) { return std::vector<float>{r, 0, 0, a, r, 0, 0, a, r, 0, 0, a}; };
    const std::vector<vertex_draw> draws = {{meshpanel::draw_triangles, xy, flat(1, 0.25f)},
                                            {meshpanel::draw_triangles, xy, flat(0, 0.5f)}};
    const drawn once = rasterise(draws, f, blending::once);
    const drawn each = rasterise(draws, f, blending::each);
    EXPECT_DOUBLE_EQ(once.cover[0], 0.5);
    // Red over white at alpha 0.5; the second triangle's black would halve the red too.
    EXPECT_FLOAT_EQ(once.rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(once.rgb[1], 0.5f);
    EXPECT_DOUBLE_EQ(each.cover[0], 1 - 0.75 * 0.5);
    EXPECT_DOUBLE_EQ(once.cover[f.size() - 1], 0) << "a pixel no triangle reaches";
    EXPECT_FLOAT_EQ(once.rgb[3 * (f.size() - 1)], 1.0f);
}

// A chart on whole pixels under a pixel wide: a slanted step of one pixel across between two
// vertical hairline steps, turning sharply at both ends. Its midpoint, where the pieces meet,
// is a pixel centre on its centre line and on the hairline's edge. Each slanted core was cut
// where its far core line crosses the hairline's inner edge, which is that midpoint, and so
// ended in a vertex on the line the next piece's core ends on with one straight edge: by the
// fill rule neither piece took the centre, and the pixel kept only the hairline's core. It has
// the slanted step's core as well, whatever the joint, the line drawn either way round.
TEST(SurveyRaster, ASlantedUnitStepBetweenHairlinesCoversItsMidpoint) {
    for (const double width : {0.5, 0.75})
        for (const signed char joint : {meshpanel::LJ_miter, meshpanel::LJ_bevel, meshpanel::LJ_round})
            for (const bool reversed : {false, true}) {
                std::vector<Vec2> points = {{134, 141}, {138, 146}, {139, 145}, {139, 150}, {140, 147}};
                if (reversed) std::reverse(points.begin(), points.end());
                const line l = straight(points, width, joint, meshpanel::LC_fade);
                const frame f = frame_of(l);
                const drawn d = draw_line(default_geometry(), l, f);
                // Both cores at alpha `width`, one over the other.
                EXPECT_GE(d.cover[index(f, 138, 145)], 0.99 * (1 - (1 - width) * (1 - width)))
                    << "width " << width << " joint " << int(joint) << (reversed ? " reversed" : "");
            }
}

// A chart on whole pixels: a vertical step of one pixel between slanted ones, a hairline (a
// hard core, no fade) turning sharply onto a slanted segment with a fade. The inner fade
// corner mirrored from the tip lay a dozen times the tip's length out and was taken back to
// the inner core corner, so the slanted segment's inner rim ended in a point there, and the
// pixel inside the turn beside the joint, a quarter pixel from the slanted centre line, was
// left empty. It has at least what the slanted segment's own core and fade put there,
// whatever the joint, the line drawn either way round.
TEST(SurveyRaster, AHairlineStepOntoASlantedOneKeepsTheInnerRimAtTheJoint) {
    const Vec2 joint_point{36, 168}, slanted_end{40, 170};
    // The pixel centre (36.5, 168.5) from the slanted centre line.
    const double d = std::fabs((slanted_end.x - joint_point.x) * 0.5 - (slanted_end.y - joint_point.y) * 0.5) /
                     std::hypot(slanted_end.x - joint_point.x, slanted_end.y - joint_point.y);
    for (const double width : {0.5, 0.75, 1.0})
        for (const signed char joint : {meshpanel::LJ_miter, meshpanel::LJ_bevel, meshpanel::LJ_round})
            for (const bool reversed : {false, true}) {
                std::vector<Vec2> points = {{34, 170}, {36, 169}, joint_point, slanted_end, {40, 166}};
                if (reversed) std::reverse(points.begin(), points.end());
                const line l = straight(points, width, joint, meshpanel::LC_fade);
                const frame f = frame_of(l);
                const drawn drawing = draw_line(default_geometry(), l, f);
                double t = 0, r = 0;
                meshpanel::determine_t_r(width, t, r);
                // A thin line keeps the table's thinnest core; its alpha is scaled by the width.
                const double own = std::min(width, 1.0) * std::clamp(1 - (d - t) / r, 0.0, 1.0);
                EXPECT_GE(drawing.cover[index(f, 36, 168)], 0.95 * own)
                    << "width " << width << " joint " << int(joint) << (reversed ? " reversed" : "");
            }
}

// Today's figures for the fixed subset, family by family: lines with a visible defect (of the
// 24 opaque), lines with dark pixels (of the 12 translucent), the mean MAE, and lines that
// print a message. They are ceilings, a guard against regressions while the tessellator's
// mends are under way: each mend lowers its families' rows to what it measures, until they
// reach the targets (a defect on at most 2 % of lines, MAE at most 0.045, no messages).
struct ceiling {
    int family;
    int defect_lines;
    int dark_lines;
    double mae;
    int message_lines;
};
const ceiling ceilings[] = {
    {fam_loops, 0, 4, 0.0206, 0},
    {fam_polygons, 0, 4, 0.0211, 0},
    {fam_charts, 4, 11, 0.0903, 0},
    {fam_mouse, 0, 12, 0.012, 0},
    {fam_gps, 0, 12, 0.0285, 0},
    {fam_brush, 3, 12, 0.0163, 0},
    {fam_thin, 1, 4, 0.0665, 0},
    {fam_glyphs, 0, 7, 0.0191, 0},
    {fam_icons, 0, 3, 0.0346, 0},
};
constexpr int subset_lines = 36;  // every joint with every cap, opaque twice and translucent once
constexpr std::uint64_t subset_seed = 1;

struct figures {
    int defect_lines = 0, dark_lines = 0, seam_lines = 0, message_lines = 0, drawn = 0;
    double mae = 0;
};

figures measure_family(const geometry& g, int family, blending blend = blending::each) {
    std::vector<score> scores(subset_lines);
    std::vector<int> messages(subset_lines, 0);
    std::vector<char> translucent(subset_lines, 0), drawn(subset_lines, 0);
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i; (i = next++) < subset_lines;) {
                const line l = make_line(family, i, subset_seed);
                if (l.points.size() < 2) continue;
                const frame f = frame_of(l);
                const survey::drawn d = draw_line(g, l, f, blend);
                scores[i] = score_line(l, f, ideal_stroke(l, f), over_alpha(l, d.cover));
                messages[i] = d.messages;
                translucent[i] = l.alpha < 1;
                drawn[i] = 1;
            }
        });
    for (std::thread& t : threads) t.join();
    figures out;
    for (int i = 0; i < subset_lines; ++i) {
        if (!drawn[i]) continue;
        ++out.drawn;
        if (translucent[i]) out.dark_lines += scores[i].dark > 0;
        else out.defect_lines += scores[i].visible();
        out.message_lines += messages[i] > 0;
        out.seam_lines += scores[i].seamed();
        out.mae += scores[i].mae();
    }
    if (out.drawn) out.mae /= out.drawn;
    return out;
}

TEST(SurveySubset, NoFamilyDrawsWorseThanItsCeiling) {
    for (const ceiling& c : ceilings) {
        if (c.family == fam_glyphs && survey_fonts().empty()) {
            std::printf("glyphs: skipped, no fonts (the survey is built without FreeType or DejaVu)\n");
            continue;
        }
        const figures m = measure_family(default_geometry(), c.family);
        std::printf("%-9s defect lines %2d, dark lines %2d, MAE %.5f, message lines %2d\n", family_name(c.family),
                    m.defect_lines, m.dark_lines, m.mae, m.message_lines);
        EXPECT_EQ(m.drawn, subset_lines) << family_name(c.family);
        EXPECT_LE(m.defect_lines, c.defect_lines) << family_name(c.family);
        EXPECT_LE(m.dark_lines, c.dark_lines) << family_name(c.family);
        EXPECT_LE(m.mae, c.mae) << family_name(c.family);
        EXPECT_LE(m.message_lines, c.message_lines) << family_name(c.family);
    }
}

// The compact geometry's figures for the same subset, the plain lines too: lines with a
// visible defect (of 24), with dark pixels (of 12), with a joint seam (of 36), and the mean MAE.
// Ceilings again, for a geometry of its own: it prints no message on any of these lines.
struct compact_ceiling {
    int family;
    int defect_lines;
    int dark_lines;
    int seam_lines;
    double mae;
};
const compact_ceiling compact_ceilings[] = {
    {fam_loops, 0, 2, 1, 0.0167},
    {fam_polygons, 0, 2, 3, 0.0094},
    {fam_charts, 0, 8, 7, 0.0144},
    {fam_mouse, 0, 10, 11, 0.0069},
    {fam_gps, 0, 12, 2, 0.0244},
    {fam_brush, 0, 12, 12, 0.0081},
    {fam_thin, 0, 2, 0, 0.0129},
    {fam_glyphs, 0, 5, 5, 0.0096},
    {fam_icons, 0, 2, 1, 0.0075},
    {fam_plain, 0, 1, 0, 0.0079},
};

// Each family's figures, the compact geometry's lines blended as `blend` says, held to its ceiling.
template <std::size_t N>
void expect_compact_within(const compact_ceiling (&ceilings)[N], blending blend) {
    for (const compact_ceiling& c : ceilings) {
        if (c.family == fam_glyphs && survey_fonts().empty()) {
            std::printf("glyphs: skipped, no fonts (the survey is built without FreeType or DejaVu)\n");
            continue;
        }
        const figures m = measure_family(compact_geometry(), c.family, blend);
        std::printf("%-9s defect lines %2d, dark lines %2d, seam lines %2d, MAE %.5f, message lines %2d\n",
                    family_name(c.family), m.defect_lines, m.dark_lines, m.seam_lines, m.mae, m.message_lines);
        EXPECT_EQ(m.drawn, subset_lines) << family_name(c.family);
        EXPECT_LE(m.defect_lines, c.defect_lines) << family_name(c.family);
        EXPECT_LE(m.dark_lines, c.dark_lines) << family_name(c.family);
        EXPECT_LE(m.seam_lines, c.seam_lines) << family_name(c.family);
        EXPECT_LE(m.mae, c.mae) << family_name(c.family);
        EXPECT_EQ(m.message_lines, 0) << family_name(c.family);
    }
}

TEST(SurveySubset, TheCompactGeometryDrawsNoWorseThanItsCeiling) { expect_compact_within(compact_ceilings, blending::each); }

// The compact geometry with its translucent lines drawn with single coverage: each pixel
// blends once, so dark pixels and seams are only where one triangle passes the exact coverage.
// Lines with a visible defect (of 24), with dark pixels (of 12), with a joint seam (of 36),
// and the mean MAE.
const compact_ceiling single_ceilings[] = {
    {fam_loops, 0, 0, 0, 0.0110},  {fam_polygons, 0, 0, 0, 0.0095}, {fam_charts, 0, 2, 0, 0.0149},
    {fam_mouse, 0, 1, 0, 0.0064},  {fam_gps, 0, 0, 0, 0.0176},      {fam_brush, 0, 2, 0, 0.0075},
    {fam_thin, 0, 1, 0, 0.0108},   {fam_glyphs, 0, 0, 0, 0.0096},   {fam_icons, 0, 0, 0, 0.0075},
    {fam_plain, 0, 0, 0, 0.0079},
};

TEST(SurveySubset, SingleCoverageDrawsNoWorseThanItsCeiling) { expect_compact_within(single_ceilings, blending::once); }

}  // namespace
