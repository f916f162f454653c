// Calls that must not compile, one per REFUSED_CASE, each refused with the one line that says
// what the forms take (check_refusal.cmake compiles them). Case 0 is the same calls with
// types that are taken, so that a broken include path cannot pass for a refusal.
#include "polyline/batch_polyline.h"

using namespace meshpanel;

struct int_point {
    int x, y;
};
struct y_first_point {
    double y, x;
};
struct mixed_point {
    float x;
    double y;
};
struct tagged_point : Vec2 {
    int tag;
};
struct float_point {
    float x, y;
};

void draw(triangle_batch& batch, const Color* colors, const double* widths) {
    const polyline_opt opt{};
#if REFUSED_CASE == 0
    const float_point records[2] = {{0, 0}, {10, 10}};
    const float float_widths[2] = {1, 2};
    polyline(records, colors, widths, 2, &opt);
    polyline(records, colors, float_widths, std::size_t{2});
    polyline(batch, records, 2, colors[0], 1.0);
    polyline(batch, records, colors, float_widths, 2, &opt);
#elif REFUSED_CASE == 1
    const int_point points[2] = {{0, 0}, {10, 10}};
    polyline(points, colors, widths, 2, &opt);
#elif REFUSED_CASE == 2
    const y_first_point points[2] = {{0, 0}, {10, 10}};
    polyline(points, 2, colors[0], 1.0);
#elif REFUSED_CASE == 3
    const tagged_point points[2] = {};
    polyline(points, colors, widths, 2, &opt);
#elif REFUSED_CASE == 4
    const tagged_point points[2] = {};
    polyline(batch, points, 2, colors[0], 1.0);
#elif REFUSED_CASE == 5
    const Vec2 points[2] = {{0, 0}, {10, 10}};
    const int int_widths[2] = {1, 2};
    polyline(points, colors, int_widths, 2, &opt);
#elif REFUSED_CASE == 6
    const mixed_point points[2] = {};
    polyline(batch, points, colors, widths, std::size_t{2});
#endif
    (void)batch, (void)colors, (void)widths, (void)opt;
}
