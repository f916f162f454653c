// The survey program: every family's lines drawn by meshpanel and stroked by Cairo, scored
// against the exact stroke; prints the table and writes enlarged crops of the worst lines.
//   survey [--lines N] [--seed S] [--jobs J] [--out DIR] [--family NAME] [--geometry NAME]
//          [--line FAMILY:INDEX [--cairo-defects]] [--list]
// --list prints every line's figures before the table; --line scores one line and writes its
// crop, around Cairo's defects instead of meshpanel's with --cairo-defects.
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

struct result {
    int family = 0, index = 0;
    signed char joint = 0;
    bool translucent = false;
    std::string kind;
    score mine, cairo;
    int messages = 0;
    bool drawn = false;  // false: the generator made no line (the glyph family without fonts)
};

struct options {
    int lines = 1800;
    std::uint64_t seed = 1;
    int jobs = 0;
    std::string out = "build/survey";
    int family = -1;
    std::string geometry = "default";
    int only_family = -1, only_index = -1;
    bool list = false;
    bool cairo_defects = false;  // the crop's last panel and window follow Cairo's defects
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: survey [--lines N] [--seed S] [--jobs J] [--out DIR] [--family NAME] "
                 "[--geometry NAME] [--line FAMILY:INDEX [--cairo-defects]] [--list]\n");
    std::exit(2);
}

options parse(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list" || a == "--cairo-defects") {
            (a == "--list" ? o.list : o.cairo_defects) = true;
            continue;
        }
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
            const char* colon = std::strchr(v, ':');
            if (!colon) usage();
            o.only_family = family_by_name(std::string(v, colon));
            o.only_index = std::atoi(colon + 1);
            if (o.only_family < 0) usage();
        } else usage();
    }
    return o;
}

result measure(const geometry& g, int family, int index, std::uint64_t seed) {
    const line l = make_line(family, index, seed);
    result r;
    r.family = family, r.index = index, r.joint = l.opt.joint_style, r.translucent = l.alpha < 1, r.kind = l.kind;
    if (l.points.size() < 2) return r;
    r.drawn = true;
    const frame f = frame_of(l);
    const ideal exact = ideal_stroke(l, f);
    const drawn d = draw_line(g, l, f);
    r.messages = d.messages;
    r.mine = score_line(l, f, exact, over_alpha(l, d.cover));
    r.cairo = score_line(l, f, exact, cairo_cover(l, f));
    return r;
}

// What a line is judged by: opaque, its visible defects; translucent, its dark pixels.
int badness(const result& r, const score& s) { return r.translucent ? s.dark : s.hole + s.spill + s.gap; }

struct tally {
    int opaque = 0, translucent = 0, mine_visible = 0, cairo_visible = 0, mine_dark = 0, cairo_dark = 0;
    int lines = 0, messages = 0;
    double mine_mae = 0, cairo_mae = 0;
    const result* worst = nullptr;              // opaque, by visible defect pixels
    const result* darkest = nullptr;            // translucent, by dark pixels
    void add(const result& r) {
        if (!r.drawn) return;
        ++lines;
        if (r.translucent) {
            ++translucent;
            mine_dark += r.mine.dark > 0, cairo_dark += r.cairo.dark > 0;
        } else {
            ++opaque;
            mine_visible += r.mine.visible(), cairo_visible += r.cairo.visible();
        }
        messages += r.messages > 0;
        mine_mae += r.mine.mae(), cairo_mae += r.cairo.mae();
        const result*& best = r.translucent ? darkest : worst;
        if (!best || badness(r, r.mine) > badness(*best, best->mine)) best = &r;
    }
};

double pct(int a, int b) { return b ? 100.0 * a / b : 0.0; }

void print_row(const char* name, const tally& t, bool with_worst) {
    std::printf("| %-9s | %5d | %5.1f %% | %5.1f %% | %5.1f %% | %5.1f %% | %.4f | %.4f | %5.1f %% |", name, t.lines,
                pct(t.mine_visible, t.opaque), pct(t.cairo_visible, t.opaque), pct(t.mine_dark, t.translucent),
                pct(t.cairo_dark, t.translucent), t.lines ? t.mine_mae / t.lines : 0, t.lines ? t.cairo_mae / t.lines : 0,
                pct(t.messages, t.lines));
    if (with_worst && t.worst) {
        const score& s = t.worst->mine;
        std::printf(" %s:%d %s, %d px (hole %d, spill %d, gap %d) |", family_name(t.worst->family), t.worst->index,
                    t.worst->kind.c_str(), s.hole + s.spill + s.gap, s.hole, s.spill, s.gap);
    } else if (with_worst) {
        std::printf(" |");
    }
    std::printf("\n");
}

const char* const header =
    "| %-9s | lines | defect: meshpanel | Cairo | dark: meshpanel | Cairo | MAE: meshpanel | Cairo | messages |%s\n"
    "|---|---|---|---|---|---|---|---|---|%s\n";

// An enlarged picture of a line at its worst: meshpanel over white, the exact stroke, Cairo,
// and the defects (hole red, spill blue, dark orange, a gap's probe yellow) over the error.
void write_crop(const options& o, const geometry& g, const result& r) {
    const line l = make_line(r.family, r.index, o.seed);
    const frame f = frame_of(l);
    const ideal exact = ideal_stroke(l, f);
    const drawn d = draw_line(g, l, f);
    const std::vector<double> cov = over_alpha(l, d.cover);
    const std::vector<double> cairo = cairo_cover(l, f);
    const std::vector<unsigned char> defects = defect_map(l, f, exact, o.cairo_defects ? cairo : cov);
    // The densest 96 x 96 window of defect pixels, found on a coarse grid.
    constexpr int side = 96, scale = 4, cell = 16;
    int best = -1, bx = 0, by = 0;
    for (int y0 = 0; y0 < std::max(1, f.h - side + 1); y0 += cell)
        for (int x0 = 0; x0 < std::max(1, f.w - side + 1); x0 += cell) {
            int count = 0;
            for (int y = y0; y < std::min(f.h, y0 + side); ++y)
                for (int x = x0; x < std::min(f.w, x0 + side); ++x) count += defects[static_cast<std::size_t>(y) * f.w + x] != px_clean;
            if (count > best) best = count, bx = x0, by = y0;
        }
    const int panel = side * scale, gapw = 4;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4 * panel + 3 * gapw, panel);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::memset(data, 0x60, static_cast<std::size_t>(stride) * panel);
    auto grey = [](double c) { const double v = 1 - std::clamp(c, 0.0, 1.0); return std::array<double, 3>{v, v, v}; };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int fx = bx + x, fy = by + y;
            const bool in = fx < f.w && fy < f.h;
            const std::size_t i = in ? static_cast<std::size_t>(fy) * f.w + fx : 0;
            std::array<double, 3> px[4];
            if (in) {
                px[0] = {d.rgb[3 * i], d.rgb[3 * i + 1], d.rgb[3 * i + 2]};
                px[1] = grey(exact.t[i]);
                px[2] = grey(cairo[i]);
                const double c = o.cairo_defects ? cairo[i] : cov[i];
                const double e = 1 - std::min(1.0, std::fabs(std::min(c, 1.0) - exact.t[i]));
                switch (defects[i]) {
                    case px_hole: px[3] = {1, 0, 0}; break;
                    case px_spill: px[3] = {0, 0.3, 1}; break;
                    case px_dark: px[3] = {1, 0.55, 0}; break;
                    case px_gap: px[3] = {1, 0.9, e * 0.5}; break;
                    default: px[3] = {e, e, e}; break;
                }
            } else {
                for (auto& p : px) p = {0.4, 0.4, 0.4};
            }
            for (int k = 0; k < 4; ++k)
                for (int yy = 0; yy < scale; ++yy)
                    for (int xx = 0; xx < scale; ++xx) {
                        unsigned char* q = data + (y * scale + yy) * stride + 4 * (k * (panel + gapw) + x * scale + xx);
                        q[0] = static_cast<unsigned char>(std::lround(px[k][2] * 255));
                        q[1] = static_cast<unsigned char>(std::lround(px[k][1] * 255));
                        q[2] = static_cast<unsigned char>(std::lround(px[k][0] * 255));
                        q[3] = 0xff;
                    }
        }
    cairo_surface_mark_dirty(s);
    const std::string path = o.out + "/worst-" + family_name(r.family) + (r.translucent ? "-translucent" : "") + ".png";
    if (cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS)
        std::printf("  %s: %s:%d (%s), pixels %d..%d, %d..%d of the frame at %d,%d\n", path.c_str(), family_name(r.family),
                    r.index, r.kind.c_str(), bx, bx + side, by, by + side, f.x0, f.y0);
    cairo_surface_destroy(s);
}

}  // namespace

int main(int argc, char** argv) {
    const options o = parse(argc, argv);
    geometry g;
    for (const named_geometry& n : geometries())
        if (o.geometry == n.name) g = n.draw;
    if (!g) usage();
    if (o.only_family >= 0) {
        const result r = measure(g, o.only_family, o.only_index, o.seed);
        const score& m = r.mine;
        const score& c = r.cairo;
        std::printf("%s:%d %s%s: meshpanel hole %d spill %d gap %d dark %d MAE %.4f messages %d; "
                    "Cairo hole %d spill %d gap %d dark %d MAE %.4f\n",
                    family_name(r.family), r.index, r.kind.c_str(), r.translucent ? " (translucent)" : "", m.hole, m.spill,
                    m.gap, m.dark, m.mae(), r.messages, c.hole, c.spill, c.gap, c.dark, c.mae());
        mkdir(o.out.c_str(), 0777);
        write_crop(o, g, r);
        return 0;
    }
    std::vector<std::pair<int, int>> work;
    for (int f = 0; f < family_count; ++f)
        if (o.family < 0 || o.family == f)
            for (int i = 0; i < o.lines; ++i) work.push_back({f, i});
    std::vector<result> results(work.size());
    std::atomic<std::size_t> next{0};
    const int jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t)
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < work.size();) results[i] = measure(g, work[i].first, work[i].second, o.seed);
        });
    for (std::thread& t : threads) t.join();
    if (o.list)
        for (const result& r : results)
            if (r.drawn)
                std::printf("%s:%d %s%s: meshpanel %d %d %d %d %.4f, Cairo %d %d %d %d %.4f (hole spill gap dark MAE)\n",
                            family_name(r.family), r.index, r.kind.c_str(), r.translucent ? " (translucent)" : "",
                            r.mine.hole, r.mine.spill, r.mine.gap, r.mine.dark, r.mine.mae(), r.cairo.hole, r.cairo.spill,
                            r.cairo.gap, r.cairo.dark, r.cairo.mae());

    std::printf("%d lines a family, seed %llu, geometry %s: share of opaque lines with a visible defect, share of "
                "translucent lines with dark pixels, mean absolute error of coverage near the stroke, lines that "
                "printed a message, and meshpanel's worst opaque line\n\n",
                o.lines, static_cast<unsigned long long>(o.seed), o.geometry.c_str());
    std::printf(header, "family", " worst (meshpanel) |", "---|");
    tally all;
    tally by_family[family_count];
    tally by_joint[3];
    for (const result& r : results) {
        by_family[r.family].add(r);
        all.add(r);
        if (r.joint >= 0 && r.joint < 3) by_joint[r.joint].add(r);
    }
    for (int f = 0; f < family_count; ++f)
        if (by_family[f].lines) print_row(family_name(f), by_family[f], true);
    print_row("all", all, true);
    std::printf("\n");
    std::printf(header, "joints", "", "");
    const char* const joint_names[3] = {"miter", "bevel", "round"};
    for (int j = 0; j < 3; ++j) print_row(joint_names[j], by_joint[j], false);
    std::printf("\n");
    // Each family under each joint style: the cells the 2 % target applies to.
    tally cell[family_count][3];
    for (const result& r : results)
        if (r.joint >= 0 && r.joint < 3) cell[r.family][r.joint].add(r);
    std::printf("| opaque lines with a visible defect, meshpanel (Cairo) | miter | bevel | round |\n|---|---|---|---|\n");
    for (int f = 0; f < family_count; ++f) {
        if (!by_family[f].lines) continue;
        std::printf("| %-9s |", family_name(f));
        for (int j = 0; j < 3; ++j)
            std::printf(" %5.1f %% (%.1f %%) |", pct(cell[f][j].mine_visible, cell[f][j].opaque),
                        pct(cell[f][j].cairo_visible, cell[f][j].opaque));
        std::printf("\n");
    }
    std::printf("\n");
    mkdir(o.out.c_str(), 0777);
    std::printf("crops (meshpanel, exact, Cairo, defects), each pixel 4 x 4:\n");
    for (int f = 0; f < family_count; ++f)
        for (const result* r : {by_family[f].worst, by_family[f].darkest})
            if (r && badness(*r, r->mine) > 0) write_crop(o, g, *r);
    return 0;
}
