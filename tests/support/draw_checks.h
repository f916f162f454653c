// GoogleTest checks over recorded draws.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/recording_sink.h"

// The same draws, mode for mode and vertex for vertex, bit for bit.
inline void expect_same_draws(const std::vector<recorded_draw>& a, const std::vector<recorded_draw>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t d = 0; d < a.size(); ++d) {
        ASSERT_EQ(a[d].mode, b[d].mode) << "draw " << d;
        ASSERT_EQ(a[d].vertices.size(), b[d].vertices.size()) << "draw " << d;
        for (size_t i = 0; i < a[d].vertices.size(); ++i) {
            const recorded_vertex& u = a[d].vertices[i];
            const recorded_vertex& v = b[d].vertices[i];
            ASSERT_TRUE(u.x == v.x && u.y == v.y && u.color.r == v.color.r && u.color.g == v.color.g &&
                        u.color.b == v.color.b && u.color.a == v.color.a)
                << "draw " << d << " vertex " << i;
        }
    }
}
