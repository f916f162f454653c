// Tessellation throughput, with the vertices handed to a sink that only counts them, so
// what is measured is the geometry and the buffer work, not the GL driver.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "holder/vertex_array_holder.h"
#include "holder/vertex_sink.h"
#include "polyline/polyline.h"

using namespace meshpanel;

namespace {

struct counting_sink : vertex_sink {
    long vertices = 0;
    void draw_arrays(int, const float*, const float*, int count) override { vertices += count; }
};

struct wave {
    std::vector<Vec2> points;
    std::vector<Color> colors;
    std::vector<double> widths;
};

// A sine wave across 1000 pixels: every joint turns a little, some turn sharply.
wave make_wave(int n, double width) {
    wave w;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the last point exactly at x = 1000, so n must be at least 2. More
        // points mean shorter segments over the same curve: about 10.1 pixels apart in x for n =
        // 100, about 1 for n = 1000.
        const double x = 1000.0 * i / (n - 1);
        w.points.push_back(Vec2{x, 300 + 120 * std::sin(x / 37.0)});
        w.colors.push_back(Color{0.2f, 0.4f, 0.9f, 1.0f});
        w.widths.push_back(width);
    }
    return w;
}

void BM_polyline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double width = static_cast<double>(state.range(1));
    const signed char style = static_cast<signed char>(state.range(2));
    wave w = make_wave(n, width);
    polyline_opt opt{style, false, 1.0, false, false};
    counting_sink sink;
    // Declared after the sink, so it is destroyed first and never outlives what it refers to.
    scoped_vertex_sink scope(sink);
    for (auto _ : state) {
        polyline(w.points.data(), w.colors.data(), w.widths.data(), n, &opt);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (n - 1));  // segments
    // The sink is local and never reset between iterations, so its total covers the whole run and
    // is divided by the segments of all iterations.
    state.counters["vertices/segment"] =
        static_cast<double>(sink.vertices) / static_cast<double>(state.iterations() * (n - 1));
}
// The order of each Args triple must match the range(0), range(1) and range(2) reads above.
BENCHMARK(BM_polyline)
    ->ArgNames({"points", "width", "joint"})
    ->Args({100, 1, LJ_miter})
    ->Args({100, 5, LJ_miter})
    ->Args({100, 5, LJ_bevel})
    ->Args({100, 5, LJ_round})
    ->Args({100, 40, LJ_round})
    ->Args({1000, 3, LJ_miter});

void BM_holder_push_strip(benchmark::State& state) {
    counting_sink sink;
    scoped_vertex_sink scope(sink);
    const Color c{1, 0, 0, 1};
    for (auto _ : state) {
        // A new holder each iteration, so its construction and destruction are timed along with
        // the pushes and the draw.
        vertex_array_holder h;
        h.set_gl_draw_mode(5);
        // y alternates 0, 1 while the flag changes every two vertices: false for i = 0 and 1, true
        // for 2 and 3.
        for (int i = 0; i < 1024; ++i) h.push(Point(i, i & 1), c, (i & 2) != 0);
        h.draw();
        benchmark::DoNotOptimize(h.vertex_count);
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_holder_push_strip);

}  // namespace

BENCHMARK_MAIN();
