// The reference: Cairo stroking the same centre line, opaque, into an alpha mask.
#include <cairo.h>

#include <cmath>

#include "survey/survey.h"

namespace survey {

namespace {

cairo_line_join_t join_of(signed char style) {
    if (style == meshpanel::LJ_round) return CAIRO_LINE_JOIN_ROUND;
    if (style == meshpanel::LJ_bevel) return CAIRO_LINE_JOIN_BEVEL;
    return CAIRO_LINE_JOIN_MITER;
}

cairo_line_cap_t cap_of(signed char cap) {
    if (cap == meshpanel::LC_round) return CAIRO_LINE_CAP_ROUND;
    if (cap == meshpanel::LC_square) return CAIRO_LINE_CAP_SQUARE;
    return CAIRO_LINE_CAP_BUTT;
}

}  // namespace

std::vector<double> cairo_cover(const line& l, const frame& f) {
    std::vector<double> out(f.size(), 0.0);
    if (f.size() == 0) return out;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, f.w, f.h);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -f.x0, -f.y0);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    const stroke_path path = path_of(l);
    const std::size_t n = path.points.size();
    cairo_set_line_join(cr, join_of(l.opt.joint_style));
    cairo_set_line_cap(cr, cap_of(path.cap));
    cairo_set_miter_limit(cr, l.opt.miter_limit);
    if (!l.varying_width() || n < 2) {
        cairo_set_line_width(cr, path.widths.empty() ? 0 : path.widths[0]);
        for (std::size_t i = 0; i < n; ++i) cairo_line_to(cr, path.points[i].x, path.points[i].y);
        if (path.closed) cairo_close_path(cr);
        cairo_stroke(cr);
    } else {
        // Cairo has one width per stroke: a line whose width changes is stroked a segment at
        // a time, each at the mean of its ends' widths, joined by round caps.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        const std::size_t segments = path.closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::size_t k = (i + 1) % n;
            cairo_set_line_width(cr, (path.widths[i] + path.widths[k]) / 2);
            cairo_move_to(cr, path.points[i].x, path.points[i].y);
            cairo_line_to(cr, path.points[k].x, path.points[k].y);
            cairo_stroke(cr);
        }
    }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) out[static_cast<std::size_t>(y) * f.w + x] = data[y * stride + x] / 255.0;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace survey
