// A geometry's triangles filled as OpenGL fills them, in double: pixel centres, a rule that
// gives a centre on a shared edge to exactly one of the two triangles, colours interpolated
// across the triangle and blended over what was drawn before.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "holder/messages.h"
#include "holder/vertex_sink.h"
#include "survey/survey.h"

namespace survey {

namespace {

struct vtx {
    double x, y;
    double c[4];
};

struct canvas {
    const frame& f;
    drawn& out;
    blending blend;
    std::vector<unsigned char> touched;  // blending::once: pixels a triangle has reached

    // Edge a -> b of a triangle whose inside is on the edge's left (positive cross product):
    // a centre exactly on it belongs to this triangle when the edge runs one way. The same
    // edge seen from the neighbour runs the other way, so exactly one of them takes it.
    static bool takes_edge(double dx, double dy) { return dy < 0 || (dy == 0 && dx > 0); }

    void triangle(vtx a, vtx b, vtx c) {
        double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (!(area != 0) || !std::isfinite(area)) return;
        if (area < 0) {
            std::swap(b, c);
            area = -area;
        }
        ++out.triangles;
        const double minx = std::min({a.x, b.x, c.x}), maxx = std::max({a.x, b.x, c.x});
        const double miny = std::min({a.y, b.y, c.y}), maxy = std::max({a.y, b.y, c.y});
        const int xa = std::max(0, static_cast<int>(std::floor(minx - f.x0 - 0.5)));
        const int xb = std::min(f.w - 1, static_cast<int>(std::ceil(maxx - f.x0 - 0.5)));
        const int ya = std::max(0, static_cast<int>(std::floor(miny - f.y0 - 0.5)));
        const int yb = std::min(f.h - 1, static_cast<int>(std::ceil(maxy - f.y0 - 0.5)));
        if (xa > xb || ya > yb) return;
        const vtx* v[3] = {&a, &b, &c};
        bool take[3];
        for (int e = 0; e < 3; ++e) {
            const vtx& p = *v[(e + 1) % 3];
            const vtx& q = *v[(e + 2) % 3];
            take[e] = takes_edge(q.x - p.x, q.y - p.y);
        }
        for (int y = ya; y <= yb; ++y) {
            const double py = f.cy(y);
            for (int x = xa; x <= xb; ++x) {
                const double px = f.cx(x);
                double wgt[3];
                bool inside = true;
                for (int e = 0; e < 3 && inside; ++e) {
                    const vtx& p = *v[(e + 1) % 3];
                    const vtx& q = *v[(e + 2) % 3];
                    const double d = (q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x);
                    if (d < 0 || (d == 0 && !take[e])) inside = false;
                    wgt[e] = d / area;
                }
                if (!inside) continue;
                double col[4];
                for (int k = 0; k < 4; ++k)
                    col[k] = std::clamp(wgt[0] * a.c[k] + wgt[1] * b.c[k] + wgt[2] * c.c[k], 0.0, 1.0);
                const std::size_t i = static_cast<std::size_t>(y) * f.w + x;
                const double alpha = col[3];
                if (blend == blending::once) {
                    // The largest alpha, in the first colour: rgb holds that colour until finish().
                    out.cover[i] = std::max(out.cover[i], alpha);
                    if (!touched[i])
                        for (int k = 0; k < 3; ++k) out.rgb[3 * i + k] = static_cast<float>(col[k]);
                    touched[i] = 1;
                    continue;
                }
                out.cover[i] = alpha + out.cover[i] * (1 - alpha);
                for (int k = 0; k < 3; ++k) out.rgb[3 * i + k] = static_cast<float>(col[k] * alpha + out.rgb[3 * i + k] * (1 - alpha));
            }
        }
    }

    // blending::once: each reached pixel's one colour over white at its alpha.
    void finish() {
        if (blend != blending::once) return;
        for (std::size_t i = 0; i < touched.size(); ++i)
            if (touched[i])
                for (int k = 0; k < 3; ++k)
                    out.rgb[3 * i + k] = static_cast<float>(out.rgb[3 * i + k] * out.cover[i] + (1 - out.cover[i]));
    }
};

vtx vertex(const vertex_draw& d, int i) {
    const std::size_t k = static_cast<std::size_t>(i);
    return vtx{d.xy[2 * k], d.xy[2 * k + 1], {d.rgba[4 * k], d.rgba[4 * k + 1], d.rgba[4 * k + 2], d.rgba[4 * k + 3]}};
}

struct capture : meshpanel::vertex_sink {
    std::vector<vertex_draw> draws;
    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        vertex_draw d{mode, std::vector<float>(xy, xy + 2 * count), std::vector<float>(rgba, rgba + 4 * count)};
        draws.push_back(std::move(d));
    }
};

// Messages are counted for the thread that draws the line they are about.
thread_local int messages_here = 0;
void count_message(const char*) { ++messages_here; }
std::atomic<bool> counting{false};

}  // namespace

drawn rasterise(const std::vector<vertex_draw>& draws, const frame& f, blending blend) {
    drawn out;
    out.cover.assign(f.size(), 0.0);
    out.rgb.assign(3 * f.size(), 1.0f);
    canvas cv{f, out, blend, {}};
    if (blend == blending::once) cv.touched.assign(f.size(), 0);
    for (const vertex_draw& d : draws) {
        const int n = static_cast<int>(d.xy.size() / 2);
        switch (d.mode) {
            case meshpanel::draw_triangles:
                for (int i = 0; i + 2 < n; i += 3) cv.triangle(vertex(d, i), vertex(d, i + 1), vertex(d, i + 2));
                break;
            case meshpanel::draw_triangle_strip:
                for (int i = 0; i + 2 < n; ++i)
                    if (i % 2 == 0)
                        cv.triangle(vertex(d, i), vertex(d, i + 1), vertex(d, i + 2));
                    else
                        cv.triangle(vertex(d, i + 1), vertex(d, i), vertex(d, i + 2));
                break;
            case meshpanel::draw_triangle_fan:
            case meshpanel::draw_polygon:
                for (int i = 1; i + 1 < n; ++i) cv.triangle(vertex(d, 0), vertex(d, i), vertex(d, i + 1));
                break;
            case meshpanel::draw_quads:
                for (int i = 0; i + 3 < n; i += 4) {
                    cv.triangle(vertex(d, i), vertex(d, i + 1), vertex(d, i + 2));
                    cv.triangle(vertex(d, i), vertex(d, i + 2), vertex(d, i + 3));
                }
                break;
            case meshpanel::draw_quad_strip:
                for (int i = 0; i + 3 < n; i += 2) {
                    cv.triangle(vertex(d, i), vertex(d, i + 1), vertex(d, i + 3));
                    cv.triangle(vertex(d, i), vertex(d, i + 3), vertex(d, i + 2));
                }
                break;
            default:
                break;  // points and lines: no line geometry draws them
        }
    }
    cv.finish();
    return out;
}

geometry geometry_with(std::function<void(polyline_opt&)> adjust) {
    return [adjust](const line& l) {
        polyline_opt opt = l.opt;
        if (adjust) adjust(opt);
        meshpanel::polyline(l.points.data(), l.colors.data(), l.widths.data(), l.points.size(), &opt);
    };
}

geometry default_geometry() { return geometry_with(nullptr); }

geometry compact_geometry() {
    return geometry_with([](polyline_opt& opt) { opt.geometry = meshpanel::LG_compact; });
}

std::vector<named_geometry> geometries() {
    return {{"pieces", default_geometry(), blending::each},
            {"compact", compact_geometry(), blending::each},
            {"single", compact_geometry(), blending::once}};
}

drawn draw_line(const geometry& g, const line& l, const frame& f, blending blend) {
    if (!counting.exchange(true)) meshpanel::set_message_handler(count_message);
    capture sink;
    const int before = messages_here;
    {
        meshpanel::scoped_vertex_sink scope(sink);
        g(l);
    }
    // Single coverage is for translucent lines: an opaque line's overlaps change nothing
    // where its cores meet, and its rims' overlaps add the ink that the union of the
    // pieces has (dense thin lines, fainter rather than thinner, need it), so it is drawn
    // plainly.
    drawn out = rasterise(sink.draws, f, l.alpha < 1 ? blend : blending::each);
    out.messages = messages_here - before;
    return out;
}

}  // namespace survey
