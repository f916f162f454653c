// One indexed triangle list through the current vertex and colour arrays, however long.
// Not installed (no detail folder is).
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace meshpanel {
namespace detail {

// glDrawElements takes an int count: a longer list goes in whole triangles at a time.
inline void draw_triangle_elements(const std::uint32_t* indices, std::size_t count) {
    constexpr std::size_t most = INT_MAX - INT_MAX % 3;
    for (std::size_t first = 0; first < count; first += most) {
        const std::size_t n = std::min(most, count - first);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT, indices + first);
    }
}

}  // namespace detail
}  // namespace meshpanel
