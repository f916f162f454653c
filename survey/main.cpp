// The survey program: every family's lines drawn by meshpanel's geometries and stroked by Cairo,
// scored against the exact stroke; prints the table and writes enlarged crops of the worst lines.
//   survey [--lines N] [--seed S] [--jobs J] [--out DIR] [--family NAME] [--geometry pieces|compact|single|both|all]
//          [--line FAMILY:INDEX [--cairo-defects] [--window X,Y] [--probes]] [--list]
// --list prints every line's figures before the table; --line scores one line and writes its
// crop, around Cairo's defects instead of meshpanel's with --cairo-defects, or of the frame's
// pixels X..X+96, Y..Y+96 with --window (another build's crop of the same line, to compare);
// --probes lists its gap probes, each with the segment it lies on and those beside it.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "survey/survey.h"

namespace {

using namespace survey;

// Sizes the arrays that measure() and tally::add() index by a geometry's position in the chosen
// list. Neither checks the bound, so this must be at least as large as the longest list chosen()
// can return.
constexpr int max_geometries = 3;

// The figures of one line, filled by measure(). The pictures are not kept: write_crop() and
// print_probes() rebuild them from family, index and the run's seed.
struct result {
    int family = 0, index = 0;
    signed char joint = 0;
    bool translucent = false;
    std::string kind;
    double width = 0;  // the widest point's
    // mine[g] belongs to the g-th entry of the list chosen() returned, so the same list must be
    // used when measuring and when printing.
    score mine[max_geometries], cairo;
    int messages[max_geometries] = {};
    bool drawn = false;  // false: the generator made no line (the glyph family without fonts)
};

struct options {
    int lines = 1800;
    std::uint64_t seed = 1;
    // 0 stands for no --jobs given, and main() then takes the machine's thread count; parse()
    // raises any given value to at least 1.
    int jobs = 0;
    std::string out = "build/survey";
    // -1 means every family; otherwise the index of the one family that main() queues.
    int family = -1;
    std::string geometry = "both";
    // only_family >= 0 is what switches main() to the single-line mode; only_index is read only
    // there.
    int only_family = -1, only_index = -1;
    bool list = false;
    bool cairo_defects = false;  // the crop's last panel and window follow Cairo's defects
    bool probes = false;         // --line: each gap probe of each geometry
    // -1 means no fixed window. parse() rejects negative coordinates, so testing window_x alone is
    // enough to tell whether a window was given.
    int window_x = -1, window_y = -1;  // the crop's window, fixed (to compare two builds' crops)
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: survey [--lines N] [--seed S] [--jobs J] [--out DIR] [--family NAME] "
                 "[--geometry pieces|compact|single|both|all] [--line FAMILY:INDEX [--cairo-defects] [--window X,Y] "
                 "[--probes]] [--list]\n");
    std::exit(2);
}

// Later options override earlier ones. Anything unknown or malformed that is caught here ends in
// usage(), which does not return, so the code after such a check may rely on it.
options parse(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The flags take no value, so they have to be handled before the next argument is consumed
        // as one.
        if (a == "--list" || a == "--cairo-defects" || a == "--probes") {
            (a == "--list" ? o.list : a == "--probes" ? o.probes : o.cairo_defects) = true;
            continue;
        }
        // Every option from here on needs a value; a last argument without one ends the program
        // with the usage text.
        if (i + 1 >= argc) usage();
        const char* v = argv[++i];
        if (a == "--lines") o.lines = std::max(1, std::atoi(v));
        else if (a == "--seed") o.seed = std::strtoull(v, nullptr, 0);
        else if (a == "--jobs") o.jobs = std::max(1, std::atoi(v));
        else if (a == "--out") o.out = v;
        else if (a == "--family") {
            o.family = family_by_name(v);
            if (o.family < 0) usage();
        } else if (a == "--geometry") o.geometry = v;
        else if (a == "--line") {
            // Splits at the first colon: "NAME:12" gives the family NAME and index 12.
            const char* colon = std::strchr(v, ':');
            if (!colon) usage();
            o.only_family = family_by_name(std::string(v, colon));
            o.only_index = std::atoi(colon + 1);
            if (o.only_family < 0) usage();
        } else if (a == "--window") {
            if (std::sscanf(v, "%d,%d", &o.window_x, &o.window_y) != 2 || o.window_x < 0 || o.window_y < 0) usage();
        } else usage();
    }
    return o;
}

// The geometries drawn, in the table's order: one by name, both geometries blended as GL
// blends by default, or all three.
std::vector<named_geometry> chosen(const std::string& name) {
    std::vector<named_geometry> out;
    for (const named_geometry& n : geometries())
        if (name == "all" || name == n.name || (name == "both" && n.blend == blending::each)) out.push_back(n);
    // A name that matches no geometry is detected here and not in parse(), so the callers always
    // get at least one entry.
    if (out.empty()) usage();
    return out;
}

// Makes one line and scores all the geometries and Cairo against a single exact stroke, so their
// figures are comparable. The worker threads call it concurrently; it writes only to its own
// locals and returns the result by value.
result measure(const std::vector<named_geometry>& gs, int family, int index, std::uint64_t seed) {
    const line l = make_line(family, index, seed);
    result r;
    r.family = family, r.index = index, r.joint = l.opt.joint_style, r.translucent = l.alpha < 1, r.kind = l.kind;
    // With fewer than two points there is nothing to stroke. The result leaves with drawn still
    // false and zero figures, and tally::add() and the --list output skip it.
    if (l.points.size() < 2) return r;
    r.drawn = true;
    // Dereferences the maximum unchecked, so a line with two or more points must also have at
    // least one width.
    r.width = *std::max_element(l.widths.begin(), l.widths.end());
    const frame f = frame_of(l);
    const ideal exact = ideal_stroke(l, f);
    for (std::size_t g = 0; g < gs.size(); ++g) {
        const drawn d = draw_line(gs[g].draw, l, f, gs[g].blend);
        r.messages[g] = d.messages;
        // The geometry's cover goes through over_alpha() before it is scored, while Cairo's cover
        // below is scored as it comes.
        r.mine[g] = score_line(l, f, exact, over_alpha(l, d.cover));
    }
    r.cairo = score_line(l, f, exact, cairo_cover(l, f));
    return r;
}

// What a line is judged by: opaque, its visible defects; translucent, its dark pixels.
int badness(const result& r, const score& s) { return r.translucent ? s.dark : s.hole + s.spill + s.gap; }

// One geometry's figures over a set of lines, or Cairo's.
struct figures {
    // These count lines, not pixels: a line with 300 dark pixels adds 1 to dark. print_row() turns
    // them into percentages.
    int visible = 0, dark = 0, seamed = 0, messages = 0;
    // mae is a running sum that print_row() divides by the number of lines; worst_seam is a
    // maximum.
    double mae = 0, worst_seam = 0;
    // Points into main()'s results vector, which therefore must not be resized or destroyed while
    // a tally is in use.
    const result* worst = nullptr;    // opaque, by visible defect pixels
    const result* darkest = nullptr;  // translucent, by dark pixels
};

// Sums results over one group of lines, such as a family or a joint style. Opaque and translucent
// lines are counted apart because visible is a share of the former and dark a share of the latter.
struct tally {
    // Has to be set to the number of geometries drawn before the first add(); with 1 left in
    // place, mine[1] and mine[2] would stay empty.
    int geometries = 1;
    int opaque = 0, translucent = 0, lines = 0;
    figures mine[max_geometries], cairo;
    void add(const result& r) {
        if (!r.drawn) return;
        ++lines;
        (r.translucent ? translucent : opaque) += 1;
        // The extra last pass, g == geometries, handles Cairo with the same code.
        for (int g = 0; g <= geometries; ++g) {
            const bool is_cairo = g == geometries;
            figures& t = is_cairo ? cairo : mine[g];
            const score& s = is_cairo ? r.cairo : r.mine[g];
            t.seamed += s.seamed();
            if (r.translucent) t.dark += s.dark > 0;
            else t.visible += s.visible();
            // Seams and the error are gathered from opaque and translucent lines alike.
            t.worst_seam = std::max(t.worst_seam, s.seam);
            t.mae += s.mae();
            // Cairo has no message count and no worst line, so the rest is for the geometries
            // only.
            if (is_cairo) continue;
            t.messages += r.messages[g] > 0;
            const result*& best = r.translucent ? t.darkest : t.worst;
            // The first line is taken even if its badness is 0, so a non-null pointer does not
            // imply a defect. The strict comparison keeps the earlier line on a tie, which makes
            // the choice depend only on the order of results.
            if (!best || badness(r, s) > badness(*best, best->mine[g])) best = &r;
        }
    }
};

// An empty group gives 0 instead of a division by zero; 3 of 40 gives 7.5.
double pct(int a, int b) { return b ? 100.0 * a / b : 0.0; }

// The table's columns: each figure for every geometry drawn, then Cairo's where it has one.
void print_header(const char* first, const std::vector<named_geometry>& gs) {
    std::string head = std::string("| ") + first + " | lines |", rule = "|---|---|";
    for (const char* what : {"defect", "dark", "seam", "MAE", "messages"}) {
        for (std::size_t g = 0; g < gs.size(); ++g) {
            // Only the first column of each figure carries its label: geometries A and B give
            // "defect: A | B | Cairo".
            head += " " + std::string(g ? "" : std::string(what) + ": ") + gs[g].name + " |";
            rule += "---|";
        }
        // Messages get no Cairo column; print_row() must leave out the same one, or the cells
        // shift against the header.
        if (std::strcmp(what, "messages") != 0) head += " Cairo |", rule += "---|";
    }
    std::printf("%s\n%s\n", head.c_str(), rule.c_str());
}

void print_row(const char* name, const tally& t, int geometries) {
    std::printf("| %-9s | %5d |", name, t.lines);
    // Applies one cell printer to each geometry in turn and then, if asked, to Cairo, which is the
    // column order of print_header().
    auto each = [&](auto cell, bool with_cairo) {
        for (int g = 0; g < geometries; ++g) cell(t.mine[g]);
        if (with_cairo) cell(t.cairo);
    };
    // The denominators differ: defects are a share of the opaque lines, dark pixels of the
    // translucent ones, and the remaining figures are taken over all lines of the tally.
    each([&](const figures& x) { std::printf(" %5.1f %% |", pct(x.visible, t.opaque)); }, true);
    each([&](const figures& x) { std::printf(" %5.1f %% |", pct(x.dark, t.translucent)); }, true);
    each([&](const figures& x) { std::printf(" %5.1f %% |", pct(x.seamed, t.lines)); }, true);
    each([&](const figures& x) { std::printf(" %.4f |", t.lines ? x.mae / t.lines : 0); }, true);
    each([&](const figures& x) { std::printf(" %5.1f %% |", pct(x.messages, t.lines)); }, false);
    std::printf("\n");
}

void print_worst(const char* name, const tally& t, int g) {
    // Null when the tally holds no opaque line.
    const result* w = t.mine[g].worst;
    if (!w) return;
    // The pixel counts are those of the worst line, but the seam printed beside them is the
    // largest of the whole tally and may come from another line.
    const score& s = w->mine[g];
    std::printf("  %-9s %s:%d %s, %d px (hole %d, spill %d, gap %d); seam at most %.3f\n", name,
                family_name(w->family), w->index, w->kind.c_str(), s.hole + s.spill + s.gap, s.hole, s.spill, s.gap,
                t.mine[g].worst_seam);
}

// An enlarged picture of a line at its worst: the geometry's drawing over white, the exact stroke, Cairo,
// and the defects (hole red, spill blue, dark orange, a gap's probe yellow) over the error.
void write_crop(const options& o, const named_geometry& g, const result& r) {
    // Repeats the steps of measure() from the same family, index and seed, so the picture shows
    // the line that was scored.
    const line l = make_line(r.family, r.index, o.seed);
    const frame f = frame_of(l);
    const ideal exact = ideal_stroke(l, f);
    const drawn d = draw_line(g.draw, l, f, g.blend);
    const std::vector<double> cov = over_alpha(l, d.cover);
    const std::vector<double> cairo = cairo_cover(l, f);
    const std::vector<unsigned char> defects = defect_map(l, f, exact, o.cairo_defects ? cairo : cov);
    // The densest 96 x 96 window of defect pixels, found on a coarse grid.
    constexpr int side = 96, scale = 4, cell = 16;
    // Starting at -1 lets the first window win even with a count of 0, so a line without defects
    // still gets a crop.
    int best = -1, bx = 0, by = 0;
    // The max with 1 gives a frame smaller than 96 pixels one window, starting at 0. A frame 200
    // high has starts below 200 - 96 + 1 = 105, that is 0, 16, up to 96.
    for (int y0 = 0; y0 < std::max(1, f.h - side + 1); y0 += cell)
        for (int x0 = 0; x0 < std::max(1, f.w - side + 1); x0 += cell) {
            int count = 0;
            for (int y = y0; y < std::min(f.h, y0 + side); ++y)
                for (int x = x0; x < std::min(f.w, x0 + side); ++x) count += defects[static_cast<std::size_t>(y) * f.w + x] != px_clean;
            // On equal counts the window found first stays: the topmost, then the leftmost.
            if (count > best) best = count, bx = x0, by = y0;
        }
    if (o.window_x >= 0) bx = o.window_x, by = o.window_y;
    const int panel = side * scale, gapw = 4;
    // Four panels of 96 * 4 = 384 pixels with three gaps of 4 make a picture of 1548 x 384.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4 * panel + 3 * gapw, panel);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Fills everything with grey first; the loops below write only the panels, so this is what
    // shows in the gaps.
    std::memset(data, 0x60, static_cast<std::size_t>(stride) * panel);
    // Turns coverage into ink on white: 0 gives white, 1 black, and values outside that range are
    // clamped.
    auto grey = [](double c) { const double v = 1 - std::clamp(c, 0.0, 1.0); return std::array<double, 3>{v, v, v}; };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int fx = bx + x, fy = by + y;
            // The window can reach past a small frame, or lie outside it with --window. Such
            // pixels have no data to read and are painted a flat grey.
            const bool in = fx < f.w && fy < f.h;
            const std::size_t i = in ? static_cast<std::size_t>(fy) * f.w + fx : 0;
            std::array<double, 3> px[4];
            if (in) {
                px[0] = {d.rgb[3 * i], d.rgb[3 * i + 1], d.rgb[3 * i + 2]};
                px[1] = grey(exact.t[i]);
                px[2] = grey(cairo[i]);
                const double c = o.cairo_defects ? cairo[i] : cov[i];
                // Brightness falls with the error: exact coverage gives 1, an error of 0.25 gives
                // 0.75. Drawn coverage over 1 is cut to 1 first, so the excess does not count as
                // error.
                const double e = 1 - std::min(1.0, std::fabs(std::min(c, 1.0) - exact.t[i]));
                switch (defects[i]) {
                    case px_hole: px[3] = {1, 0, 0}; break;
                    case px_spill: px[3] = {0, 0.3, 1}; break;
                    case px_dark: px[3] = {1, 0.55, 0}; break;
                    // The yellow deepens with the error, because its blue part is e / 2: 0.5 where
                    // the coverage is exact, 0 where it is wholly wrong.
                    case px_gap: px[3] = {1, 0.9, e * 0.5}; break;
                    default: px[3] = {e, e, e}; break;
                }
            } else {
                for (auto& p : px) p = {0.4, 0.4, 0.4};
            }
            for (int k = 0; k < 4; ++k)
                for (int yy = 0; yy < scale; ++yy)
                    for (int xx = 0; xx < scale; ++xx) {
                        // Each source pixel fills a 4 x 4 block in each panel. Panels start 388
                        // pixels apart, at 0, 388, 776 and 1164. Rows advance by Cairo's stride,
                        // which need not equal the width times 4.
                        unsigned char* q = data + (y * scale + yy) * stride + 4 * (k * (panel + gapw) + x * scale + xx);
                        // CAIRO_FORMAT_RGB24 is a native-endian 32-bit word with blue in the low
                        // bits, so this byte order of blue, green, red suits a little-endian
                        // machine. The components must be within 0..1, as nothing clamps them
                        // here.
                        q[0] = static_cast<unsigned char>(std::lround(px[k][2] * 255));
                        q[1] = static_cast<unsigned char>(std::lround(px[k][1] * 255));
                        q[2] = static_cast<unsigned char>(std::lround(px[k][0] * 255));
                        q[3] = 0xff;
                    }
        }
    // Cairo has to be told that the pixels were changed directly, before the surface is used
    // again.
    cairo_surface_mark_dirty(s);
    // The name has no line index, so a later crop with the same geometry, family and opacity
    // replaces the earlier one. The suffix keeps a family's worst opaque and darkest translucent
    // lines apart.
    const std::string path = o.out + "/worst-" + g.name + "-" + family_name(r.family) + (r.translucent ? "-translucent" : "") + ".png";
    if (cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS)
        std::printf("  %s: %s:%d (%s), pixels %d..%d, %d..%d of the frame at %d,%d\n", path.c_str(), family_name(r.family),
                    r.index, r.kind.c_str(), bx, bx + side, by, by + side, f.x0, f.y0);
    cairo_surface_destroy(s);
}

// Each gap probe of one geometry's drawing: where it lies, the segment of the stroke path it
// lies on and the segments beside that one (along an axis or slanted), and the ink drawn and
// exact within its reach.
void print_probes(const options& o, const named_geometry& g, const result& r) {
    const line l = make_line(r.family, r.index, o.seed);
    const frame f = frame_of(l);
    const ideal exact = ideal_stroke(l, f);
    // Draws the geometry anew and passes its cover through over_alpha(), as measure() does before
    // scoring.
    const std::vector<gap_probe> probes = gap_probes(l, f, exact, over_alpha(l, draw_line(g.draw, l, f, g.blend).cover));
    const stroke_path path = path_of(l);
    const int n = static_cast<int>(path.points.size());
    const auto kind = [&](int i) -> const char* {
        // An open path of n points has segments 0..n-2, so the neighbours before the first and
        // after the last are "none". On a closed path the indices wrap: with n = 5, segment -1
        // becomes 4, from point 4 to point 0.
        if (!path.closed && (i < 0 || i + 1 >= n)) return "none";
        const Vec2 a = path.points[(i + n) % n], b = path.points[(i + 1) % n];
        // The comparison is exact, so a segment off the axis by the smallest amount counts as
        // slanted.
        return a.x == b.x || a.y == b.y ? "axis" : "slanted";
    };
    std::printf("  %s: %zu gap probes (segment of the stroke path, before/it/after; ink drawn of exact)\n", g.name,
                probes.size());
    for (const gap_probe& p : probes) {
        // The modulo serves the closing segment, whose end is point 0.
        const Vec2 a = path.points[p.segment], b = path.points[(p.segment + 1) % n];
        std::printf("    (%.2f, %.2f) on %d (%g, %g) -> (%g, %g), %s/%s/%s; %.3f of %.3f\n", p.at.x, p.at.y, p.segment, a.x,
                    a.y, b.x, b.y, kind(p.segment - 1), kind(p.segment), kind(p.segment + 1), p.drawn, p.ideal);
    }
}

}  // namespace

// Runs in one of two modes: a single line's figures and crops, or the full survey, which measures
// everything in parallel and then tallies and prints on this thread alone.
int main(int argc, char** argv) {
    const options o = parse(argc, argv);
    const std::vector<named_geometry> gs = chosen(o.geometry);
    const int ng = static_cast<int>(gs.size());
    if (o.only_family >= 0) {
        const result r = measure(gs, o.only_family, o.only_index, o.seed);
        std::printf("%s:%d %s%s:\n", family_name(r.family), r.index, r.kind.c_str(), r.translucent ? " (translucent)" : "");
        // As in tally::add(), the pass with g == ng stands for Cairo.
        for (int g = 0; g <= ng; ++g) {
            const score& m = g < ng ? r.mine[g] : r.cairo;
            std::printf("  %-8s hole %d spill %d gap %d dark %d seam %.3f MAE %.4f", g < ng ? gs[g].name : "Cairo", m.hole,
                        m.spill, m.gap, m.dark, m.seam, m.mae());
            if (g < ng) std::printf(" messages %d", r.messages[g]);
            std::printf("\n");
        }
        if (o.probes)
            for (const named_geometry& g : gs) print_probes(o, g, r);
        // The result is ignored, so a directory that already exists is no obstacle. Only the last
        // component of the path is created; its parent must be there.
        mkdir(o.out.c_str(), 0777);
        for (const named_geometry& g : gs) write_crop(o, g, r);
        return 0;
    }
    // Family and index of every line to measure. --lines counts lines per family, so 1800 lines in
    // two families would make 3600 entries.
    std::vector<std::pair<int, int>> work;
    for (int f = 0; f < family_count; ++f)
        if (o.family < 0 || o.family == f)
            for (int i = 0; i < o.lines; ++i) work.push_back({f, i});
    // Sized in full before the threads start: each writes its own elements without a lock, and the
    // tallies can later keep pointers to them.
    std::vector<result> results(work.size());
    std::atomic<std::size_t> next{0};
    // hardware_concurrency() may return 0 when the count is unknown, hence the minimum of one
    // thread.
    const int jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t)
        threads.emplace_back([&] {
            // The atomic increment hands each index to exactly one thread, and a thread ends when
            // it draws an index past the end. Results land at their work index, so their order
            // does not depend on the number of jobs.
            for (std::size_t i; (i = next++) < work.size();) results[i] = measure(gs, work[i].first, work[i].second, o.seed);
        });
    // All results must be complete before anything below reads them.
    for (std::thread& t : threads) t.join();
    if (o.list)
        for (const result& r : results) {
            if (!r.drawn) continue;
            std::printf("%s:%d %s%s, width %.2f:", family_name(r.family), r.index, r.kind.c_str(),
                        r.translucent ? " (translucent)" : "", r.width);
            for (int g = 0; g <= ng; ++g) {
                const score& m = g < ng ? r.mine[g] : r.cairo;
                std::printf(" %s %d %d %d %d %.3f %.4f%s", g < ng ? gs[g].name : "Cairo", m.hole, m.spill, m.gap, m.dark,
                            m.seam, m.mae(), g < ng ? "," : "");
            }
            std::printf(" (hole spill gap dark seam MAE)\n");
        }

    std::printf("%d lines a family, seed %llu: share of opaque lines with a visible defect, share of translucent "
                "lines with dark pixels, share of lines with a joint seam (a joint pixel over 0.02 darker than the "
                "darkest side pixel, among those the exact stroke covers whole), mean absolute error of coverage near the stroke, lines that printed a message; \"all\" "
                "leaves out the plain lines\n\n",
                o.lines, static_cast<unsigned long long>(o.seed));
    print_header("family", gs);
    // Makes an empty tally that already knows how many geometries to add up.
    auto fresh = [&] {
        tally t;
        t.geometries = ng;
        return t;
    };
    tally all = fresh();
    std::vector<tally> by_family(family_count, fresh());
    std::vector<tally> by_joint(3, fresh());
    // Indexed by family, then joint style, for the last table.
    std::vector<std::array<tally, 3>> cell(family_count, {fresh(), fresh(), fresh()});
    for (const result& r : results) {
        by_family[r.family].add(r);
        // Plain lines enter their own family's tally only, not the total, the joint rows or the
        // cells.
        if (r.family == fam_plain) continue;
        all.add(r);
        // A joint value outside 0..2 has no row here; such a line still counts for its family and
        // the total.
        if (r.joint >= 0 && r.joint < 3) by_joint[r.joint].add(r), cell[r.family][r.joint].add(r);
    }
    for (int f = 0; f < family_count; ++f)
        if (by_family[f].lines && f != fam_plain) print_row(family_name(f), by_family[f], ng);
    print_row("all", all, ng);
    // Printed after "all" because that row does not include it.
    if (by_family[fam_plain].lines) print_row(family_name(fam_plain), by_family[fam_plain], ng);
    std::printf("\n");
    print_header("joints", gs);
    // The order must match the joint_style values 0, 1 and 2 that index by_joint and cell.
    const char* const joint_names[3] = {"miter", "bevel", "round"};
    for (int j = 0; j < 3; ++j) print_row(joint_names[j], by_joint[j], ng);
    std::printf("\n");
    // Each family under each joint style: the cells the 2 % target applies to.
    std::printf("| opaque lines with a visible defect |");
    std::string rule = "|---|";
    // The comma makes the rule grow by one column with each header cell printed.
    for (const char* j : joint_names)
        for (int g = 0; g <= ng; ++g) std::printf(" %s%s |", g ? "" : (std::string(j) + ": ").c_str(), g < ng ? gs[g].name : "Cairo"), rule += "---|";
    std::printf("\n%s\n", rule.c_str());
    for (int f = 0; f < family_count; ++f) {
        if (!by_family[f].lines || f == fam_plain) continue;
        std::printf("| %-9s |", family_name(f));
        // The share is of the cell's opaque lines only, so 1 defective line among 40 opaque ones
        // shows as 2.5 %, however many translucent lines the cell has.
        for (int j = 0; j < 3; ++j)
            for (int g = 0; g <= ng; ++g)
                std::printf(" %5.1f %% |", pct(g < ng ? cell[f][j].mine[g].visible : cell[f][j].cairo.visible, cell[f][j].opaque));
        std::printf("\n");
    }
    std::printf("\n");
    // Families without an opaque line print nothing here, and a family whose worst line has no
    // defect is listed with 0 px.
    for (int g = 0; g < ng; ++g) {
        std::printf("%s: the worst opaque line of each family\n", gs[g].name);
        for (int f = 0; f < family_count; ++f) print_worst(family_name(f), by_family[f], g);
    }
    std::printf("\n");
    mkdir(o.out.c_str(), 0777);
    std::printf("crops (the geometry, exact, Cairo, defects), each pixel 4 x 4:\n");
    for (int g = 0; g < ng; ++g)
        for (int f = 0; f < family_count; ++f)
            for (const result* r : {by_family[f].mine[g].worst, by_family[f].mine[g].darkest})
                if (r && badness(*r, r->mine[g]) > 0) write_crop(o, gs[g], *r);
    return 0;
}
