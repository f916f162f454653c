// Seeded random polylines in the families that stress the tessellator's geometry: segments
// long and short against the line's width, reversals, zig-zags along one line, coincident
// points; every joint style and fade option, widths from 0 to 400.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/color.h"
#include "geometry/point.h"
#include "polyline/polyline.h"
#include "polyline/round_arc.h"

namespace band {

enum class family {
    long_segments,       // 2-20 widths long, any turn
    short_segments,      // 0.1-2 widths long, any turn (mouse strokes, GPS tracks, signals)
    mixed_segments,      // either, point by point
    exact_reversal,      // A -> B -> back along the same line, equal arms or farther
    near_reversal,       // a turn within a degree or so of a full reversal
    collinear_zigzag,    // back and forth along one line (A B A B ...)
    coincident_points,   // repeated points and points 1e-6 px apart
};

constexpr family all_families[] = {
    family::long_segments,    family::short_segments,   family::mixed_segments,
    family::exact_reversal,   family::near_reversal,    family::collinear_zigzag,
    family::coincident_points,
};

inline const char* family_name(family f) {
    switch (f) {
    case family::long_segments: return "long segments";
    case family::short_segments: return "short segments";
    case family::mixed_segments: return "mixed segments";
    case family::exact_reversal: return "exact reversal";
    case family::near_reversal: return "near reversal";
    case family::collinear_zigzag: return "collinear zig-zag";
    case family::coincident_points: return "coincident points";
    }
    return "?";
}

struct random_line {
    std::vector<meshpanel::Vec2> points;
    std::vector<meshpanel::Color> colors;
    std::vector<double> widths;
    meshpanel::polyline_opt opt{};
};

class line_maker {
public:
    // with_line_ends: also pick a cap style, closed or open and a miter limit for each line,
    // drawn from the generator after everything else so the lines themselves stay the ones
    // the same seed gives without them.
    explicit line_maker(std::uint64_t seed, bool with_line_ends = false)
        : rng_(seed), with_line_ends_(with_line_ends) {}

    random_line make(family f) {
        random_line line;
        pick_options(line.opt);
        const double width = pick_width();
        const int n = 2 + static_cast<int>(uniform(0, 9));
        build_points(f, n, width, line.points);
        const bool varying = uniform(0, 1) < 0.3;
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            line.widths.push_back(varying ? width * uniform(0.5, 1.5) : width);
            line.colors.push_back(meshpanel::Color{static_cast<float>(uniform(0, 1)),
                                                   static_cast<float>(uniform(0, 1)),
                                                   static_cast<float>(uniform(0, 1)),
                                                   static_cast<float>(uniform(0.2, 1))});
        }
        if (with_line_ends_) pick_line_ends(line.opt);
        return line;
    }

private:
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    double angle() { return uniform(0, 2 * meshpanel::ostrel_pi); }

    void pick_options(meshpanel::polyline_opt& opt) {
        static const signed char styles[] = {meshpanel::LJ_miter, meshpanel::LJ_bevel, meshpanel::LJ_round, 7};
        opt.joint_style = styles[static_cast<int>(uniform(0, 4)) & 3];
        opt.fade_scaled = uniform(0, 1) < 0.4;
        opt.fade_scale = uniform(0, 1) < 0.2 ? 0.0 : uniform(0.2, 4);
        opt.cap_fade_unscaled = uniform(0, 1) < 0.3;
        opt.side_fade_unscaled = uniform(0, 1) < 0.3;
    }

    void pick_line_ends(meshpanel::polyline_opt& opt) {
        static const signed char caps[] = {meshpanel::LC_fade, meshpanel::LC_butt, meshpanel::LC_round,
                                           meshpanel::LC_square, 9};
        static const double limits[] = {meshpanel::ostrel_default_miter_limit, 0.5, 1.0, 1.5, 2.0, 4.0, 50.0,
                                        1e6, std::nan("")};
        opt.cap = caps[static_cast<int>(uniform(0, 5)) % 5];
        opt.closed = uniform(0, 1) < 0.3;
        opt.miter_limit = uniform(0, 1) < 0.5 ? limits[0] : limits[static_cast<int>(uniform(0, 9)) % 9];
    }

    // Thin lines as often as thick ones: half of the widths lie below 3 px.
    double pick_width() {
        const double u = uniform(0, 1);
        if (u < 0.05) return 0.0;
        if (u < 0.5) return uniform(0, 3);
        return std::exp(uniform(std::log(3.0), std::log(400.0)));
    }

    meshpanel::Vec2 step(const meshpanel::Vec2& from, double heading, double length) {
        return meshpanel::Vec2{from.x + length * std::cos(heading), from.y + length * std::sin(heading)};
    }

    void build_points(family f, int n, double width, std::vector<meshpanel::Vec2>& out) {
        const double w = width > 1 ? width : 1;
        // Anywhere within +-1e6, and often near the origin.
        const double far = uniform(0, 1) < 0.3 ? 1e6 : 1e3;
        meshpanel::Vec2 p{uniform(-far, far), uniform(-far, far)};
        double heading = angle();
        out.push_back(p);
        switch (f) {
        case family::long_segments:
        case family::short_segments:
        case family::mixed_segments:
            for (int i = 1; i < n; ++i) {
                const bool is_short = f == family::short_segments ||
                                      (f == family::mixed_segments && uniform(0, 1) < 0.5);
                const double len = is_short ? w * uniform(0.1, 2) : w * uniform(2, 20);
                if (i > 1) heading += uniform(-meshpanel::ostrel_pi, meshpanel::ostrel_pi);
                p = step(p, heading, len);
                out.push_back(p);
            }
            break;
        case family::exact_reversal: {
            // A -> B, then straight back: as far as A, or up to twice as far.
            const double len = w * uniform(2, 20);
            const meshpanel::Vec2 b = step(p, heading, len);
            out.push_back(b);
            const double back = uniform(0, 1) < 0.3 ? len : len * uniform(0.2, 2.5);
            out.push_back(step(b, heading + meshpanel::ostrel_pi, back));
            for (int i = 3; i < n; ++i) out.push_back(step(out.back(), angle(), w * uniform(0.1, 20)));
            break;
        }
        case family::near_reversal: {
            const double len = w * uniform(0.1, 20);
            const meshpanel::Vec2 b = step(p, heading, len);
            out.push_back(b);
            const double off = std::pow(10.0, uniform(-9, -1.5)) * (uniform(0, 1) < 0.5 ? 1 : -1);
            out.push_back(step(b, heading + meshpanel::ostrel_pi + off, w * uniform(0.1, 20)));
            for (int i = 3; i < n; ++i) out.push_back(step(out.back(), angle(), w * uniform(0.1, 20)));
            break;
        }
        case family::collinear_zigzag: {
            // Back and forth along one line: either between two points, or by random steps.
            const bool two_points = uniform(0, 1) < 0.5;
            const double len = w * uniform(0.1, 20);
            for (int i = 1; i < n; ++i) {
                if (two_points) {
                    out.push_back(step(p, heading, (i % 2) ? len : 0.0));
                } else {
                    const double d = w * uniform(0.05, 10) * (uniform(0, 1) < 0.5 ? 1 : -1);
                    out.push_back(step(out.back(), heading, d));
                }
            }
            break;
        }
        case family::coincident_points:
            for (int i = 1; i < n; ++i) {
                const double u = uniform(0, 1);
                if (u < 0.3) {
                    out.push_back(out.back());
                } else if (u < 0.6) {
                    out.push_back(step(out.back(), angle(), std::pow(10.0, uniform(-9, -3))));
                } else {
                    out.push_back(step(out.back(), angle(), w * uniform(0.1, 10)));
                }
            }
            break;
        }
    }

    std::mt19937_64 rng_;
    bool with_line_ends_;
};

}  // namespace band
