// The survey's lines: generators of the input people draw, each line made from the seed, its
// family and its index alone, so that a filter or a count never changes a line.
#if MESHPANEL_SURVEY_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "survey/survey.h"

namespace survey {

namespace {

// Builds one test line at a time from a family number, an index and a seed. make_line sets the
// joint, cap and alpha from the index, then hands the line and a private generator to one family
// function, which fills in the points, closes the outline where needed and names the kind. Widths
// and colours come last, mostly through uniform_style, because their arrays must match the
// finished point list. The random draws form one sequence per line, so adding, removing or
// reordering a draw changes everything drawn after it in that line. The glyph family also reads
// font files and flattens their outlines through FreeType when that is built in.
constexpr double pi = 3.14159265358979323846;

// splitmix64: its own, so that the lines are the same with every standard library.
struct rng {
    // The whole state: each draw moves it on by a fixed odd constant, and only the returned copy
    // is scrambled.
    std::uint64_t s;
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits fill a double's mantissa, so the fraction lies in [0, 1) before it is scaled
    // to a..b.
    double uniform(double a = 0.0, double b = 1.0) { return a + (b - a) * ((next() >> 11) * 0x1.0p-53); }
    // Both ends are included: integer(0, 3) takes the remainder by 4. b must not be less than a,
    // since b = a - 1 would divide by zero.
    int integer(int a, int b) { return a + static_cast<int>(next() % static_cast<std::uint64_t>(b - a + 1)); }
    // Uses up one draw whatever p is, so changing a probability does not by itself shift the draws
    // that follow.
    bool chance(double p) { return uniform() < p; }
    // Spread evenly over the logarithm: as many thin lines as wide ones.
    double log_uniform(double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); }
    // Box-Muller, keeping only the cosine half, so each call costs two draws. The floor of 1e-300
    // keeps the logarithm finite when the first draw is 0.
    double normal() {
        const double u = std::max(uniform(), 1e-300), v = uniform();
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * pi * v);
    }
    // Takes a braced list directly; an entry written twice is twice as likely. The reference
    // points into that temporary list, so callers must copy the value within the same statement.
    template <class T, std::size_t N>
    const T& pick(const T (&a)[N]) { return a[next() % N]; }
};

// Indexed by family number, so the order must agree with the fam_ constants that make_line
// switches on.
const char* const names[family_count] = {"loops", "polygons", "charts", "mouse", "gps", "brush", "thin", "glyphs", "icons", "plain"};

// Hue is in degrees and wraps at 360. fmod keeps the sign of its argument, so a caller whose hue
// may go below zero has to add a full turn first, as brush does.
Color hue_color(double hue, double alpha) {
    float r, g, b;
    meshpanel::HSVtoRGB(&r, &g, &b, static_cast<float>(std::fmod(hue, 360.0)), 0.8f, 0.75f);
    return Color{r, g, b, static_cast<float>(alpha)};
}

// One width and one colour for every point.
void uniform_style(line& l, double width, rng& r) {
    // Reads l.alpha, which make_line must already have set, and sizes both arrays from the points,
    // so no point may be added after this call. The caller's width is drawn before this hue, being
    // an argument.
    const Color c = hue_color(r.uniform(0, 360), l.alpha);
    l.colors.assign(l.points.size(), c);
    l.widths.assign(l.points.size(), width);
}

// Each kind defines a curve as a function of an angle, and one shared walk then samples it, so a
// new kind only has to supply `at` and `turns`.
void loops(line& l, rng& r) {
    const double cx = 200 + r.uniform(-3, 3), cy = 200 + r.uniform(-3, 3);
    const double step = r.uniform(2, 8);
    const int kind = r.integer(0, 3);
    // The lambdas capture by value because the parameters they use go out of scope before the
    // curve is sampled.
    std::function<Vec2(double)> at;
    double turns = 1;
    if (kind == 0) {
        l.kind = "spiral";
        // `grow` is the gain in radius per full turn: from r0 = 10 with grow = 8, three turns end
        // at radius 34.
        const double r0 = r.uniform(2, 30), grow = r.uniform(4, 20);
        turns = r.uniform(2, 6);
        at = [=](double a) { const double rad = r0 + grow * a / (2 * pi); return Vec2{cx + rad * std::cos(a), cy + rad * std::sin(a)}; };
    } else if (kind == 1) {
        l.kind = "ellipse loop";
        const double a0 = r.uniform(20, 170), b0 = r.uniform(10, 170), tilt = r.uniform(0, pi);
        // More than one turn, so the line runs over its own start again, by 5% of a turn at the
        // least.
        turns = r.uniform(1.05, 2.2);
        at = [=](double a) {
            const double x = a0 * std::cos(a), y = b0 * std::sin(a);
            return Vec2{cx + x * std::cos(tilt) - y * std::sin(tilt), cy + x * std::sin(tilt) + y * std::cos(tilt)};
        };
    } else if (kind == 2) {
        l.kind = "lissajous";
        const double A = r.uniform(40, 170), B = r.uniform(40, 170);
        // Whole-number frequencies bring the curve back to its starting point after a single turn.
        const int p = r.integer(1, 4), q = r.integer(1, 5);
        const double phase = r.uniform(0, pi);
        turns = 1;
        at = [=](double a) { return Vec2{cx + A * std::sin(p * a + phase), cy + B * std::sin(q * a)}; };
    } else {
        l.kind = "trochoid";
        // k is not a whole number in general, so the end usually misses the start.
        const double R = r.uniform(30, 120), d = r.uniform(10, 60), k = r.uniform(3, 9);
        turns = 1;
        at = [=](double a) { return Vec2{cx + R * std::cos(a) + d * std::cos(k * a), cy + R * std::sin(a) + d * std::sin(k * a)}; };
    }
    // Sampled at about `step` pixels apart along the curve.
    const double end = 2 * pi * turns;
    double a = 0;
    l.points.push_back(at(0));
    // The cap of 4000 points bounds the walk however long the curve is against the step.
    while (a < end && l.points.size() < 4000) {
        // Finds the angle step by scaling it with wanted over measured distance. With step 4 on a
        // circle of radius 100, da = 0.01 moves about 1 pixel, so da becomes 0.04; that moves
        // about 4, within 5%, and the search stops.
        double da = 0.01;
        const Vec2 p = l.points.back();
        for (int i = 0; i < 40; ++i) {
            const Vec2 q = at(a + da);
            const double d = std::hypot(q.x - p.x, q.y - p.y);
            if (d > 0) da *= step / d;
            if (std::fabs(d - step) < 0.05 * step) break;
        }
        // At most half a radian per point, so that a slow stretch, where the scaling asks for a
        // huge angle, cannot skip a large part of the curve.
        a += std::min(da, 0.5);
        // The last point is clamped to the curve's exact end, so the final segment may be shorter
        // than the step.
        l.points.push_back(at(std::min(a, end)));
    }
    uniform_style(l, r.log_uniform(1, 20), r);
}

void polygons(line& l, rng& r) {
    const double cx = 160 + r.uniform(-1, 1), cy = 160 + r.uniform(-1, 1);
    // Small polygons at large widths are a case of their own: radius and width chosen apart.
    const double radius = r.log_uniform(3, 150), rot = r.uniform(0, 2 * pi);
    const int kind = r.integer(0, 3);
    if (kind == 0) {
        const int n = r.integer(3, 12);
        l.kind = "regular " + std::to_string(n) + "-gon";
        for (int i = 0; i < n; ++i)
            l.points.push_back({cx + radius * std::cos(rot + 2 * pi * i / n), cy + radius * std::sin(rot + 2 * pi * i / n)});
    } else if (kind == 1) {
        const int n = r.integer(4, 9);
        const double inner = r.uniform(0.3, 0.7);
        l.kind = "star";
        // Even points lie at the full radius and odd ones at the inner fraction, pi / n apart: n =
        // 5 gives ten points, 36 degrees from one to the next.
        for (int i = 0; i < 2 * n; ++i) {
            const double rad = radius * (i % 2 ? inner : 1.0);
            l.points.push_back({cx + rad * std::cos(rot + pi * i / n), cy + rad * std::sin(rot + pi * i / n)});
        }
    } else if (kind == 2) {
        const int n = r.integer(3, 16);
        l.kind = "random";
        std::vector<double> angles;
        for (int i = 0; i < n; ++i) angles.push_back(r.uniform(0, 2 * pi));
        // Sorting makes the outline go round the centre in order of angle; unsorted, its edges
        // would jump across one another.
        std::sort(angles.begin(), angles.end());
        for (double a : angles) {
            const double rad = radius * r.uniform(0.4, 1.0);
            l.points.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a)});
        }
    } else {
        l.kind = "rectangle";
        // The smallest product is about 3 * 0.5 = 1.5, so neither side rounds to zero.
        const double w = radius * r.uniform(0.5, 2), h = radius * r.uniform(0.5, 2);
        // Horizontal edges lie on whole coordinates, while the vertical ones are moved by half a
        // pixel in half of the cases, which covers both alignments to the pixel grid.
        const double x = std::round(cx - w / 2) + (r.chance(0.5) ? 0.5 : 0), y = std::round(cy - h / 2);
        l.points = {{x, y}, {x + std::round(w), y}, {x + std::round(w), y + std::round(h)}, {x, y + std::round(h)}};
    }
    // The edge from the last point to the first is implied, so none of the kinds above repeats its
    // first point.
    l.opt.closed = true;
    uniform_style(l, r.log_uniform(0.5, 20), r);
}

void charts(line& l, rng& r) {
    const double width_px = r.uniform(100, 400);
    const double per_column = r.pick({0.1, 0.25, 0.5, 1.0, 2.0, 4.0});
    // Sample count from density: 200 pixels at 0.1 per column give 20 samples 10 pixels apart, at
    // 4 per column 800 samples, four in each column.
    const int n = std::max(3, static_cast<int>(width_px * per_column));
    const double x0 = 20, base = 150, amp = r.uniform(10, 120);
    const int kind = r.integer(0, 2);
    double v = 0, hold = 0;
    int hold_left = 0;
    for (int i = 0; i < n; ++i) {
        const double x = x0 + i / per_column;
        // Dividing by the square root of the density keeps the walk's spread per pixel the same:
        // four samples of half the size add up to the variance of one full-size sample.
        v += r.normal() * amp * 0.05 / std::sqrt(per_column);
        v = std::clamp(v, -amp, amp);
        if (kind == 0) {
            l.kind = "walk";
            l.points.push_back({x, base - v});
        } else if (kind == 1) {
            // A step chart: a level held over several samples, then a jump straight up or down.
            l.kind = "steps";
            // Zero at the start, so the first sample always sets a level. After drawing 3, the
            // level covers the sample that set it and three more.
            if (hold_left-- <= 0) {
                const double next = std::round(v);
                // Closes the old level at the new x; the point pushed below at the same x then
                // makes the jump vertical. If the new level equals the old, the two points
                // coincide. The first sample has no old level to close.
                if (!l.points.empty()) l.points.push_back({x, base - hold});
                hold = next;
                hold_left = r.integer(1, 12);
            }
            l.points.push_back({x, base - hold});
        } else {
            // Quantised samples: a flat stretch repeats the same point.
            l.kind = "repeats";
            const double q = std::round(v);
            // Keeping the previous x gives a vertical stretch, or an exact repeat when the rounded
            // value has not changed either. The chance is tested first, so its draw is used even
            // for the first point.
            const double px = r.chance(0.3) && !l.points.empty() ? l.points.back().x : std::round(x);
            l.points.push_back({px, base - q});
            if (r.chance(0.15)) l.points.push_back(l.points.back());
        }
    }
    // to_string writes six decimals, so four characters give "0.25" or "0.10".
    l.kind += " " + std::to_string(per_column).substr(0, 4) + "/px";
    uniform_style(l, r.pick({0.5, 0.75, 1.0, 1.0, 1.5, 2.0, 3.0}), r);
}

// A hand's path: speed and heading drift, sampled at a device rate and rounded to the
// pixel the pointer reports, pauses repeating a position and tremor stepping back and forth.
std::vector<Vec2> hand_path(rng& r, bool rounded, double* rate_out) {
    const double rate = r.pick({60.0, 120.0, 144.0, 240.0});
    const double duration = r.uniform(0.3, 2.0);
    double x = r.uniform(60, 340), y = r.uniform(60, 340), heading = r.uniform(0, 2 * pi);
    double speed = r.log_uniform(80, 1500), turn = r.normal() * 2;
    std::vector<Vec2> out;
    int pause = 0;
    for (double t = 0; t < duration; t += 1 / rate) {
        // A pause freezes the underlying position only; the jitter below is still added, so
        // rounded paths tend to repeat a pixel while unrounded ones quiver in place.
        if (pause > 0) {
            --pause;
        } else {
            // Scaled by the square root of the rate so that the turning rate wanders as much per
            // second at 240 Hz as at 60 Hz.
            turn += r.normal() * 6 / std::sqrt(rate);
            turn = std::clamp(turn, -8.0, 8.0);
            heading += turn / rate;
            speed *= std::exp(r.normal() * 0.1);
            speed = std::clamp(speed, 30.0, 3000.0);
            x += speed / rate * std::cos(heading);
            y += speed / rate * std::sin(heading);
            if (r.chance(0.01)) pause = r.integer(1, 8);
            // A sharp reversal of 126 to 180 degrees to either side, taking effect from the next
            // moving sample.
            if (r.chance(0.01)) heading += pi * r.uniform(0.7, 1.0) * (r.chance(0.5) ? 1 : -1);
        }
        // The heading is left alone at the border, so the path slides along it until it turns
        // away.
        x = std::clamp(x, 20.0, 380.0), y = std::clamp(y, 20.0, 380.0);
        const double jitter = 0.4;
        // Jitter goes into the reported point and not into x and y, so it never accumulates. A
        // point can therefore land slightly outside the 20..380 limits.
        Vec2 p{x + r.normal() * jitter, y + r.normal() * jitter};
        if (rounded) p = {std::round(p.x), std::round(p.y)};
        out.push_back(p);
    }
    // The rate is optional: brush passes null because it does not name it.
    if (rate_out) *rate_out = rate;
    return out;
}

void mouse(line& l, rng& r) {
    double rate = 0;
    // A pen keeps its fractional positions; a mouse is rounded to whole pixels.
    const bool pen = r.chance(0.3);
    l.points = hand_path(r, !pen, &rate);
    l.kind = std::string(pen ? "pen " : "mouse ") + std::to_string(static_cast<int>(rate)) + " Hz";
    uniform_style(l, r.log_uniform(1, 20), r);
}

void gps(line& l, rng& r) {
    double x = r.uniform(50, 350), y = r.uniform(50, 350), heading = r.uniform(0, 2 * pi);
    const double fix = r.uniform(3, 15);
    const int n = r.integer(30, 300);
    std::vector<Vec2>& p = l.points;
    int stops = 0, uturns = 0, spurs = 0;
    p.push_back({x, y});
    // The length is tested between events only, so the track can pass n: a spur begun at n - 1
    // points can add 24. At the top of each pass x and y equal the last point, and every branch
    // has to leave them so.
    while (static_cast<int>(p.size()) < n) {
        // One draw picks the event: 6% stop, 3% U-turn, 3% spur, the rest plain driving. While
        // there are four points or fewer, the U-turn's share falls through to the spur.
        const double u = r.uniform();
        if (u < 0.06) {
            // Stopped: the receiver reports the same position again.
            const int k = r.integer(1, 8);
            for (int i = 0; i < k; ++i) p.push_back(p.back());
            ++stops;
        } else if (u < 0.09 && p.size() > 4) {
            // A U-turn on a road: back over the points just recorded.
            const int k = r.integer(2, std::min<int>(20, static_cast<int>(p.size()) - 1));
            // Fixed before the loop because the vector grows in it. With from = 9 and k = 3 it
            // appends points 8, 7 and 6; k is at most `from`, so the index never drops below 0.
            const std::size_t from = p.size() - 1;
            for (int i = 1; i <= k; ++i) p.push_back(p[from - i]);
            // Driving resumes from where the retrace ended; without this the next fix would jump
            // back to the turning point.
            x = p.back().x, y = p.back().y;
            heading += pi;
            ++uturns;
        } else if (u < 0.12) {
            // Out and back along a spur, to where it left the road.
            const int k = r.integer(2, 12);
            const std::size_t branch = p.size() - 1;
            // The spur moves its own heading and position, leaving x, y and heading at the branch
            // for the road to go on from.
            double h = heading + r.uniform(-2, 2), sx = x, sy = y;
            for (int i = 0; i < k; ++i) {
                h += r.normal() * 0.3;
                sx += fix * std::cos(h), sy += fix * std::sin(h);
                p.push_back({sx, sy});
            }
            // Starts at k - 2 so that the tip is not repeated. With branch = 10 and k = 3 the way
            // out is 11, 12, 13 and the way back copies 12, 11, then 10.
            for (int i = k - 2; i >= 0; --i) p.push_back(p[branch + 1 + static_cast<std::size_t>(i)]);
            p.push_back(p[branch]);
            ++spurs;
        } else {
            heading += r.normal() * 0.35;
            x += fix * std::cos(heading) + r.normal() * 0.5;
            y += fix * std::sin(heading) + r.normal() * 0.5;
            // Leaving the 20..380 band turns the heading a quarter turn at each such fix, and the
            // clamp below holds the position within 10..390 meanwhile.
            if (x < 20 || x > 380 || y < 20 || y > 380) heading += pi / 2;
            x = std::clamp(x, 10.0, 390.0), y = std::clamp(y, 10.0, 390.0);
            p.push_back({x, y});
        }
    }
    l.kind = "track " + std::to_string(stops) + " stops " + std::to_string(uturns) + " U-turns " +
             std::to_string(spurs) + " spurs";
    uniform_style(l, r.uniform(2, 8), r);
}

// Fills widths and colours itself, one of each per point, in place of uniform_style, because both
// vary along the stroke.
void brush(line& l, rng& r) {
    const bool rounded = r.chance(0.5);
    l.points = hand_path(r, rounded, nullptr);
    const std::size_t n = l.points.size();
    const double wmax = r.log_uniform(4, 24), hue = r.uniform(0, 360), drift = r.uniform(-120, 120);
    double pressure = r.uniform(0.5, 1);
    for (std::size_t i = 0; i < n; ++i) {
        // Pressure rises from the tip, wanders, and falls to the other tip.
        const double s = n > 1 ? double(i) / double(n - 1) : 0;
        pressure = std::clamp(pressure + r.normal() * 0.08, 0.2, 1.0);
        // Full width is reached a sixth of the way in from each end, counted in points, not in
        // length. The square root fills out the tips: at s = 1/24 the taper is 0.25 and the width
        // factor 0.5.
        const double taper = std::min(1.0, std::min(s, 1 - s) * 6);
        // At the tips the taper is zero, and the floor of one pixel keeps the stroke from
        // vanishing there.
        l.widths.push_back(std::max(1.0, wmax * pressure * std::sqrt(taper)));
        // The extra 360 keeps the hue positive: hue 0 with a drift of -120 ends at 240.
        l.colors.push_back(hue_color(hue + drift * s + 360, l.alpha));
    }
    l.kind = rounded ? "brush on pixels" : "brush";
}

void thin(line& l, rng& r) {
    const double width = r.pick({0.5, 0.75, 1.0});
    const int kind = r.integer(0, 2);
    // Moves the whole shape by half a pixel or not at all, so that thin strokes are met both on
    // and between whole coordinates.
    const double off = r.chance(0.5) ? 0.5 : 0.0;
    if (kind == 0) {
        // A grid drawn as one path: along each row, down, back along the next row.
        l.kind = "grid";
        const int cols = r.integer(2, 10), rows = r.integer(2, 10);
        const double cell = r.integer(8, 40);
        for (int j = 0; j < rows; ++j) {
            const double y = 30 + j * cell + off;
            const double a = 30 + off, b = 30 + cols * cell + off;
            // Odd rows run backwards, so the link to the next row is a straight vertical step at
            // the side where the row ended.
            l.points.push_back({j % 2 ? b : a, y});
            l.points.push_back({j % 2 ? a : b, y});
        }
        if (r.chance(0.5)) {
            // Then the columns, over the same nodes.
            for (int i = cols; i >= 0; --i) {
                // Columns go from right to left, the first one upwards from the bottom. An odd row
                // count ends at that very corner, giving a repeated point; an even one ends at the
                // left, so the link runs back over the last row.
                const double x = 30 + i * cell + off;
                const double a = 30 + off, b = 30 + (rows - 1) * cell + off;
                l.points.push_back({x, (cols - i) % 2 ? a : b});
                l.points.push_back({x, (cols - i) % 2 ? b : a});
            }
        }
    } else if (kind == 1) {
        // A plot: a function sampled on a pixel grid, with axis stretches and steep ones.
        l.kind = "plot";
        const double step = r.pick({1.0, 2.0, 4.0}), amp = r.uniform(5, 100), freq = r.uniform(0.005, 0.08);
        const bool clip = r.chance(0.5);
        for (double x = 20; x < 20 + r.uniform(80, 360); x += step) {
            double y = 150 - amp * std::sin(freq * x) * std::exp(std::sin(0.013 * x));
            // Clipping at 60% of the amplitude turns the peaks into flat, exactly horizontal
            // stretches.
            if (clip) y = std::clamp(y, 150 - amp * 0.6, 150 + amp * 0.6);
            l.points.push_back({x + off, std::round(y * 2) / 2 + off});
        }
    } else {
        // A wireframe's face: a mesh's cell outline with its diagonal, or a triangle.
        l.kind = "wireframe";
        const double s = r.integer(5, 60), x = 40 + off, y = 40 + off;
        const double skew = r.chance(0.5) ? 0 : r.integer(1, 20);
        if (r.chance(0.5)) {
            // One open path over five edges: top, right side, diagonal back to the start, left
            // side, bottom. The start and the far corner are each visited twice.
            l.points = {{x, y}, {x + s, y}, {x + s + skew, y + s}, {x, y}, {x + skew, y + s}, {x + s + skew, y + s}};
        } else {
            l.points = {{x, y}, {x + s, y}, {x + skew, y + s * r.uniform(0.5, 1.5)}};
            l.opt.closed = true;
        }
    }
    uniform_style(l, width, r);
}

void glyphs(line& l, rng& r) {
    const std::vector<std::string> fonts = survey_fonts();
    // Without a font the line is returned with no points, widths or colours, so users of a line
    // must accept an empty one.
    if (fonts.empty()) {
        l.kind = "no font";
        return;
    }
    static const char chars[] = "aBgS&@e8Q%R3swkO";
    // Subtracting one leaves out the string's terminating zero.
    const char c = chars[r.next() % (sizeof chars - 1)];
    const double size = r.pick({12.0, 24.0, 48.0, 96.0, 200.0});
    const std::string& font = fonts[r.next() % fonts.size()];
    // The baseline lies one glyph size below the margin of 20. The cast to unsigned char keeps the
    // character code from turning negative.
    std::vector<std::vector<Vec2>> contours = glyph_contours(font.c_str(), static_cast<unsigned char>(c), size, 20, 20 + size);
    if (contours.empty()) return;
    // One contour per line, so the hole of a letter may be drawn without its outer outline.
    const std::size_t k = r.next() % contours.size();
    l.points = contours[k];
    l.opt.closed = true;
    l.kind = std::string("glyph ") + c + " " + std::to_string(static_cast<int>(size)) + "px " +
             font.substr(font.rfind('/') + 1) + " contour " + std::to_string(k);
    uniform_style(l, r.pick({0.5, 1.0, 1.0, 2.0, 4.0, 8.0}), r);
}

// A cubic Bezier from a to d, flattened to within a tenth of a pixel, without its first point.
void cubic(std::vector<Vec2>& out, Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    // Bounds the distance between curve and chord: cut into n equal parts of t, the error is at
    // most dev / n². With dev = 10, n = 10 gives the tenth of a pixel. The cap of 100 parts gives
    // up that bound once dev exceeds 1000.
    const double dev = 0.75 * std::max(std::hypot(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y),
                                       std::hypot(b.x - 2 * c.x + d.x, b.y - 2 * c.y + d.y));
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(dev / 0.1))), 1, 100);
    // Starts at 1 because the caller has already pushed a. At t = 1 the other terms vanish and the
    // point is exactly d, so consecutive curves join without a gap.
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n, s = 1 - t;
        out.push_back({s * s * s * a.x + 3 * s * s * t * b.x + 3 * s * t * t * c.x + t * t * t * d.x,
                       s * s * s * a.y + 3 * s * s * t * b.y + 3 * s * t * t * c.y + t * t * t * d.y});
    }
}

// Icon-like closed outlines as a vector editor writes them: corners rounded by short curves
// (turns of a few degrees) between long straight edges, circles whose last point comes back
// to the first only to rounding, capsules, and shapes of curves alone.
void icons(line& l, rng& r) {
    const double size = r.log_uniform(12, 300), cx = 20 + size / 2 + r.uniform(0, 1), cy = 20 + size / 2 + r.uniform(0, 1);
    const int kind = r.integer(0, 3);
    std::vector<Vec2>& p = l.points;
    constexpr double k = 0.5522847498;  // a quarter circle's cubic
    if (kind == 0) {
        l.kind = "rounded rectangle";
        const double w = size * r.uniform(0.5, 1), h = size * r.uniform(0.5, 1);
        const double rad = std::min(w, h) / 2 * r.uniform(0.05, 1);
        const double x0 = std::round(cx - w / 2), y0 = std::round(cy - h / 2), x1 = x0 + std::round(w), y1 = y0 + std::round(h);
        // The sides and corners go round in one direction, each curve starting at the point pushed
        // just before it. The last corner ends on this first point again; path_of drops such a
        // repeat from a closed line.
        p.push_back({x0 + rad, y0});
        p.push_back({x1 - rad, y0});
        cubic(p, {x1 - rad, y0}, {x1 - rad + k * rad, y0}, {x1, y0 + rad - k * rad}, {x1, y0 + rad});
        p.push_back({x1, y1 - rad});
        cubic(p, {x1, y1 - rad}, {x1, y1 - rad + k * rad}, {x1 - rad + k * rad, y1}, {x1 - rad, y1});
        p.push_back({x0 + rad, y1});
        cubic(p, {x0 + rad, y1}, {x0 + rad - k * rad, y1}, {x0, y1 - rad + k * rad}, {x0, y1 - rad});
        p.push_back({x0, y0 + rad});
        cubic(p, {x0, y0 + rad}, {x0, y0 + rad - k * rad}, {x0 + rad - k * rad, y0}, {x0 + rad, y0});
    } else if (kind == 1) {
        l.kind = "circle";
        const double rad = size / 2;
        // Segments of 1 to 6 pixels, but never fewer than 8: radius 6 at 6 pixels would give only
        // 6.
        const int n = std::max(8, static_cast<int>(2 * pi * rad / r.uniform(1, 6)));
        // Point i at angle 2 pi i / n, through i = n: the last one lands next to the first.
        for (int i = 0; i <= n; ++i) p.push_back({cx + rad * std::cos(2 * pi * i / n), cy + rad * std::sin(2 * pi * i / n)});
    } else if (kind == 2) {
        l.kind = "capsule";
        const double len = size * r.uniform(0.3, 1), rad = size * r.uniform(0.05, 0.3);
        const double x0 = cx - len / 2, x1 = cx + len / 2;
        p.push_back({x0, cy - rad});
        p.push_back({x1, cy - rad});
        // Each rounded end is two quarter curves meeting at the tip on the centre line.
        cubic(p, {x1, cy - rad}, {x1 + k * rad, cy - rad}, {x1 + rad, cy - k * rad}, {x1 + rad, cy});
        cubic(p, {x1 + rad, cy}, {x1 + rad, cy + k * rad}, {x1 + k * rad, cy + rad}, {x1, cy + rad});
        p.push_back({x0, cy + rad});
        cubic(p, {x0, cy + rad}, {x0 - k * rad, cy + rad}, {x0 - rad, cy + k * rad}, {x0 - rad, cy});
        cubic(p, {x0 - rad, cy}, {x0 - rad, cy - k * rad}, {x0 - k * rad, cy - rad}, {x0, cy - rad});
    } else {
        l.kind = "heart";
        const double s = size / 2;
        // The notch and the lower tip are the sharp corners; the curves of the left half mirror
        // those of the right, taken in reverse order.
        const Vec2 top{cx, cy - s * 0.4}, bottom{cx, cy + s};
        p.push_back(top);
        cubic(p, top, {cx + s * 0.1, cy - s}, {cx + s * 1.1, cy - s * 0.9}, {cx + s, cy - s * 0.2});
        cubic(p, {cx + s, cy - s * 0.2}, {cx + s * 0.9, cy + s * 0.4}, {cx + s * 0.3, cy + s * 0.6}, bottom);
        cubic(p, bottom, {cx - s * 0.3, cy + s * 0.6}, {cx - s * 0.9, cy + s * 0.4}, {cx - s, cy - s * 0.2});
        cubic(p, {cx - s, cy - s * 0.2}, {cx - s * 1.1, cy - s * 0.9}, {cx - s * 0.1, cy - s}, top);
    }
    l.opt.closed = true;
    uniform_style(l, r.pick({0.5, 1.0, 1.0, 1.5, 2.0, 4.0, 8.0}), r);
}

void plain(line& l, rng& r) {
    const double cx = 200 + r.uniform(-1, 1), cy = 200 + r.uniform(-1, 1);
    std::vector<Vec2>& p = l.points;
    const int kind = r.integer(0, 2);
    if (kind == 0) {
        l.kind = "straight line";
        const double len = r.uniform(20, 300), a = r.uniform(0, 2 * pi);
        p.push_back({cx - len / 2 * std::cos(a), cy - len / 2 * std::sin(a)});
        p.push_back({cx + len / 2 * std::cos(a), cy + len / 2 * std::sin(a)});
    } else if (kind == 1) {
        l.kind = "circle";
        const double rad = r.uniform(10, 150);
        const int n = std::max(8, static_cast<int>(2 * pi * rad / r.uniform(2, 10)));
        // Stops before n, unlike the circle in icons, so the first point is not repeated.
        for (int i = 0; i < n; ++i) p.push_back({cx + rad * std::cos(2 * pi * i / n), cy + rad * std::sin(2 * pi * i / n)});
        l.opt.closed = true;
    } else {
        l.kind = "zigzag";
        // Arms long beside the width, turning 30 to 150 degrees each way.
        const int n = r.integer(3, 12);
        const double arm = r.uniform(25, 60), turn = r.uniform(30, 150) * pi / 180, heading = r.uniform(0, 2 * pi);
        Vec2 q{cx - arm * n / 4, cy};
        p.push_back(q);
        for (int i = 0; i < n; ++i) {
            // Arms alternate half the turn to either side of the heading, so each joint bends by
            // the full `turn`: 60 degrees gives arms at -30 and +30.
            const double a = heading + (i % 2 ? turn / 2 : -turn / 2);
            q = {q.x + arm * std::cos(a), q.y + arm * std::sin(a)};
            p.push_back(q);
        }
    }
    uniform_style(l, r.log_uniform(0.5, 20), r);
}

// Folds the three numbers into one state and discards a draw to scramble it. The + 1 lets family 0
// alter the seed too.
std::uint64_t mix(std::uint64_t seed, int family, int index) {
    rng r{seed ^ (0x51ED27ull * static_cast<std::uint64_t>(family + 1)) ^ (static_cast<std::uint64_t>(index) << 20)};
    r.next();
    return r.next();
}

}  // namespace

const char* family_name(int f) { return f >= 0 && f < family_count ? names[f] : "?"; }

// Needs the exact spelling, case included, and gives -1 for an unknown name, which family_name
// shows as "?".
int family_by_name(const std::string& name) {
    for (int f = 0; f < family_count; ++f)
        if (name == names[f]) return f;
    return -1;
}

// Compares exactly with the first width. Without widths the loop body never runs, so front() is
// not reached and the answer is false.
bool line::varying_width() const {
    for (double w : widths)
        if (w != widths.front()) return true;
    return false;
}

line make_line(int family, int index, std::uint64_t seed) {
    line l;
    l.family = family;
    l.index = index;
    rng r{mix(seed, family, index)};
    // Every joint with every cap, and a third of each translucent, in turn.
    static const signed char joints[] = {meshpanel::LJ_miter, meshpanel::LJ_bevel, meshpanel::LJ_round};
    static const signed char caps[] = {meshpanel::LC_fade, meshpanel::LC_butt, meshpanel::LC_round, meshpanel::LC_square};
    // The joint changes with every index, the cap every 3 and the translucency every 12, so the
    // pattern repeats after 36. Index 29 gives a round joint, a butt cap and a translucent line.
    // The index must not be negative, or the remainder would index before the table.
    l.opt.joint_style = joints[index % 3];
    l.opt.cap = caps[(index / 3) % 4];
    // Has to come before the family call, which reads alpha for its colours. Opaque lines skip
    // this draw, so their shapes start one draw earlier in the sequence.
    if ((index / 12) % 3 == 2) l.alpha = r.uniform(0.35, 0.7);
    switch (family) {
        case fam_loops: loops(l, r); break;
        case fam_polygons: polygons(l, r); break;
        case fam_charts: charts(l, r); break;
        case fam_mouse: mouse(l, r); break;
        case fam_gps: gps(l, r); break;
        case fam_brush: brush(l, r); break;
        case fam_thin: thin(l, r); break;
        case fam_glyphs: glyphs(l, r); break;
        case fam_icons: icons(l, r); break;
        case fam_plain: plain(l, r); break;
        default: break;
    }
    return l;
}

// Lists only the fonts present, in a fixed order. glyphs picks by position in this list, so its
// lines depend on which of them are installed.
std::vector<std::string> survey_fonts() {
    std::vector<std::string> out;
#if MESHPANEL_SURVEY_FREETYPE
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"}) {
        const std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0) out.push_back(path);
    }
#endif
    return out;
}

#if MESHPANEL_SURVEY_FREETYPE
namespace {

// Flattening to within a tenth of a pixel, as a renderer of outlines would.
constexpr double flatness = 0.1;

// The state FreeType hands back to each callback through `user`: the contours so far and the
// current point.
struct outline_walk {
    std::vector<std::vector<Vec2>> contours;
    double ox, oy;
    // Where the next curve starts, since the curve callbacks receive only its control points and
    // its end.
    Vec2 last{0, 0};
    // FreeType gives 64ths of a pixel with y pointing up, so y is flipped about the baseline: a
    // height of 128 lands 2 pixels above oy.
    Vec2 at(const FT_Vector* v) const { return {ox + v->x / 64.0, oy - v->y / 64.0}; }
    // Needs an open contour. move_to opens one, and FreeType calls it first for each contour.
    void add(Vec2 p) {
        contours.back().push_back(p);
        last = p;
    }
};

int move_to(const FT_Vector* to, void* user) {
    outline_walk& w = *static_cast<outline_walk*>(user);
    w.contours.emplace_back();
    w.add(w.at(to));
    // Zero tells FreeType to go on; any other value would stop the walk.
    return 0;
}
int line_to(const FT_Vector* to, void* user) {
    outline_walk& w = *static_cast<outline_walk*>(user);
    w.add(w.at(to));
    return 0;
}
int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    outline_walk& w = *static_cast<outline_walk*>(user);
    const Vec2 a = w.last, b = w.at(control), c = w.at(to);
    // The same kind of bound as in cubic, with the factor a quadratic needs: a second difference
    // of 1.6 gives dev 0.4, hence 2 parts.
    const double dev = std::hypot(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y) / 4;
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(dev / flatness))), 1, 100);
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n, s = 1 - t;
        w.add({s * s * a.x + 2 * s * t * b.x + t * t * c.x, s * s * a.y + 2 * s * t * b.y + t * t * c.y});
    }
    return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    outline_walk& w = *static_cast<outline_walk*>(user);
    // The start is copied first because each add below overwrites w.last.
    const Vec2 a = w.last, b = w.at(c1), c = w.at(c2), d = w.at(to);
    const double dev = 0.75 * std::max(std::hypot(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y),
                                       std::hypot(b.x - 2 * c.x + d.x, b.y - 2 * c.y + d.y));
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(dev / flatness))), 1, 100);
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n, s = 1 - t;
        w.add({s * s * s * a.x + 3 * s * s * t * b.x + 3 * s * t * t * c.x + t * t * t * d.x,
               s * s * s * a.y + 3 * s * s * t * b.y + 3 * s * t * t * c.y + t * t * t * d.y});
    }
    return 0;
}

}  // namespace

std::vector<std::vector<Vec2>> glyph_contours(const char* font_path, unsigned long character, double pixel_size,
                                              double x, double y) {
    outline_walk walk;
    walk.ox = x, walk.oy = y;
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return {};
    FT_Face face;
    if (FT_New_Face(lib, font_path, 0, &face) == 0) {
        // At 72 dots per inch a point is a pixel, so size 48 is passed as 3072 64ths. The checks
        // run in order, since loading needs the size set and a glyph that is not an outline cannot
        // be walked.
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixel_size * 64), 72, 72) == 0 &&
            FT_Load_Char(face, character, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Zeroed so that the shift and delta fields leave the coordinates unchanged.
            FT_Outline_Funcs funcs{};
            funcs.move_to = move_to;
            funcs.line_to = line_to;
            funcs.conic_to = conic_to;
            funcs.cubic_to = cubic_to;
            // The outline belongs to the face, so it is walked before the face is released; the
            // walk keeps its own points.
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    std::vector<std::vector<Vec2>> out;
    // Fewer than three points enclose no area, so such contours are dropped.
    for (auto& c : walk.contours)
        if (c.size() >= 3) out.push_back(std::move(c));
    return out;
}

#else
// Without FreeType survey_fonts is empty too, so glyphs returns before it would call this.
std::vector<std::vector<Vec2>> glyph_contours(const char*, unsigned long, double, double, double) { return {}; }
#endif

}  // namespace survey
