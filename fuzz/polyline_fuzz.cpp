// libFuzzer target: bytes become a polyline (points, colours, widths, options: joint and
// fade, and on request cap style, closed and miter limit), drawn through a vertex sink. It
// aborts when a vertex is not finite, when a vertex of a line within the band's domain
// (coordinates within ±1e6, widths up to 1e4) lies outside the band, or when a message
// carries a NaN or an infinity.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/polyline_input.h"
#include "holder/messages.h"
#include "polyline/polyline.h"
#include "tests/support/band_check.h"

using namespace meshpanel;

namespace {

void check_message(const char* text) {
    for (const char* word : {"nan", "inf", "NAN", "INF"})
        if (std::strstr(text, word)) {
            std::fprintf(stderr, "a message with a non-finite number: %s\n", text);
            std::abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    set_message_handler(check_message);
    const polyline_input::decoded line = polyline_input::decode(data, size);
    const int n = static_cast<int>(line.points.size());
    const band::band_sink sink = band::drawn_through_band(line.points.data(), line.colors.data(),
                                                          line.widths.data(), n, line.opt, line.in_domain);
    if (sink.non_finite != 0) {
        std::fprintf(stderr, "%ld non-finite vertices\n", sink.non_finite);
        std::abort();
    }
    if (sink.outside != 0) {
        std::fprintf(stderr, "%ld vertices outside the band, the worst %g px out at (%g, %g)\n", sink.outside,
                     sink.worst, static_cast<double>(sink.worst_x), static_cast<double>(sink.worst_y));
        std::abort();
    }
    return 0;
}
