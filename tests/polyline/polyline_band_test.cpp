// Random polylines of every family keep every vertex inside the band and finite: 10^5 seeded
// lines per joint style and fade setting, one test per family so each stays short.
#include "polyline/polyline.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "holder/messages.h"
#include "holder/vertex_sink.h"
#include "tests/support/band_check.h"
#include "tests/support/random_polylines.h"

using namespace meshpanel;

namespace {

// 7 families of 15,000 lines: 105,000 in all, every joint style and fade option among them;
// as many again with the line-end options.
constexpr int lines_per_family = 15000;

std::string describe(const band::random_line& line) {
    std::string s;
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "style %d fade_scaled %d scale %.17g cap_unscaled %d side_unscaled %d closed %d cap %d "
                  "miter_limit %.17g\n",
                  line.opt.joint_style, line.opt.fade_scaled, line.opt.fade_scale, line.opt.cap_fade_unscaled,
                  line.opt.side_fade_unscaled, line.opt.closed, line.opt.cap, line.opt.miter_limit);
    s += buf;
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        std::snprintf(buf, sizeof buf, "  {%.17g, %.17g} w %.17g\n", line.points[i].x, line.points[i].y,
                      line.widths[i]);
        s += buf;
    }
    return s;
}

// Draws lines_per_family lines of the family and reports the first few that leave the band.
void expect_family_in_band(band::family f, band::line_maker& maker) {
    const message_handler previous = set_message_handler(nullptr);
    int failures = 0;
    for (int k = 0; k < lines_per_family && failures < 3; ++k) {
        const band::random_line line = maker.make(f);
        const int n = static_cast<int>(line.points.size());
        band::band_shape shape(line.points.data(), line.widths.data(), n, &line.opt);
        band::band_sink sink;
        sink.shape = &shape;
        {
            scoped_vertex_sink scope(sink);
            polyline(line.points.data(), line.colors.data(), line.widths.data(), n, &line.opt);
        }
        if (sink.outside == 0 && sink.non_finite == 0) continue;
        ++failures;
        ADD_FAILURE() << "line " << k << ": " << sink.outside << " vertices outside the band, the worst "
                      << sink.worst << " px out at (" << sink.worst_x << ", " << sink.worst_y << "); "
                      << sink.non_finite << " non-finite\n"
                      << describe(line);
    }
    set_message_handler(previous);
}

class BandHolds : public testing::TestWithParam<band::family> {};

TEST_P(BandHolds, ForEveryRandomLineOfTheFamily) {
    band::line_maker maker(20261224u + static_cast<unsigned>(GetParam()));
    expect_family_in_band(GetParam(), maker);
}

// The same families closed or open, with every cap style and miter limits from "always a
// bevel" to "never".
TEST_P(BandHolds, WithCapsClosedLinesAndMiterLimits) {
    band::line_maker maker(20261225u + static_cast<unsigned>(GetParam()), true);
    expect_family_in_band(GetParam(), maker);
}

INSTANTIATE_TEST_SUITE_P(Families, BandHolds, testing::ValuesIn(band::all_families),
                         [](const testing::TestParamInfo<band::family>& info) {
                             std::string name = band::family_name(info.param);
                             for (char& c : name)
                                 if (c == ' ' || c == '-') c = '_';
                             return name;
                         });

}  // namespace
