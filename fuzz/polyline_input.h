// How the polyline targets read their bytes: options (joint and fade, and on request cap
// style, closed and miter limit), then points, widths and colours, up to 64 points. Shared,
// so that one input names the same line in every target that draws lines.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/color.h"
#include "geometry/point.h"
#include "polyline/polyline.h"

namespace polyline_input {

using namespace meshpanel;

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

// Reads the input front to back; past its end every read gives 0.
class byte_reader {
public:
    byte_reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int16_t int16() { return static_cast<std::int16_t>(byte() | (byte() << 8)); }
    std::int32_t int32() {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(byte()) << (8 * k);
        return static_cast<std::int32_t>(v);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A value the caller may hand over where a number is expected, normal or not.
inline double special(std::uint8_t which) {
    static const double values[] = {nan, inf, -inf, -1.0, -1e300, 0.0, -0.0, 1e-300};
    return values[which % 8];
}

struct decoded {
    std::vector<Vec2> points;
    std::vector<Color> colors;
    std::vector<double> widths;
    polyline_opt opt{};
    bool in_domain = true;  // every finite coordinate within ±1e6, every width within 1e4
};

// Miter limits: from "always a bevel" (1 and below) through the default's region by steps
// of 1/16, then growing to "never" (10^6 and beyond), or not a number at all.
inline double decode_miter_limit(std::uint8_t v) {
    if (v < 200) return v / 16.0;
    if (v < 250) return 12.5 * std::pow(2.0, (v - 200) / 2.0);
    return special(v);
}

// The line-end options follow the first two bytes only when flag 64 asks for them, so an
// input written before they existed decodes to the same line, drawn open with fading caps
// and the default miter limit.
inline void decode_line_ends(byte_reader& in, decoded& line) {
    static const signed char caps[] = {LC_fade, LC_butt, LC_round, LC_square, 9};
    const std::uint8_t ends = in.byte();
    line.opt.cap = caps[(ends & 7) % 5];
    line.opt.closed = ends & 8;
    line.opt.miter_limit = decode_miter_limit(in.byte());
}

inline void decode_options(byte_reader& in, decoded& line) {
    static const signed char styles[] = {LJ_miter, LJ_bevel, LJ_round, 7};
    const std::uint8_t flags = in.byte();
    line.opt.joint_style = styles[flags & 3];
    line.opt.fade_scaled = flags & 4;
    line.opt.cap_fade_unscaled = flags & 8;
    line.opt.side_fade_unscaled = flags & 16;
    const std::uint8_t scale = in.byte();
    line.opt.fade_scale = (flags & 32) ? special(scale) : scale / 32.0;
    if (flags & 64) decode_line_ends(in, line);
}

// Coordinates: small, anywhere in the domain, a hair from the last point, on a point
// already given (coincident points, reversals, zig-zags), or not a number.
inline Vec2 decode_point(byte_reader& in, const std::vector<Vec2>& before) {
    const std::uint8_t how = in.byte();
    const Vec2 last = before.empty() ? Vec2{0, 0} : before.back();
    switch (how % 6) {
    case 0: return Vec2{in.int16() / 64.0, in.int16() / 64.0};
    case 1: return Vec2{in.int32() / 2147.483647, in.int32() / 2147.483647};
    case 2: return Vec2{last.x + in.int16() * 1e-9, last.y + in.int16() * 1e-9};
    case 3: {
        const std::size_t back = 1 + in.byte() % 3;
        return back <= before.size() ? before[before.size() - back] : last;
    }
    case 4: {
        const Vec2 offset{in.int16() / 256.0, in.int16() / 256.0};
        return Vec2{last.x + offset.x, last.y + offset.y};
    }
    default: {
        // Finite coordinates beyond a float's range are left out: no vertex can hold them.
        static const double gaps[] = {nan, inf, -inf};
        const std::uint8_t which = in.byte();
        const double gap = gaps[(which >> 1) % 3];
        return (which & 1) ? Vec2{gap, last.y} : Vec2{last.x, gap};
    }
    }
}

inline double decode_width(byte_reader& in) {
    const std::uint8_t how = in.byte();
    const std::uint8_t v = in.byte();
    if (how < 200) return v * (400.0 / 255.0);
    if (how < 240) return v / 64.0;
    if (how < 250) return v * (1e4 / 255.0);
    return special(v);
}

inline Color decode_color(byte_reader& in) {
    Color c{in.byte() / 255.0f, in.byte() / 255.0f, in.byte() / 255.0f, in.byte() / 255.0f};
    const std::uint8_t bad = in.byte();
    if (bad >= 250) Color_get(c, bad % 3) = static_cast<float>(special(bad));
    if (bad == 249) c.a = std::numeric_limits<float>::quiet_NaN();
    return c;
}

inline decoded decode(const std::uint8_t* data, std::size_t size) {
    byte_reader in(data, size);
    decoded line;
    decode_options(in, line);
    while (!in.empty() && line.points.size() < 64) {
        const Vec2 p = decode_point(in, line.points);
        line.points.push_back(p);
        line.widths.push_back(decode_width(in));
        line.colors.push_back(decode_color(in));
    }
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        const Vec2& p = line.points[i];
        if ((std::isfinite(p.x) && std::fabs(p.x) > 1e6) || (std::isfinite(p.y) && std::fabs(p.y) > 1e6) ||
            line.widths[i] > 1e4)
            line.in_domain = false;
    }
    return line;
}

}  // namespace polyline_input
