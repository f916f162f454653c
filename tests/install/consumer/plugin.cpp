// A shared library of a user's own with meshpanel inside: the archives must be position
// independent for it to link. It counts the vertices of one line drawn into a sink.
#include "holder/vertex_sink.h"
#include "polyline/polyline.h"

namespace {
struct counting_sink : meshpanel::vertex_sink {
    long vertices = 0;
    void draw_arrays(int, const float*, const float*, int count) override { vertices += count; }
};
}  // namespace

extern "C" long plugin_vertices_of_a_line() {
    const meshpanel::Vec2 points[3] = {{10, 10}, {60, 30}, {110, 10}};
    counting_sink sink;
    {
        meshpanel::scoped_vertex_sink scope(sink);
        meshpanel::polyline(points, 3, meshpanel::Color{1, 0, 0, 1}, 3.0);
    }
    return sink.vertices;
}
