// The exact ideal stroke of a line: the union of convex pieces (a trapezoid per segment, a
// joint piece per joint, the caps), its coverage supersampled where a pixel meets its edge,
// and the signed distance of every pixel centre to its edge.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "survey/survey.h"

namespace survey {

namespace {

Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 mul(Vec2 a, double k) { return {a.x * k, a.y * k}; }
double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
double length(Vec2 a) { return std::hypot(a.x, a.y); }
Vec2 left_normal(Vec2 d) { return {-d.y, d.x}; }

double distance_to_segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = sub(b, a), ap = sub(p, a);
    const double len2 = dot(ab, ab);
    const double t = len2 > 0 ? std::clamp(dot(ap, ab) / len2, 0.0, 1.0) : 0.0;
    return length(sub(ap, mul(ab, t)));
}

// A convex piece of the stroke: a polygon, or a disc cut by up to two half planes through its
// centre (a joint's sector, a cap's half disc). `s0`..`s1` is the stretch of the centre line it
// belongs to, by arc length, to tell the line crossing itself from neighbours overlapping.
struct piece {
    bool disc = false;
    Vec2 v[5];
    int n = 0;          // polygon corners, counter-clockwise (positive cross products)
    Vec2 centre{0, 0};  // disc
    double radius = 0;
    Vec2 keep[2];       // half planes (p - centre) · keep[i] >= 0
    int halves = 0;
    Vec2 rim[2][2];     // the straight parts of a cut disc's boundary
    int rims = 0;
    Vec2 sa{0, 0}, sb{0, 0};  // centre line, for the arc length at a pixel
    double s0 = 0, s1 = 0;
    double minx = 0, miny = 0, maxx = 0, maxy = 0;

    bool contains(Vec2 p) const {
        if (disc) {
            const Vec2 u = sub(p, centre);
            if (dot(u, u) > radius * radius) return false;
            for (int i = 0; i < halves; ++i)
                if (dot(u, keep[i]) < 0) return false;
            return true;
        }
        for (int i = 0; i < n; ++i)
            if (cross(sub(v[(i + 1) % n], v[i]), sub(p, v[i])) < 0) return false;
        return true;
    }
    // Exact outside; inside, a depth no greater than the true one.
    double signed_distance(Vec2 p) const {
        if (disc) {
            const Vec2 u = sub(p, centre);
            const double r = length(u);
            bool in_wedge = true;
            double depth = radius - r;
            for (int i = 0; i < halves; ++i) {
                const double k = dot(u, keep[i]) / length(keep[i]);
                if (k < 0) in_wedge = false;
                depth = std::min(depth, k);
            }
            if (in_wedge) return r <= radius ? -depth : r - radius;
            double out = 1e300;
            for (int i = 0; i < rims; ++i) out = std::min(out, distance_to_segment(p, rim[i][0], rim[i][1]));
            return out;
        }
        bool inside = true;
        double edge = 1e300;
        for (int i = 0; i < n; ++i) {
            const Vec2 a = v[i], b = v[(i + 1) % n];
            if (cross(sub(b, a), sub(p, a)) < 0) inside = false;
            edge = std::min(edge, distance_to_segment(p, a, b));
        }
        return inside ? -edge : edge;
    }
    double arc_at(Vec2 p) const {
        const Vec2 ab = sub(sb, sa);
        const double len2 = dot(ab, ab);
        const double t = len2 > 0 ? std::clamp(dot(sub(p, sa), ab) / len2, 0.0, 1.0) : 0.0;
        return s0 + (s1 - s0) * t;
    }
};

piece polygon(std::initializer_list<Vec2> corners, Vec2 at, double s) {
    piece p;
    for (Vec2 c : corners) p.v[p.n++] = c;
    double area = 0;
    for (int i = 0; i < p.n; ++i) area += cross(p.v[i], p.v[(i + 1) % p.n]);
    if (area < 0) std::reverse(p.v, p.v + p.n);
    p.sa = p.sb = at;
    p.s0 = p.s1 = s;
    return p;
}

piece cut_disc(Vec2 c, double radius, double s) {
    piece p;
    p.disc = true;
    p.centre = c;
    p.radius = radius;
    p.sa = p.sb = c;
    p.s0 = p.s1 = s;
    return p;
}

void bound(piece& p) {
    if (p.disc) {
        p.minx = p.centre.x - p.radius, p.maxx = p.centre.x + p.radius;
        p.miny = p.centre.y - p.radius, p.maxy = p.centre.y + p.radius;
        return;
    }
    p.minx = p.maxx = p.v[0].x, p.miny = p.maxy = p.v[0].y;
    for (int i = 1; i < p.n; ++i) {
        p.minx = std::min(p.minx, p.v[i].x), p.maxx = std::max(p.maxx, p.v[i].x);
        p.miny = std::min(p.miny, p.v[i].y), p.maxy = std::max(p.maxy, p.v[i].y);
    }
}

double max_width(const stroke_path& path) {
    double w = 0;
    for (double x : path.widths) w = std::max(w, x);
    return w;
}

// The joint at point j between the directions d1 (arriving) and d2 (leaving), at width w.
void add_joint(std::vector<piece>& out, const polyline_opt& opt, Vec2 j, Vec2 d1, Vec2 d2, double w, double s) {
    const double r = w / 2;
    const double turn = cross(d1, d2), along = dot(d1, d2);
    const bool reversal = turn == 0 && along < 0;
    if (turn == 0 && !reversal) return;
    // The outer side: away from the turn; at a reversal either side, the half disc is the same.
    const double side = turn > 0 ? -1.0 : 1.0;
    const Vec2 n1 = mul(left_normal(d1), side), n2 = reversal ? mul(n1, -1) : mul(left_normal(d2), side);
    const Vec2 c1 = add(j, mul(n1, r)), c2 = add(j, mul(n2, r));
    if (opt.joint_style == meshpanel::LJ_round) {
        piece p = cut_disc(j, r, s);
        p.keep[p.halves++] = d1;
        p.keep[p.halves++] = mul(d2, -1);
        p.rim[p.rims][0] = j, p.rim[p.rims++][1] = c1;
        p.rim[p.rims][0] = j, p.rim[p.rims++][1] = c2;
        out.push_back(p);
        return;
    }
    if (reversal) return;  // a bevel or miter of a reversal has no area
    if (opt.joint_style == meshpanel::LJ_miter) {
        // Miter length over width: 1 / cos(turn / 2).
        const double half_cos = std::sqrt((1 + along) / 2);
        if (half_cos > 0 && 1 / half_cos <= opt.miter_limit) {
            const Vec2 tip = add(j, mul(add(n1, n2), r / (1 + dot(n1, n2))));
            out.push_back(polygon({j, c1, tip, c2}, j, s));
            return;
        }
    } else if (opt.joint_style != meshpanel::LJ_bevel) {
        return;
    }
    out.push_back(polygon({j, c1, c2}, j, s));
}

// The cap at end point e of an open line, `out_dir` pointing away from the line.
void add_cap(std::vector<piece>& out, signed char cap, Vec2 e, Vec2 out_dir, double w, double s) {
    const double r = w / 2;
    const Vec2 n = left_normal(out_dir);
    if (cap == meshpanel::LC_round) {
        piece p = cut_disc(e, r, s);
        p.keep[p.halves++] = out_dir;
        p.rim[p.rims][0] = add(e, mul(n, r)), p.rim[p.rims++][1] = sub(e, mul(n, r));
        out.push_back(p);
    } else if (cap == meshpanel::LC_square) {
        const Vec2 f = mul(out_dir, r);
        out.push_back(polygon({add(e, mul(n, r)), sub(e, mul(n, r)), add(sub(e, mul(n, r)), f), add(add(e, mul(n, r)), f)}, e, s));
    }
}

std::vector<piece> pieces_of(const line& l, const stroke_path& path) {
    std::vector<piece> out;
    const std::vector<Vec2>& p = path.points;
    const std::size_t n = p.size();
    if (n == 0) return out;
    if (n == 1) {
        // All one point: only a round or square cap has area, around it.
        const Vec2 x{1, 0};
        add_cap(out, path.cap, p[0], x, path.widths[0], 0);
        add_cap(out, path.cap, p[0], mul(x, -1), path.widths[0], 0);
        return out;
    }
    const std::size_t segments = path.closed ? n : n - 1;
    auto dir = [&](std::size_t i) {
        const Vec2 d = sub(p[(i + 1) % n], p[i]);
        return mul(d, 1 / length(d));
    };
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t k = (i + 1) % n;
        const Vec2 nl = left_normal(dir(i));
        const double ra = path.widths[i] / 2, rb = path.widths[k] / 2;
        piece t = polygon({add(p[i], mul(nl, ra)), sub(p[i], mul(nl, ra)), sub(p[k], mul(nl, rb)), add(p[k], mul(nl, rb))},
                          p[i], path.arc[i]);
        t.sb = p[k];
        t.s1 = path.arc[i] + length(sub(p[k], p[i]));
        out.push_back(t);
    }
    for (std::size_t j = path.closed ? 0 : 1; j < (path.closed ? n : n - 1); ++j) {
        const std::size_t before = (j + n - 1) % n;
        add_joint(out, l.opt, p[j], dir(before), dir(j), path.widths[j], path.arc[j]);
    }
    if (!path.closed) {
        add_cap(out, path.cap, p[0], mul(dir(0), -1), path.widths[0], 0);
        add_cap(out, path.cap, p[n - 1], dir(n - 2), path.widths[n - 1], path.arc[n - 1]);
    }
    for (piece& q : out) bound(q);
    return out;
}

// Cuts `cut` pixels of centre line from the start of the points (and their widths).
void cut_start(std::vector<Vec2>& p, std::vector<double>& w, double cut) {
    while (p.size() >= 2 && cut > 0) {
        const double len = length(sub(p[1], p[0]));
        if (len > cut) {
            const double t = cut / len;
            p[0] = add(p[0], mul(sub(p[1], p[0]), t));
            w[0] = w[0] + (w[1] - w[0]) * t;
            return;
        }
        cut -= len;
        p.erase(p.begin());
        w.erase(w.begin());
    }
}

}  // namespace

bool same_point(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) <= 1e-9 && std::fabs(a.y - b.y) <= 1e-9; }

stroke_path path_of(const line& l) {
    stroke_path s;
    s.closed = l.opt.closed;
    s.cap = l.opt.cap;
    for (std::size_t i = 0; i < l.points.size(); ++i) {
        if (!s.points.empty() && same_point(s.points.back(), l.points[i])) continue;
        s.points.push_back(l.points[i]);
        s.widths.push_back(l.widths[i]);
    }
    if (s.closed && s.points.size() >= 2 && same_point(s.points.back(), s.points.front())) {
        s.points.pop_back();
        s.widths.pop_back();
    }
    if (s.closed && s.points.size() <= 2) s.closed = false;
    if (!s.closed && s.cap != meshpanel::LC_butt && s.cap != meshpanel::LC_round && s.cap != meshpanel::LC_square) {
        // The fading cap: the core reaches half a pixel short of each end, where the fade is
        // half way, which is a butt end half a pixel in.
        s.cap = meshpanel::LC_butt;
        cut_start(s.points, s.widths, 0.5);
        std::reverse(s.points.begin(), s.points.end());
        std::reverse(s.widths.begin(), s.widths.end());
        cut_start(s.points, s.widths, 0.5);
        std::reverse(s.points.begin(), s.points.end());
        std::reverse(s.widths.begin(), s.widths.end());
    }
    s.arc.assign(s.points.size(), 0.0);
    for (std::size_t i = 1; i < s.points.size(); ++i) s.arc[i] = s.arc[i - 1] + length(sub(s.points[i], s.points[i - 1]));
    s.length = s.arc.empty() ? 0 : s.arc.back();
    if (s.closed) s.length += length(sub(s.points.front(), s.points.back()));
    return s;
}

frame frame_of(const line& l) {
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300, w = 0;
    for (std::size_t i = 0; i < l.points.size(); ++i) {
        minx = std::min(minx, l.points[i].x), maxx = std::max(maxx, l.points[i].x);
        miny = std::min(miny, l.points[i].y), maxy = std::max(maxy, l.points[i].y);
        w = std::max(w, l.widths[i]);
    }
    if (l.points.empty()) return {};
    const double reach = w / 2 * (l.opt.joint_style == meshpanel::LJ_miter ? std::min(l.opt.miter_limit, 10.0) : 1.0) + 16;
    frame f;
    f.x0 = static_cast<int>(std::floor(minx - reach));
    f.y0 = static_cast<int>(std::floor(miny - reach));
    f.w = static_cast<int>(std::ceil(maxx + reach)) - f.x0;
    f.h = static_cast<int>(std::ceil(maxy + reach)) - f.y0;
    return f;
}

ideal ideal_stroke(const line& l, const frame& f) {
    const stroke_path path = path_of(l);
    const std::vector<piece> pieces = pieces_of(l, path);
    ideal out;
    out.t.assign(f.size(), 0.0);
    out.sd.assign(f.size(), sd_far);
    out.crossing.assign(f.size(), 0);
    std::vector<double> smin(f.size(), 1e300), smax(f.size(), -1e300);
    // Farther apart along the line than any two stretches a smooth bend of this width
    // overlaps: the line comes back over itself.
    const double apart = 2 * max_width(path) + 2;
    auto separation = [&](double a, double b) {
        const double d = std::fabs(a - b);
        return path.closed ? std::min(d, path.length - d) : d;
    };
    auto pixels = [&](const piece& p, double margin, auto&& visit) {
        const int xa = std::max(0, static_cast<int>(std::floor(p.minx - margin)) - f.x0);
        const int xb = std::min(f.w - 1, static_cast<int>(std::ceil(p.maxx + margin)) - f.x0);
        const int ya = std::max(0, static_cast<int>(std::floor(p.miny - margin)) - f.y0);
        const int yb = std::min(f.h - 1, static_cast<int>(std::ceil(p.maxy + margin)) - f.y0);
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x) visit(static_cast<std::size_t>(y) * f.w + x, Vec2{f.cx(x), f.cy(y)});
    };
    constexpr double half_diagonal = 0.7072;
    for (const piece& p : pieces)
        pixels(p, sd_far, [&](std::size_t i, Vec2 c) {
            const double d = p.signed_distance(c);
            out.sd[i] = std::min(out.sd[i], std::min(d, sd_far));
            if (d >= half_diagonal) return;
            const double s = p.arc_at(c);
            if (smin[i] <= smax[i] && (separation(s, smin[i]) > apart || separation(s, smax[i]) > apart))
                out.crossing[i] = 1;
            smin[i] = std::min(smin[i], s), smax[i] = std::max(smax[i], s);
        });
    // Supersampled 16 x 16 where the edge passes through the pixel.
    constexpr int sub_n = 16;
    std::vector<std::int32_t> slot(f.size(), -1);
    std::vector<std::uint64_t> mask;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (out.sd[i] <= -half_diagonal) out.t[i] = 1;
        if (std::fabs(out.sd[i]) < half_diagonal) {
            slot[i] = static_cast<std::int32_t>(mask.size() / 4);
            mask.resize(mask.size() + 4, 0);
        }
    }
    for (const piece& p : pieces)
        pixels(p, 1, [&](std::size_t i, Vec2 c) {
            if (slot[i] < 0) return;
            std::uint64_t* m = &mask[4 * static_cast<std::size_t>(slot[i])];
            if ((m[0] & m[1] & m[2] & m[3]) == ~0ull) return;
            if (p.signed_distance(c) >= half_diagonal) return;
            for (int k = 0; k < sub_n * sub_n; ++k) {
                if (m[k / 64] >> (k % 64) & 1) continue;
                const Vec2 q{c.x - 0.5 + (k % sub_n + 0.5) / sub_n, c.y - 0.5 + (k / sub_n + 0.5) / sub_n};
                if (p.contains(q)) m[k / 64] |= 1ull << (k % 64);
            }
        });
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (slot[i] < 0) continue;
        const std::uint64_t* m = &mask[4 * static_cast<std::size_t>(slot[i])];
        int count = 0;
        for (int k = 0; k < 4; ++k) count += __builtin_popcountll(m[k]);
        out.t[i] = count / double(sub_n * sub_n);
    }
    return out;
}

}  // namespace survey
