// What a user sees wrong in a drawing of a line, pixel by pixel against the exact stroke.
#include <algorithm>
#include <cmath>

#include "survey/survey.h"

namespace survey {

namespace {

bool is_hole(double sd, double cov) { return sd <= -0.75 && cov < 0.75; }
bool is_spill(double sd, double cov, double width) { return sd >= 1.5 && cov >= 0.25 * std::min(1.0, width); }
// Single coverage never shows dark; where pieces overlap, a translucent line shows the overlap.
bool is_dark(const line& l, double cov, double t, bool crossing) {
    return l.alpha < 1 && !crossing && (cov - t) * l.alpha > 0.15;
}

// Probes every pixel along the centre line: a probe is in a gap when the pixels within
// w/2 + 1 of it hold less than half the ink the exact stroke puts there. `visit` gets each
// probe's pixels when it is in a gap, and `in_gap` the probe itself.
template <class Visit, class InGap>
int gaps(const stroke_path& path, const frame& f, const ideal& exact, const std::vector<double>& cov, Visit&& visit,
         InGap&& in_gap) {
    const std::size_t n = path.points.size();
    if (n < 2) return 0;
    int found = 0;
    const std::size_t segments = path.closed ? n : n - 1;
    double carry = 0;  // where the next probe falls along the segment
    for (std::size_t i = 0; i < segments; ++i) {
        const Vec2 a = path.points[i], b = path.points[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        for (double s = carry; s <= len; s += 1) {
            const double u = len > 0 ? s / len : 0;
            const Vec2 p{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
            const double w = path.widths[i] + (path.widths[(i + 1) % n] - path.widths[i]) * u;
            const double reach = w / 2 + 1;
            const int xa = std::max(0, static_cast<int>(std::floor(p.x - reach)) - f.x0);
            const int xb = std::min(f.w - 1, static_cast<int>(std::ceil(p.x + reach)) - f.x0);
            const int ya = std::max(0, static_cast<int>(std::floor(p.y - reach)) - f.y0);
            const int yb = std::min(f.h - 1, static_cast<int>(std::ceil(p.y + reach)) - f.y0);
            double drawn = 0, ideal_ink = 0;
            for (int y = ya; y <= yb; ++y)
                for (int x = xa; x <= xb; ++x) {
                    if (std::hypot(f.cx(x) - p.x, f.cy(y) - p.y) > reach) continue;
                    const std::size_t k = static_cast<std::size_t>(y) * f.w + x;
                    drawn += std::min(1.0, cov[k]);
                    ideal_ink += exact.t[k];
                }
            if (drawn < 0.5 * ideal_ink) {
                ++found;
                in_gap(gap_probe{p, static_cast<int>(i), drawn, ideal_ink});
                for (int y = ya; y <= yb; ++y)
                    for (int x = xa; x <= xb; ++x)
                        if (std::hypot(f.cx(x) - p.x, f.cy(y) - p.y) <= reach) visit(static_cast<std::size_t>(y) * f.w + x);
            }
            carry = s + 1 - len;
        }
    }
    return found;
}

// Pixels within w/2 + 1 of a joint against those along the sides, farther than that from
// every point; where the line crosses itself neither counts. With no side pixel, the bar is
// single coverage.
double seam_excess(const stroke_path& path, const frame& f, const ideal& exact, const std::vector<double>& cov) {
    enum : unsigned char { side, near_end, near_joint };
    std::vector<unsigned char> where(f.size(), side);
    const std::size_t n = path.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const bool joint = path.closed || (i > 0 && i + 1 < n);
        const Vec2 p = path.points[i];
        const double reach = path.widths[i] / 2 + 1;
        const int xa = std::max(0, static_cast<int>(std::floor(p.x - reach)) - f.x0);
        const int xb = std::min(f.w - 1, static_cast<int>(std::ceil(p.x + reach)) - f.x0);
        const int ya = std::max(0, static_cast<int>(std::floor(p.y - reach)) - f.y0);
        const int yb = std::min(f.h - 1, static_cast<int>(std::ceil(p.y + reach)) - f.y0);
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) {
                if (std::hypot(f.cx(x) - p.x, f.cy(y) - p.y) > reach) continue;
                unsigned char& w = where[static_cast<std::size_t>(y) * f.w + x];
                w = std::max<unsigned char>(w, joint ? near_joint : near_end);
            }
    }
    // Only pixels the exact stroke covers whole: at the edge a joint's coverage truly differs
    // from a side's, and a side of mere fringe pixels would make any joint look dark.
    double joint_max = -1, side_max = -1;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (exact.crossing[i] || exact.t[i] < 1 - 1e-9) continue;
        if (where[i] == near_joint) joint_max = std::max(joint_max, cov[i]);
        else if (where[i] == side) side_max = std::max(side_max, cov[i]);
    }
    if (joint_max < 0) return 0;
    return std::max(0.0, joint_max - (side_max < 0 ? 1.0 : side_max));
}

double width_at(const line& l) {
    double w = 1e300;
    for (double x : l.widths) w = std::min(w, x);
    return w;
}

}  // namespace

std::vector<double> over_alpha(const line& l, const std::vector<double>& cover) {
    std::vector<double> out(cover.size());
    for (std::size_t i = 0; i < cover.size(); ++i) out[i] = cover[i] / l.alpha;
    return out;
}

score score_line(const line& l, const frame& f, const ideal& exact, const std::vector<double>& cov) {
    score s;
    // The spill rule's allowance follows the thinnest width the line has.
    const double w = width_at(l);
    for (std::size_t i = 0; i < f.size(); ++i) {
        const double sd = exact.sd[i], t = exact.t[i], c = cov[i];
        if (sd < 2) ++s.near;
        s.abs_error += std::fabs(std::min(c, 1.0) - t);
        if (is_hole(sd, c)) ++s.hole;
        if (is_spill(sd, c, w)) ++s.spill;
        if (is_dark(l, c, t, exact.crossing[i])) ++s.dark;
    }
    const stroke_path path = path_of(l);
    s.gap = gaps(path, f, exact, cov, [](std::size_t) {}, [](const gap_probe&) {});
    s.seam = seam_excess(path, f, exact, cov);
    return s;
}

std::vector<unsigned char> defect_map(const line& l, const frame& f, const ideal& exact, const std::vector<double>& cov) {
    std::vector<unsigned char> out(f.size(), px_clean);
    gaps(path_of(l), f, exact, cov, [&](std::size_t k) { out[k] = px_gap; }, [](const gap_probe&) {});
    const double w = width_at(l);
    for (std::size_t i = 0; i < f.size(); ++i) {
        const double sd = exact.sd[i], t = exact.t[i], c = cov[i];
        if (is_hole(sd, c)) out[i] = px_hole;
        else if (is_spill(sd, c, w)) out[i] = px_spill;
        else if (is_dark(l, c, t, exact.crossing[i])) out[i] = px_dark;
    }
    return out;
}

std::vector<gap_probe> gap_probes(const line& l, const frame& f, const ideal& exact, const std::vector<double>& cov) {
    std::vector<gap_probe> out;
    gaps(path_of(l), f, exact, cov, [](std::size_t) {}, [&](const gap_probe& g) { out.push_back(g); });
    return out;
}

}  // namespace survey
