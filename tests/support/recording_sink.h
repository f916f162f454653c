// A vertex sink that keeps every draw it is handed, for exact geometry tests.
#pragma once

#include <functional>
#include <vector>

#include "geometry/color.h"
#include "holder/vertex_sink.h"

using meshpanel::Color;
using meshpanel::vertex_sink;
using meshpanel::scoped_vertex_sink;

struct recorded_vertex {
    float x, y;
    Color color;
};

struct recorded_draw {
    int mode;
    std::vector<recorded_vertex> vertices;
};

struct recording_sink : vertex_sink {
    std::vector<recorded_draw> draws;

    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        recorded_draw d{mode, {}};
        d.vertices.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            d.vertices.push_back({xy[2 * i], xy[2 * i + 1],
                                  Color{rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]}});
        draws.push_back(std::move(d));
    }

    // Every vertex of every draw, in order.
    std::vector<recorded_vertex> all_vertices() const {
        std::vector<recorded_vertex> out;
        for (const recorded_draw& d : draws) out.insert(out.end(), d.vertices.begin(), d.vertices.end());
        return out;
    }
};

// Installs a fresh recording sink for the scope: `recorder rec; ...; rec.sink.draws`.
struct recorder {
    recording_sink sink;
    scoped_vertex_sink scope{sink};
};

// Every draw that fn makes through holders, in order.
inline std::vector<recorded_draw> draws_of(const std::function<void()>& fn) {
    recorder rec;
    fn();
    return rec.sink.draws;
}
