// The tessellator without a window: a vertex sink takes the triangles of a polyline and
// writes them to a text file, one triangle a line, each vertex as "x y r g b a". This is
// the path for feeding meshpanel's geometry into a renderer or a file format of your own.
//   export_triangles [file]    (default: polyline_triangles.txt)
#include <cmath>
#include <cstdio>
#include <vector>

#include "holder/vertex_sink.h"
#include "polyline/polyline.h"

using namespace meshpanel;

namespace {

struct vertex {
    float x, y, r, g, b, a;
};

// Collects every draw as separate triangles. Strips and fans (the round joints arrive as
// strips) are unrolled here, since the arrays are valid only during the call.
struct triangle_sink : vertex_sink {
    std::vector<vertex> corners;  // three per triangle

    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        const auto at = [&](int i) {
            return vertex{xy[2 * i], xy[2 * i + 1], rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]};
        };
        const auto add = [&](int i, int j, int k) { corners.insert(corners.end(), {at(i), at(j), at(k)}); };
        if (mode == draw_triangles)
            for (int i = 0; i + 2 < count; i += 3) add(i, i + 1, i + 2);
        else if (mode == draw_triangle_strip)
            for (int i = 0; i + 2 < count; ++i) add(i, i + 1, i + 2);
        else if (mode == draw_triangle_fan)
            for (int i = 1; i + 1 < count; ++i) add(0, i, i + 1);
        // Points and lines carry no area; the tessellator draws none.
    }
};

// A wave of growing width and shifting colour with round joints.
void draw_wave() {
    constexpr int count = 12;
    Vec2 points[count];
    Color colors[count];
    double widths[count];
    for (int i = 0; i < count; ++i) {
        const double t = i / double(count - 1);
        points[i] = Vec2{20 + 360 * t, 100 + 50 * std::sin(t * 2 * 3.14159265358979)};
        colors[i] = Color{float(1 - t), 0.3f, float(t), 1};
        widths[i] = 2 + 10 * t;
    }
    polyline_opt options;
    options.joint_style = LJ_round;
    polyline(points, colors, widths, count, &options);
}

bool write_triangles(const char* path, const std::vector<vertex>& corners) {
    std::FILE* out = std::fopen(path, "w");
    if (!out) return false;
    std::fprintf(out, "# meshpanel triangles: x y r g b a for each of three vertices\n");
    std::fprintf(out, "triangles %zu\n", corners.size() / 3);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const vertex& v = corners[i];
        std::fprintf(out, "%.9g %.9g %.9g %.9g %.9g %.9g%c", v.x, v.y, v.r, v.g, v.b, v.a, i % 3 == 2 ? '\n' : ' ');
    }
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: export_triangles [OUT.txt]\n");
        return 2;
    }
    const char* path = argc > 1 ? argv[1] : "polyline_triangles.txt";
    triangle_sink sink;
    {
        scoped_vertex_sink scope(sink);
        draw_wave();
    }
    if (!write_triangles(path, sink.corners)) {
        std::fprintf(stderr, "export_triangles: cannot write %s\n", path);
        return 1;
    }
    std::printf("%zu triangles written to %s\n", sink.corners.size() / 3, path);
    return 0;
}
