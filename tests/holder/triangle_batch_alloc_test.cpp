// A triangle batch whose growth runs out of memory. The global allocation functions are
// replaced here so that a request can be made to fail, which is why this test is a binary of
// its own.
#include "tests/support/counting_allocator.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "holder/triangle_batch.h"

using namespace meshpanel;

namespace {

// A zigzag of n vertices: as a strip and as a list every triangle has an area.
struct zigzag {
    std::vector<float> xy, rgba;
    explicit zigzag(int n) {
        for (int i = 0; i < n; ++i) {
            xy.insert(xy.end(), {float(i), float(i % 2 == 0 ? 0 : 10)});
            rgba.insert(rgba.end(), {1, 0.5f, 0, 1});
        }
    }
    int count() const { return static_cast<int>(xy.size() / 2); }
};

void expect_valid_mesh(const triangle_batch& batch) {
    for (std::size_t i = 0; i < batch.index_count(); ++i)
        ASSERT_LT(batch.indices()[i], batch.vertex_count()) << "index " << i;
}

// Bytes that let the position array grow but not the colour arrays, which are twice as large.
struct failed_growth {
    const char* what;
    std::size_t refuse_above;
    std::function<void(triangle_batch&)> grow;
};

}  // namespace

// After a std::bad_alloc the batch is whole: the next draw records into arrays that all have
// the room it takes for its own.
TEST(TriangleBatchAlloc, AGrowthThatRunsOutOfMemoryLeavesTheBatchUsable) {
    const zigzag line(999);
    const failed_growth cases[] = {
        {"reserve", 10000, [](triangle_batch& b) { b.reserve(1000, 0); }},
        {"a draw's growth", 3000,
         [&line](triangle_batch& b) { b.draw_arrays(draw_triangles, line.xy.data(), line.rgba.data(), line.count()); }},
    };
    for (const failed_growth& c : cases) {
        SCOPED_TRACE(c.what);
        triangle_batch batch;
        refuse_above = c.refuse_above;
        EXPECT_THROW(c.grow(batch), std::bad_alloc);
        refuse_above = static_cast<std::size_t>(-1);
        expect_valid_mesh(batch);

        batch.clear();
        batch.draw_arrays(draw_triangle_strip, line.xy.data(), line.rgba.data(), line.count());
        EXPECT_EQ(batch.vertex_count(), 999u);
        EXPECT_EQ(batch.index_count(), 3u * 997);
        expect_valid_mesh(batch);
        EXPECT_EQ(batch.colors()[4 * 998 + 1], 0.5f);
    }
}

// A vertex count whose colour array's size wraps round is refused before anything changes.
TEST(TriangleBatchAlloc, AReserveBeyondWhatSizesHoldIsRefusedWhole) {
    triangle_batch batch;
    batch.reserve(300, 900);
    const std::size_t wraps = static_cast<std::size_t>(-1) / 4 + 2;
    EXPECT_THROW(batch.reserve(wraps, 0), std::length_error);
    const zigzag line(300);
    batch.draw_arrays(draw_triangle_strip, line.xy.data(), line.rgba.data(), line.count());
    EXPECT_EQ(batch.vertex_count(), 300u);
    expect_valid_mesh(batch);
    // A copy takes the arrays at their sizes: colour arrays cut short would lose the colours.
    const triangle_batch copy(batch);
    EXPECT_EQ(copy.colors()[4 * 299 + 1], 0.5f);
}
