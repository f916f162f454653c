// Measures how often each family of random polylines puts a vertex outside the band, and how
// far: the reproduction harness behind the band property test. Not a test itself; run it by
// hand (band_probe [lines per family and style] [seed]) when changing the geometry.
#include <cstdio>
#include <cstdlib>

#include "holder/messages.h"
#include "polyline/polyline.h"
#include "tests/support/band_check.h"
#include "tests/support/random_polylines.h"

using namespace meshpanel;

namespace {

// Draws random polylines through a band checker and prints one table row for each pairing of
// family and joint style. Each row starts from a new maker and a zeroed tally, fills the tally
// line by line, then turns its counts into percentages. The tally also keeps the line that strayed
// furthest relative to its width, which can be dumped for replay.
struct tally {
    long lines = 0, failed = 0, non_finite = 0;
    double worst_widths = 0;  // in line widths
    double worst_px = 0;
    float worst_x = 0, worst_y = 0;
    band::random_line worst_line;
};

// Seventeen significant digits let the doubles be read back exactly, so the printed line can be
// rebuilt bit for bit.
void print_line(const band::random_line& line) {
    std::printf("%d %d %.17g %d %d\n",
                line.opt.joint_style, line.opt.fade_scaled, line.opt.fade_scale,
                line.opt.cap_fade_unscaled, line.opt.side_fade_unscaled);
    for (std::size_t i = 0; i < line.points.size(); ++i)
        std::printf("    {%.17g, %.17g} w %.17g\n", line.points[i].x, line.points[i].y, line.widths[i]);
}

}  // namespace

int main(int argc, char** argv) {
    const long per_style = argc > 1 ? std::atol(argv[1]) : 20000;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    set_message_handler(nullptr);
    static const signed char styles[] = {LJ_miter, LJ_bevel, LJ_round};
    std::printf("%-18s %-6s %10s %12s %14s\n", "family", "joint", "outside", "non-finite", "worst (widths)");
    for (band::family f : band::all_families) {
        for (signed char style : styles) {
            // Seeding from run seed, family and style keeps generator state from carrying over
            // between rows. With seed 1 and family value 2 the seed is 1000037 plus the style.
            band::line_maker maker(seed * 1000003u + static_cast<unsigned>(f) * 17u + static_cast<unsigned>(style));
            tally t;
            for (long k = 0; k < per_style; ++k) {
                band::random_line line = maker.make(f);
                // Must come before the draw: it replaces whatever joint style the maker chose, and
                // the kept worst line carries it too.
                line.opt.joint_style = style;
                const int n = static_cast<int>(line.points.size());
                const band::band_sink sink = band::drawn_through_band(line.points.data(), line.colors.data(),
                                                                      line.widths.data(), n, line.opt);
                ++t.lines;
                // Counted apart from the outside test, so one line can add to both columns.
                if (sink.non_finite) ++t.non_finite;
                if (sink.outside) {
                    ++t.failed;
                    double w = line.widths[0];
                    for (double x : line.widths) w = x > w ? x : w;
                    // Divides by the widest width, but by no less than 1: 3 px outside is 0.5
                    // widths on a 6 px line, and 3 on a 0.5 px line.
                    const double in_widths = sink.worst / (w > 1 ? w : 1);
                    // Ranked by widths, not pixels: 2 px on a width of 2 beats 4 px on a width of
                    // 8. The fields below change together so that they describe the same line.
                    if (in_widths > t.worst_widths) {
                        t.worst_widths = in_widths;
                        t.worst_line = line;
                        t.worst_px = sink.worst;
                        t.worst_x = sink.worst_x;
                        t.worst_y = sink.worst_y;
                    }
                }
            }
            std::printf("%-18s %-6d %9.3f%% %11.3f%% %14.3g\n", band::family_name(f), style,
                        100.0 * t.failed / t.lines, 100.0 * t.non_finite / t.lines, t.worst_widths);
            // A third argument, whatever its value, turns on the dump.
            if (t.failed && argc > 3) {
                print_line(t.worst_line);
                std::printf("    worst vertex {%.9g, %.9g}, %.6g px outside\n", t.worst_x, t.worst_y, t.worst_px);
            }
        }
    }
    // Vertices outside the band don't affect the exit status.
    return 0;
}
