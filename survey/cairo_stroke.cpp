// The reference: Cairo stroking the same centre line, opaque, into an alpha mask.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "survey/survey.h"

namespace survey {

namespace {

cairo_line_join_t join_of(signed char style) {
    if (style == meshpanel::LJ_round) return CAIRO_LINE_JOIN_ROUND;
    if (style == meshpanel::LJ_bevel) return CAIRO_LINE_JOIN_BEVEL;
    return CAIRO_LINE_JOIN_MITER;
}

// LC_fade has no Cairo counterpart, so it falls through to butt along with LC_butt.
cairo_line_cap_t cap_of(signed char cap) {
    if (cap == meshpanel::LC_round) return CAIRO_LINE_CAP_ROUND;
    if (cap == meshpanel::LC_square) return CAIRO_LINE_CAP_SQUARE;
    return CAIRO_LINE_CAP_BUTT;
}

}  // namespace

std::vector<double> cairo_cover(const line& l, const frame& f) {
    std::vector<double> out(f.size(), 0.0);
    // An empty frame returns before any Cairo object exists, so nothing needs destroying here.
    if (f.size() == 0) return out;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, f.w, f.h);
    cairo_t* cr = cairo_create(surface);
    // Shifts the line's own coordinates so that the frame's corner (x0, y0) lands on the mask's
    // pixel (0, 0).
    cairo_translate(cr, -f.x0, -f.y0);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    const stroke_path path = path_of(l);
    const std::size_t n = path.points.size();
    cairo_set_line_join(cr, join_of(l.opt.joint_style));
    cairo_set_line_cap(cr, cap_of(path.cap));
    cairo_set_miter_limit(cr, l.opt.miter_limit);
    // Fewer than two points also come here, so the branch below can count on at least one segment.
    if (!l.varying_width() || n < 2) {
        cairo_set_line_width(cr, path.widths.empty() ? 0 : path.widths[0]);
        // With no current point yet, the first cairo_line_to acts as a move, so the loop needs no
        // special first step.
        for (std::size_t i = 0; i < n; ++i) cairo_line_to(cr, path.points[i].x, path.points[i].y);
        if (path.closed) cairo_close_path(cr);
        cairo_stroke(cr);
    } else {
        // Cairo strokes at one width. A line whose width changes is filled instead, segment
        // by segment, as one path under the nonzero rule so that the pieces make one union: a
        // trapezoid per segment, the line's joint at every joint point and the line's caps,
        // as the exact stroke has them.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        const std::size_t segments = path.closed ? n : n - 1;
        auto point = [&](Vec2 p) { cairo_line_to(cr, p.x, p.y); };
        // Every piece counter-clockwise, as Cairo's arcs are, so that none cancels another.
        auto polygon = [&](std::vector<Vec2> v) {
            // Twice the signed area, positive when the corners run from +x towards +y, the way
            // cairo_arc's angles grow. The unit square (0,0), (1,0), (1,1), (0,1) sums to 2 and
            // keeps its order.
            double area = 0;
            for (std::size_t i = 0; i < v.size(); ++i)
                area += v[i].x * v[(i + 1) % v.size()].y - v[i].y * v[(i + 1) % v.size()].x;
            if (area < 0) std::reverse(v.begin(), v.end());
            cairo_new_sub_path(cr);
            for (Vec2 p : v) point(p);
            cairo_close_path(cr);
        };
        // Direction of the segment leaving point i, wrapping from the last point to the first. The
        // two points must differ, since the length divides.
        auto unit = [&](std::size_t i) {
            const Vec2 a = path.points[i], b = path.points[(i + 1) % n];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            return Vec2{(b.x - a.x) / len, (b.y - a.y) / len};
        };
        // A pie of the disc around c: from the direction `from`, `sweep` radians the positive way.
        auto pie = [&](Vec2 c, double r, Vec2 from, double sweep) {
            const double start = std::atan2(from.y, from.x);
            cairo_new_sub_path(cr);
            cairo_move_to(cr, c.x, c.y);
            // Cairo joins the current point, the centre, to the arc's start by a line. The sweep
            // must not be negative: cairo_arc would add full turns to the end angle until it
            // passed the start.
            cairo_arc(cr, c.x, c.y, r, start, start + sweep);
            cairo_close_path(cr);
        };
        constexpr double pi = 3.14159265358979323846;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::size_t k = (i + 1) % n;
            const Vec2 a = path.points[i], b = path.points[k], d = unit(i);
            const double ra = path.widths[i] / 2, rb = path.widths[k] / 2;
            // Each end is offset by its own half width. From (0,0) to (10,0) with widths 2 and 4,
            // the corners are (0,-1), (10,-2), (10,2), (0,1).
            polygon({{a.x + d.y * ra, a.y - d.x * ra}, {b.x + d.y * rb, b.y - d.x * rb},
                     {b.x - d.y * rb, b.y + d.x * rb}, {a.x - d.y * ra, a.y + d.x * ra}});
        }
        for (std::size_t j = path.closed ? 0 : 1; j < (path.closed ? n : n - 1); ++j) {
            const Vec2 d1 = unit((j + n - 1) % n), d2 = unit(j), c = path.points[j];
            // Sine and cosine of the bend between the two unit directions.
            const double turn = d1.x * d2.y - d1.y * d2.x, along = d1.x * d2.x + d1.y * d2.y;
            const double r = path.widths[j] / 2;
            if (turn == 0) {
                // A reversal's round joint: the half disc ahead of the joint point.
                if (along < 0 && l.opt.joint_style == meshpanel::LJ_round) pie(c, r, {d1.y, -d1.x}, pi);
                continue;
            }
            // Puts both normals on the outer side of the bend. Going (1,0) then (0,1), turn is 1,
            // so n1 is (0,-1) and n2 is (1,0).
            const double side = turn > 0 ? -1.0 : 1.0;
            const Vec2 n1{-d1.y * side, d1.x * side}, n2{-d2.y * side, d2.x * side};
            const Vec2 c1{c.x + n1.x * r, c.y + n1.y * r}, c2{c.x + n2.x * r, c.y + n2.y * r};
            // Cosine of half the bend, which is the sine of half the joint angle, so 1 / half_cos
            // is the miter length over the width. A right angle gives 1 / 0.707 = 1.414.
            const double half_cos = std::sqrt((1 + along) / 2);
            if (l.opt.joint_style == meshpanel::LJ_round) {
                // The sector between the outer edges, taken the positive way round.
                const double sweep = std::atan2(n1.x * n2.y - n1.y * n2.x, n1.x * n2.x + n1.y * n2.y);
                // A negative sweep starts from the other normal instead, covering the same sector
                // in the direction pie needs.
                if (sweep >= 0) pie(c, r, n1, sweep);
                else pie(c, r, n2, -sweep);
            } else if (l.opt.joint_style == meshpanel::LJ_miter && half_cos > 0 && 1 / half_cos <= l.opt.miter_limit) {
                // The outer edges meet along n1 + n2. For a right angle with r = 1, k is 1 and the
                // tip lies 1.414 from the joint point.
                const double k = r / (1 + n1.x * n2.x + n1.y * n2.y);
                polygon({c, c1, {c.x + (n1.x + n2.x) * k, c.y + (n1.y + n2.y) * k}, c2});
            } else if (l.opt.joint_style == meshpanel::LJ_miter || l.opt.joint_style == meshpanel::LJ_bevel) {
                // Miters past the limit end here too. The order of c1 and c2 does not matter,
                // because polygon fixes the winding.
                polygon({c, c1, c2});
            }
        }
        if (!path.closed && path.cap == meshpanel::LC_round) {
            const Vec2 out0 = unit(0), out1 = unit(n - 2);
            // The half turn passes through the direction opposite out0 at the start, and through
            // out1 at the end, so both half discs lie outside the line.
            pie(path.points[0], path.widths[0] / 2, {-out0.y, out0.x}, pi);
            pie(path.points[n - 1], path.widths[n - 1] / 2, {out1.y, -out1.x}, pi);
        }
        if (!path.closed && path.cap == meshpanel::LC_square) {
            for (int e = 0; e < 2; ++e) {
                const Vec2 p = path.points[e ? n - 1 : 0], q = path.points[e ? n - 2 : 1];
                const double len = std::hypot(p.x - q.x, p.y - q.y), r = path.widths[e ? n - 1 : 0] / 2;
                // d points outwards from the neighbouring point q, and nl is d turned a quarter,
                // both half a width long. This corner order always has positive area, so it needs
                // no reversal.
                const Vec2 d{(p.x - q.x) / len * r, (p.y - q.y) / len * r}, nl{-d.y, d.x};
                cairo_new_sub_path(cr);
                point({p.x - nl.x, p.y - nl.y});
                point({p.x - nl.x + d.x, p.y - nl.y + d.y});
                point({p.x + nl.x + d.x, p.y + nl.y + d.y});
                point({p.x + nl.x, p.y + nl.y});
                cairo_close_path(cr);
            }
        }
        // One fill for all the pieces: filled separately, the antialiased pixels along shared
        // edges would be blended twice and show as seams.
        cairo_fill(cr);
    }
    // Cairo requires a flush before the pixels are read directly, so that pending drawing has
    // reached them.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Cairo may pad its rows, so the source steps by stride while out is packed at f.w values a
    // row. Bytes 0 to 255 become cover 0 to 1.
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) out[static_cast<std::size_t>(y) * f.w + x] = data[y * stride + x] / 255.0;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace survey
