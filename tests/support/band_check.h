// The band a drawn polyline must keep to, and a vertex sink that measures every vertex it is
// handed against it. Plain C++ (no test framework), so the fuzz targets use it as their
// oracle as well.
//
// The band is generous on purpose: a correct tessellation stays well inside it, a spike does
// not. With h the largest core half width plus fade along the line (the fade after fade
// scaling; a cap fades over its cap vector, so h also covers the cap's length), the band is
//   - every point within 2·h + 2 px of the polyline, and
//   - at a joint drawn as a miter, every point within h / sin(θ/2) + 2 px of the joint point,
//     θ being the angle between its two segments (the miter tip's reach); an exact reversal
//     is no miter, whatever the limit.
// A closed line adds its closing segment, and its joints at the first and last points.
// A point with a non-finite coordinate is a gap: only segments between two finite points
// and joints of three finite points make up the band, the closing segment included.
// A line in the compact geometry is measured by its own width model and repeat rule where
// they differ from the pieces'.
#pragma once

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "geometry/point.h"
#include "holder/vertex_sink.h"
#include "polyline/polyline.h"
#include "polyline/thickness.h"

namespace band {

using meshpanel::Point;
using meshpanel::Vec2;
using meshpanel::polyline_opt;

// The width the tessellator draws for a caller's width: a non-finite or negative one is 0.
inline double drawn_width(double w) { return std::isfinite(w) && w > 0 ? w : 0.0; }

// The fade_scale it uses: a non-finite one is 1, a negative one 0.
inline double drawn_fade_scale(double s) {
    if (!std::isfinite(s)) return 1.0;
    return s < 0 ? 0.0 : s;
}

// How far the compact geometry's line of width w reaches from its centre line: the ideal
// edge plus half its ramp, and a line thinner than the ramp keeps the ramp's shape.
inline double compact_reach(double w, const polyline_opt& opt) {
    const double scale = drawn_fade_scale(opt.fade_scale);
    const double side = opt.fade_scaled && !opt.side_fade_unscaled ? scale : 1.0;
    const double cap = opt.fade_scaled && !opt.cap_fade_unscaled ? scale : 1.0;
    return std::fmax(std::fmax(drawn_width(w) / 2 + side / 2, side), cap);
}

double pieces_reach(double w, const polyline_opt& opt);

// Core half width plus the widest fade at width w. The compact geometry has a width model of
// its own, which reaches a little further at small fade scales: its line is held to the
// larger of the two.
inline double reach(double w, const polyline_opt& opt) {
    const double pieces = pieces_reach(w, opt);
    return opt.geometry == meshpanel::LG_compact ? std::fmax(pieces, compact_reach(w, opt)) : pieces;
}

inline double pieces_reach(double w, const polyline_opt& opt) {
    double t = 1.0, r = 0.0;
    meshpanel::determine_t_r(drawn_width(w), t, r);
    const double scale = drawn_fade_scale(opt.fade_scale);
    const double side = opt.fade_scaled && !opt.side_fade_unscaled ? r * scale : r;
    const double cap = opt.fade_scaled && !opt.cap_fade_unscaled ? scale : 1.0;
    const double table = t + (side > cap ? side : cap);
    // A line up to one pixel wide along an axis is drawn with a hard core half a pixel to
    // each side and no side fade, whatever the table and the fade scaling say; it reaches
    // farther than the table's thin core once the fade is scaled down to almost nothing.
    const double drawn = drawn_width(w);
    if (drawn > 0 && drawn <= 1) return std::fmax(table, 0.5 + cap);
    return table;
}

inline bool finite_point(const Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

inline double distance_to_segment(const Point& v, const Point& a, const Point& b) {
    const Point ab = b - a, av = v - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    double s = len2 > 0 ? (av.x * ab.x + av.y * ab.y) / len2 : 0.0;
    if (s < 0) s = 0;
    if (s > 1) s = 1;
    const Point d = av - ab * s;
    return d.length();
}

// The bisector reach of a kept miter at joint point `at`.
struct miter_disc {
    Point at;
    double radius;
};

class band_shape {
public:
    band_shape(const Vec2* points, const double* widths, int count, const polyline_opt* options) {
        // The line goes through the points that the tessellator keeps: a point that repeats
        // the last one kept (too close to it for a direction) is passed over, and so are
        // the points at a closed line's end that repeat its first.
        std::vector<Vec2> kept_points;
        std::vector<double> kept_widths;
        compact_ = options && options->geometry == meshpanel::LG_compact;
        for (int i = 0; i < count; ++i) {
            if (!kept_points.empty() && repeats_in_geometry(kept_points.back(), points[i])) continue;
            kept_points.push_back(points[i]);
            kept_widths.push_back(widths[i]);
        }
        build(kept_points.data(), kept_widths.data(), static_cast<int>(kept_points.size()), options);
    }

    // Whether b repeats a, by the tessellator's rule.
    static bool repeats(const Vec2& a, const Vec2& b) {
        return Point::negligible(b.x - a.x) && Point::negligible(b.y - a.y);
    }

    // The compact geometry's rule: within a millionth of a pixel on both axes, and a hair
    // more for far coordinates. A gap repeats nothing, and nothing repeats it.
    static bool compact_repeats(const Vec2& a, const Vec2& b) {
        if (!finite_point(a) || !finite_point(b)) return false;
        const double near = 1e-6 + 1e-12 * std::fmax(std::fabs(b.x), std::fabs(b.y));
        return std::fabs(a.x - b.x) <= near && std::fabs(a.y - b.y) <= near;
    }

    bool repeats_in_geometry(const Vec2& a, const Vec2& b) const {
        return compact_ ? compact_repeats(a, b) : repeats(a, b);
    }

    double half_reach() const { return h_; }

    // How far v lies outside the band, 0 inside it. A vertex is stored in single precision,
    // so it may lie off its true place by half a float ulp of its coordinates.
    double outside(const Point& v) {
        if (segments_.empty()) return 0.0;
        const double rounding = (std::fabs(v.x) + std::fabs(v.y)) * 6e-8;
        const double d = outside_exactly(v) - rounding;
        return d > 0 ? d : 0.0;
    }

private:
    void build(const Vec2* points, const double* widths, int count, const polyline_opt* options) {
        polyline_opt opt{};
        if (options) opt = *options;
        // Along the line: between two points the width runs from one to the other, and the
        // width model is not monotonic (the density scaling stops at 1.6 px, the fade steps
        // down at 1 px), so the widths just below those steps count where they lie between.
        double h = 0;
        const auto widest = [&](double w) { h = std::fmax(h, reach(w, opt)); };
        for (int i = 0; i < count; ++i) {
            if (!finite_point(points[i])) continue;
            widest(widths[i]);
            if (i + 1 >= count || !finite_point(points[i + 1])) continue;
            const double a = drawn_width(widths[i]), b = drawn_width(widths[i + 1]);
            const double lo = std::fmin(a, b), hi = std::fmax(a, b);
            for (double step : {1.0, 1.6}) {
                const double below = std::nextafter(step, 0.0);
                if (lo <= below && below <= hi) widest(below);
            }
        }
        h_ = h;
        margin_ = 2 * h + 2;
        miter_switch_cos_ = opt.miter_limit > 1 ? 1.0 - 2.0 / (opt.miter_limit * opt.miter_limit) : -1.0;
        const int loop = closed_loop_count(points, count, opt);
        if (loop > 0) {
            add_closed_loop(points, loop, opt);
            return;
        }
        // A closed line broken by a gap goes round all the same: the run through its last
        // point goes on through its first, across the closing segment.
        const int n = opt.closed ? without_closing_repeat(points, count) : count;
        const bool round = opt.closed && n >= 3;
        const auto next = [&](int i) { return i + 1 < n ? i + 1 : round ? 0 : -1; };
        const auto previous = [&](int i) { return i > 0 ? i - 1 : round ? n - 1 : -1; };
        for (int i = 0; i < n; ++i) {
            const int j = next(i);
            if (j >= 0 && finite_point(points[i]) && finite_point(points[j]))
                segments_.push_back({Point(points[i]), Point(points[j])});
        }
        if (opt.joint_style != meshpanel::LJ_miter) return;
        // Inside a run of finite points the pieces meet at the midpoints of the segments;
        // their direction is the segment's, and is taken from them as the pieces take it,
        // since the rounding of a midpoint turns a segment of a few ulps noticeably.
        const auto end_towards = [&](int from, int to, int beyond) {
            const bool run_ends = beyond < 0 || !finite_point(points[beyond]);
            return run_ends ? points[to] : Point::midpoint(points[from], points[to]).vec();
        };
        for (int i = 0; i < n; ++i) {
            const int before = previous(i), after = next(i);
            if (before < 0 || after < 0) continue;
            add_miter(end_towards(i, before, previous(before)), points[i], end_towards(i, after, next(after)));
        }
    }

    double outside_exactly(const Point& v) {
        // Consecutive vertices lie near one another: the segment that held the last one is
        // tried first.
        double best = distance_to_segment(v, segments_[last_].a, segments_[last_].b) - margin_;
        if (best <= 0) return 0.0;
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            const double d = distance_to_segment(v, segments_[i].a, segments_[i].b) - margin_;
            if (d <= 0) {
                last_ = i;
                return 0.0;
            }
            if (d < best) best = d;
        }
        for (const miter_disc& m : miters_) {
            const double d = (v - m.at).length() - m.radius;
            if (d <= 0) return 0.0;
            if (d < best) best = d;
        }
        return best;
    }

    struct seg {
        Point a, b;
    };

    // The points a closed line goes round (a closing repeat of the first point dropped), or 0
    // when the line is drawn open: not asked to close, fewer than three points to go round,
    // or broken by a gap.
    int closed_loop_count(const Vec2* points, int count, const polyline_opt& opt) const {
        if (!opt.closed) return 0;
        for (int i = 0; i < count; ++i)
            if (!finite_point(points[i])) return 0;
        count = without_closing_repeat(points, count);
        return count >= 3 ? count : 0;
    }

    // A closed line's points without the last ones that repeat the first, which only close it.
    int without_closing_repeat(const Vec2* points, int count) const {
        while (count >= 2 && repeats_in_geometry(points[0], points[count - 1])) --count;
        return count;
    }

    // Every segment, the closing one too, and a miter at every point, between the midpoints
    // of its two segments.
    void add_closed_loop(const Vec2* points, int n, const polyline_opt& opt) {
        for (int i = 0; i < n; ++i) segments_.push_back({Point(points[i]), Point(points[(i + 1) % n])});
        if (opt.joint_style != meshpanel::LJ_miter) return;
        for (int i = 0; i < n; ++i) {
            const Vec2& before = points[(i + n - 1) % n];
            const Vec2& after = points[(i + 1) % n];
            add_miter(Point::midpoint(before, points[i]).vec(), points[i], Point::midpoint(points[i], after).vec());
        }
    }

    // A miter is kept where the tessellator keeps it: below the cosine at which the line's
    // miter limit makes it a bevel. The angle is taken from the given points, as the pieces
    // see it. An exact reversal has no miter at any limit: its joint is the bevel or the
    // half disc around the joint point, which the segments' margin holds. Told from the
    // vectors as given, since once normalised their cosine may come out a hair below 1, and
    // a limit whose switching cosine rounds to 1 would grant a kite of some 10^8 widths.
    void add_miter(const Vec2& a, const Vec2& joint, const Vec2& b) {
        if (!finite_point(a) || !finite_point(joint) || !finite_point(b)) return;
        Point u = Point(joint) - Point(a), w = Point(b) - Point(joint);
        if (u.length() <= meshpanel::ostrel_min_alw || w.length() <= meshpanel::ostrel_min_alw) return;
        if (is_reversal(u, w)) return;
        u.normalize();
        w.normalize();
        const double cos_theta = -(u.x * w.x) - u.y * w.y;
        if (cos_theta >= miter_switch_cos_) return;
        const double theta = std::acos(cos_theta > 1 ? 1 : (cos_theta < -1 ? -1 : cos_theta));
        const double s = std::sin(theta / 2);
        if (!(s > 0)) return;
        miters_.push_back({Point(joint), h_ / s + 2});
    }

    // The leaving segment runs straight back along the arriving one.
    static bool is_reversal(const Point& arriving, const Point& leaving) {
        const double cross = arriving.x * leaving.y - arriving.y * leaving.x;
        const double dot = arriving.x * leaving.x + arriving.y * leaving.y;
        return cross == 0 && dot < 0;
    }

    std::vector<seg> segments_;
    std::vector<miter_disc> miters_;
    bool compact_ = false;  // the compact geometry's width model and repeat rule
    double h_ = 0, margin_ = 2;
    double miter_switch_cos_ = 0.979386;
    std::size_t last_ = 0;
};

// Measures every vertex drawn through it: whether it is finite, and how far it lies outside
// the band. Only the worst vertex is kept.
struct band_sink : meshpanel::vertex_sink {
    band_shape* shape = nullptr;
    long vertices = 0;
    long non_finite = 0;  // vertices with a non-finite coordinate or colour component
    long outside = 0;     // finite vertices outside the band
    double worst = 0;     // how far the worst one lies outside, px
    float worst_x = 0, worst_y = 0;

    void draw_arrays(int, const float* xy, const float* rgba, int count) override {
        for (int i = 0; i < count; ++i) {
            ++vertices;
            const float x = xy[2 * i], y = xy[2 * i + 1];
            bool finite = std::isfinite(x) && std::isfinite(y);
            for (int k = 0; k < 4; ++k) finite = finite && std::isfinite(rgba[4 * i + k]);
            if (!finite) {
                ++non_finite;
                continue;
            }
            if (!shape) continue;
            const double d = shape->outside(Point(x, y));
            if (d <= 0) continue;
            ++outside;
            if (d > worst) {
                worst = d;
                worst_x = x;
                worst_y = y;
            }
        }
    }
};

// Draws the line through a band_sink that measures it against the line's own band, or for
// finiteness alone when check_band is false, and returns what the sink found.
inline band_sink drawn_through_band(const meshpanel::Vec2* points, const meshpanel::Color* colors,
                                    const double* widths, int n, const meshpanel::polyline_opt& opt,
                                    bool check_band = true) {
    band_shape shape(points, widths, n, &opt);
    band_sink sink;
    if (check_band) sink.shape = &shape;
    {
        meshpanel::scoped_vertex_sink scope(sink);
        meshpanel::polyline(points, colors, widths, n, &opt);
    }
    sink.shape = nullptr;  // the shape goes with this call
    return sink;
}

}  // namespace band
