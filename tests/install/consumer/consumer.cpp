// A user's program with its own global Point, Color, Vec2 and segment, which meshpanel's
// names must not collide with: not at compile time (its own types) and not at link time
// (a segment with the very signature of meshpanel's own, which would be a second definition
// if meshpanel's were global). It draws a polyline into a vertex sink and checks what it got.
#include <cmath>
#include <cstdio>
#include <vector>

#include "holder/vertex_sink.h"
#include "polyline/anchor.h"
#include "polyline/polyline.h"
#ifdef WITH_DIAGNOSTICS
#include "diagnostics/annotate.h"
#endif

struct Vec2 {
    int x, y;
};
struct Point {
    Vec2 at;
};
struct Color {
    unsigned char r, g, b;
};

int segment_calls = 0;
void segment(const meshpanel::Vec2*, const meshpanel::Color*, const double*,
             const meshpanel::polyline_opt*, bool, bool) {
    ++segment_calls;
}

namespace {

struct vertex {
    float x, y, r, g, b, a;
};

struct keeping_sink : meshpanel::vertex_sink {
    std::vector<int> modes;
    std::vector<vertex> vertices;
    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        modes.push_back(mode);
        for (int i = 0; i < count; ++i)
            vertices.push_back({xy[2 * i], xy[2 * i + 1], rgba[4 * i], rgba[4 * i + 1],
                                rgba[4 * i + 2], rgba[4 * i + 3]});
    }
};

int failures = 0;
void check(bool ok, const char* what) {
    if (ok) return;
    std::printf("FAILED: %s\n", what);
    ++failures;
}

// A horizontal line 4 px wide from (10, 20) to (110, 20), drawn with the per-point arrays.
keeping_sink draw_arrays_form() {
    const meshpanel::Vec2 points[] = {{10, 20}, {60, 20}, {110, 20}};
    const meshpanel::Color colors[] = {{0, 0.5f, 1, 1}, {0, 0.5f, 1, 1}, {0, 0.5f, 1, 1}};
    const double widths[] = {4, 4, 4};
    keeping_sink sink;
    meshpanel::scoped_vertex_sink scope(sink);
    meshpanel::polyline(points, colors, widths, 3, nullptr);
    return sink;
}

// The same line through the one-colour overload, from the caller's own float records.
keeping_sink draw_overload_form() {
    struct my_point {
        float x, y;
    };
    const std::vector<my_point> points = {{10, 20}, {60, 20}, {110, 20}};
    keeping_sink sink;
    meshpanel::scoped_vertex_sink scope(sink);
    meshpanel::polyline(points.data(), points.size(), meshpanel::Color{0, 0.5f, 1, 1}, 4.0);
    return sink;
}

void check_line(const keeping_sink& sink) {
    check(!sink.vertices.empty(), "the line reached the sink");
    check(sink.vertices.size() % 3 == 0, "whole triangles");
    bool all_triangles = true;
    for (int mode : sink.modes) all_triangles = all_triangles && mode == meshpanel::draw_triangles;
    check(all_triangles, "a straight miter line is drawn as separate triangles");
    bool in_band = true, has_core = false, has_rim = false;
    for (const vertex& v : sink.vertices) {
        // Half the width plus a fade of about a pixel, and a cap of a pixel at each end.
        in_band = in_band && std::fabs(v.y - 20) <= 2 + 1.5 && v.x >= 8 && v.x <= 112;
        has_core = has_core || (v.a == 1 && v.g == 0.5f && v.b == 1 && std::fabs(v.y - 20) <= 2);
        has_rim = has_rim || v.a == 0;
    }
    check(in_band, "every vertex inside the line's band");
    check(has_core, "an opaque core in the line's colour");
    check(has_rim, "rims fading to alpha 0");
}

}  // namespace

int main() {
    const Vec2 mine{1, 2};
    const Point my_point{mine};
    const Color my_color{1, 2, 3};
    segment(nullptr, nullptr, nullptr, nullptr, false, false);

    const keeping_sink arrays = draw_arrays_form();
    const keeping_sink overload = draw_overload_form();
    check_line(arrays);
    bool same = arrays.modes == overload.modes && arrays.vertices.size() == overload.vertices.size();
    for (std::size_t i = 0; same && i < arrays.vertices.size(); ++i)
        same = arrays.vertices[i].x == overload.vertices[i].x && arrays.vertices[i].y == overload.vertices[i].y &&
               arrays.vertices[i].a == overload.vertices[i].a;
    check(same, "the one-colour overload draws what the array form draws");
    check(segment_calls == 1 && my_point.at.y == 2 && my_color.b == 3, "the program's own names are its own");

#ifdef WITH_DIAGNOSTICS
    meshpanel::printpoint(meshpanel::Point(1, 2), "diagnostics");
    std::printf("\n");
#endif
    std::printf("%zu vertices in %zu draws, %d failures\n", arrays.vertices.size(), arrays.modes.size(),
                failures);
    return failures == 0 ? 0 : 1;
}
