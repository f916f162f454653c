// The lines the core-profile example draws, filled into a triangle batch. Its pixel test
// draws the same batch through fixed-function OpenGL to compare.
#pragma once

#include <cmath>
#include <vector>

#include "polyline/batch_polyline.h"

constexpr int gl3_example_width = 480;
constexpr int gl3_example_height = 320;

inline void fill_example_batch(meshpanel::triangle_batch& batch) {
    using namespace meshpanel;
    const signed char joints[] = {LJ_miter, LJ_bevel, LJ_round};
    for (int k = 0; k < 9; ++k) {
        std::vector<Vec2> points;
        std::vector<Color> colors;
        std::vector<double> widths;
        for (int i = 0; i < 24; ++i) {
            const double t = i / 23.0;
            points.push_back(Vec2{20 + 440 * t, 30 + 32 * k + 18 * std::sin(7 * t + k) * (i % 3 ? 1 : -1)});
            // Every second line translucent, so overlaps show the blending order.
            colors.push_back(Color{float(t), 0.3f + 0.07f * k, float(1 - t), k % 2 ? 0.55f : 1.0f});
            widths.push_back(1 + 1.6 * k * (0.6 + 0.4 * std::sin(5 * t)));
        }
        polyline_opt opt{};
        opt.joint_style = joints[k % 3];
        polyline(batch, points.data(), colors.data(), widths.data(), points.size(), &opt);
    }
    // A closed, translucent loop across all of them.
    std::vector<Vec2> loop;
    for (int i = 0; i < 7; ++i) {
        const double a = 2 * 3.141592653589793 * i / 7;
        loop.push_back(Vec2{240 + 200 * std::cos(a), 160 + 120 * std::sin(a)});
    }
    polyline_opt closed{};
    closed.joint_style = LJ_round;
    closed.closed = true;
    polyline(batch, loop.data(), loop.size(), Color{0.9f, 0.4f, 0.1f, 0.5f}, 14.0, &closed);
}
