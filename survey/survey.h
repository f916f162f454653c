// The survey: realistic lines in families, drawn by a geometry into a vertex sink, the
// triangles filled as OpenGL fills them, and each pixel scored against the exact coverage of
// the ideal stroke; Cairo strokes the same lines for comparison.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/color.h"
#include "geometry/point.h"
#include "polyline/polyline.h"

namespace survey {

using meshpanel::Color;
using meshpanel::Vec2;
using meshpanel::polyline_opt;

enum family : int {
    fam_loops,
    fam_polygons,
    fam_charts,
    fam_mouse,
    fam_gps,
    fam_brush,
    fam_thin,
    fam_glyphs,
    fam_icons,
    // Plain lines, circles and zigzags, widths 0.5 to 20: the simple strokes a geometry's
    // width model is judged on, apart from the realistic families and out of their totals.
    fam_plain,
    family_count
};
const char* family_name(int f);
// The family whose name is `name`, or -1.
int family_by_name(const std::string& name);

// One line to draw: a colour and a width per point, so every family has the same form. A
// translucent line keeps one alpha at every point, so that its coverage is its alpha's share.
struct line {
    int family = 0;
    int index = 0;  // within its family: with the seed, the line itself
    std::string kind;  // what the generator made ("spiral", "U-turn", "glyph g 24px" ...)
    std::vector<Vec2> points;
    std::vector<Color> colors;
    std::vector<double> widths;
    polyline_opt opt{};
    double alpha = 1.0;
    bool varying_width() const;
};

// The index-th line of a family for a seed: the same line whatever else is generated.
line make_line(int family, int index, std::uint64_t seed);

// The centre line the ideal stroke and Cairo both stroke: repeated points (and points within
// 1e-9 of the one before) dropped, a closed line's repeated first point too, and the fading
// cap turned into a butt cap half a pixel in from each end.
struct stroke_path {
    std::vector<Vec2> points;
    std::vector<double> widths;
    std::vector<double> arc;  // arc length at each point
    double length = 0;        // a closed line's includes its closing segment
    bool closed = false;
    signed char cap = meshpanel::LC_butt;
};
bool same_point(Vec2 a, Vec2 b);
stroke_path path_of(const line& l);

// A window-pixel rectangle: pixel (x, y) of it covers [x0 + x, x0 + x + 1) × [y0 + y, ...).
struct frame {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::size_t size() const { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h); }
    double cx(int x) const { return x0 + x + 0.5; }
    double cy(int y) const { return y0 + y + 0.5; }
};
// The line's points with room for its widest piece: half the widest width, miter tips up to
// the limit (at most ten widths), and a few pixels for stray triangles.
frame frame_of(const line& l);

// What a geometry drew: per pixel the share of the background hidden (1 - the product of
// 1 - alpha over the triangles blended there) and the colour over white, for pictures.
struct drawn {
    std::vector<double> cover;
    std::vector<float> rgb;  // 3 per pixel
    int triangles = 0;
    int messages = 0;  // messages reported while the line was drawn
};

// A draw mode and vertices as a vertex sink receives them.
struct vertex_draw {
    int mode;
    std::vector<float> xy;    // 2 per vertex
    std::vector<float> rgba;  // 4 per vertex
};
// How a line's triangles blend where they overlap: each over what is there (source alpha,
// one minus source alpha), or once, with the largest alpha any of them gives the pixel and
// the first one's colour, as draw_single_coverage (holder/single_coverage.h) draws them.
enum class blending { each, once };
// Fills the triangles of the draws in order, at pixel centres, with OpenGL's rule for centres
// on an edge shared by two triangles (exactly one of them takes it), the colour interpolated
// across each triangle and blended as `blend` says.
drawn rasterise(const std::vector<vertex_draw>& draws, const frame& f, blending blend = blending::each);

// Draws one line into the current vertex sink: polyline() with the line's options, or any
// other geometry given the same line.
using geometry = std::function<void(const line&)>;
geometry default_geometry();
// polyline() in the compact geometry.
geometry compact_geometry();
// polyline() with the line's options changed by `adjust` first.
geometry geometry_with(std::function<void(polyline_opt&)> adjust);
// The geometries the program can be pointed at by name: "pieces" (the default), "compact",
// and "single", the compact geometry with its translucent lines drawn with single coverage.
struct named_geometry {
    const char* name;
    geometry draw;
    blending blend;
};
std::vector<named_geometry> geometries();

// Runs the geometry with a recording sink installed and rasterises what it drew, a
// translucent line blended as `blend` says and an opaque one each over the other.
drawn draw_line(const geometry& g, const line& l, const frame& f, blending blend = blending::each);

// The exact ideal stroke on the frame: coverage (supersampled 16 × 16 where the pixel meets
// its edge), the signed distance of each pixel centre to its edge (negative inside; at most
// sd_far, which stands for anything farther; inside, the depth in the deepest piece, which is
// never more than the true one), and where pieces of the line that lie far apart along it
// both touch the pixel (the line crossing itself or coming back over itself).
constexpr double sd_far = 4.0;
struct ideal {
    std::vector<double> t;
    std::vector<double> sd;
    std::vector<unsigned char> crossing;
};
ideal ideal_stroke(const line& l, const frame& f);

// Cairo's stroke of the line's stroke_path (its joins, caps and miter limit), opaque, as
// coverage per pixel. A line whose width changes is one Cairo fill of the exact stroke's
// pieces, since Cairo strokes at one width.
std::vector<double> cairo_cover(const line& l, const frame& f);

// The defects of one drawing of a line. An opaque line shows a visible defect when it has a
// hole, a spill or a gap; a translucent one is judged by its dark pixels.
struct score {
    int hole = 0, spill = 0, gap = 0, dark = 0;  // pixels (gap: probes along the line)
    double abs_error = 0;                         // |min(cov, 1) - t| summed over the frame
    int near = 0;                                 // pixels within 2 px of the ideal stroke
    // How far the darkest pixel near a joint lies above the darkest along the sides, away
    // from every point (1, single coverage, when none are that far), both among the pixels
    // the exact stroke covers whole: a translucent line's seam where its pieces meet, or an
    // opaque line's joint drawn full between faint sides.
    double seam = 0;
    bool visible() const { return hole + spill + gap > 0; }
    bool seamed() const { return seam > 0.02; }
    int defect_pixels() const { return hole + spill + gap + dark; }
    // Over the pixels near the stroke, so that a line's figure does not depend on its frame;
    // ink spilled farther out still counts.
    double mae() const { return near ? abs_error / near : 0.0; }
};
// `cov` is the drawn coverage divided by the line's alpha.
score score_line(const line& l, const frame& f, const ideal& exact, const std::vector<double>& cov);
// Per pixel, which defect (0 none, 1 hole, 2 spill, 3 dark, 4 in a gap's probe), for pictures.
enum : unsigned char { px_clean, px_hole, px_spill, px_dark, px_gap };
std::vector<unsigned char> defect_map(const line& l, const frame& f, const ideal& exact,
                                      const std::vector<double>& cov);

// The probes of a drawing that lie in a gap: where on the centre line, on which segment of
// the line's stroke_path (from its point `segment` to the next), and the ink drawn and the
// exact stroke's within reach of the probe.
struct gap_probe {
    Vec2 at;
    int segment;
    double drawn, ideal;
};
std::vector<gap_probe> gap_probes(const line& l, const frame& f, const ideal& exact, const std::vector<double>& cov);

// The coverage a drawing leaves over the line's alpha.
std::vector<double> over_alpha(const line& l, const std::vector<double>& cover);

// A line's glyph outlines from a TrueType font, flattened: every contour of the characters
// at a pixel size, each a closed point list, placed with its origin at (x, y).
std::vector<std::vector<Vec2>> glyph_contours(const char* font_path, unsigned long character, double pixel_size,
                                              double x, double y);
// The fonts the glyph family reads, the first one found of each; none when the survey is
// built without FreeType.
std::vector<std::string> survey_fonts();

}  // namespace survey
