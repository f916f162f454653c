// Links every library through meshpanel::toolkit and tessellates a line into a sink.
#include <cstdio>

#include "diagnostics/annotate.h"
#include "holder/vertex_sink.h"
#include "polyline/polyline.h"

using namespace meshpanel;

// Adds up the vertices of each draw and ignores mode, positions and colours.
struct counting_sink : vertex_sink {
    int vertices = 0;
    void draw_arrays(int, const float*, const float*, int count) override { vertices += count; }
};

int main() {
    const Vec2 points[] = {{10, 10}, {60, 40}, {110, 10}};
    const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const double widths[] = {3, 3, 3};
    counting_sink sink;
    {
        // The inner block ends the sink's scope before the total is read.
        scoped_vertex_sink scope(sink);
        polyline(points, colors, widths, 3, nullptr);
    }
    printpoint(Point(1, 2), "consumer");
    std::printf("\n%d vertices\n", sink.vertices);
    // The exit status carries the result: a run that links and starts but emits no vertices still
    // fails.
    return sink.vertices > 0 ? 0 : 1;
}
