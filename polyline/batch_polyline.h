/// @file
/// The polyline forms of polyline/polyline.h, drawn into a triangle batch instead of OpenGL.
/// @ingroup public_api
#pragma once

#include <cstddef>
#include <type_traits>

#include "holder/triangle_batch.h"
#include "holder/vertex_sink.h"
#include "polyline/polyline.h"

namespace meshpanel {

///@{
/// Each form of polyline() with a triangle_batch first: the batch is installed as the vertex
/// sink for the one call, then the previous sink (or OpenGL) is back. Each records exactly
/// the vertices that the plain form draws.
inline void polyline(triangle_batch& batch, const Vec2* points, const Color* colors,
                     const double* widths, int count, const polyline_opt* options) {
    // The guard needs a name: an unnamed temporary would be destroyed at its own semicolon, before
    // the call below. That call passes no batch, so it resolves to a plain form and does not
    // recurse.
    const scoped_vertex_sink into(batch);
    polyline(points, colors, widths, count, options);
}
// An int count without options lands here too, since the int form above has no default for them.
// It is then converted to std::size_t, so it must not be negative: -1 would become the largest
// std::size_t.
inline void polyline(triangle_batch& batch, const Vec2* points, const Color* colors,
                     const double* widths, std::size_t count, const polyline_opt* options = nullptr) {
    const scoped_vertex_sink into(batch);
    polyline(points, colors, widths, count, options);
}
// A float pointer converts implicitly neither to const double* nor to const Vec2*, so each
// coordinate type needs its own overload.
inline void polyline(triangle_batch& batch, const float* xy, const Color* colors,
                     const double* widths, std::size_t count, const polyline_opt* options = nullptr) {
    const scoped_vertex_sink into(batch);
    polyline(xy, colors, widths, count, options);
}
inline void polyline(triangle_batch& batch, const double* xy, const Color* colors,
                     const double* widths, std::size_t count, const polyline_opt* options = nullptr) {
    const scoped_vertex_sink into(batch);
    polyline(xy, colors, widths, count, options);
}
// The count directly after the points selects the forms with one colour and one width; with the
// per-point arrays it comes after them.
inline void polyline(triangle_batch& batch, const Vec2* points, std::size_t count, const Color& color,
                     double width, const polyline_opt* options = nullptr) {
    const scoped_vertex_sink into(batch);
    polyline(points, count, color, width, options);
}
inline void polyline(triangle_batch& batch, const float* xy, std::size_t count, const Color& color,
                     double width, const polyline_opt* options = nullptr) {
    // Being a local object, the guard is also destroyed when the call below leaves by an
    // exception.
    const scoped_vertex_sink into(batch);
    polyline(xy, count, color, width, options);
}
inline void polyline(triangle_batch& batch, const double* xy, std::size_t count, const Color& color,
                     double width, const polyline_opt* options = nullptr) {
    const scoped_vertex_sink into(batch);
    polyline(xy, count, color, width, options);
}

// Every other point and width type goes on to the plain forms, float widths and the types
// read in place among them; the plain forms' own refusal says what they take.
template <class P, class W, class N>
void polyline(triangle_batch& batch, const P* points, const Color* colors, const W* widths, N count,
              const polyline_opt* options = nullptr) {
    const scoped_vertex_sink into(batch);
    polyline(points, colors, widths, count, options);
}
template <class P>
void polyline(triangle_batch& batch, const P* points, std::size_t count, const Color& color, double width,
              const polyline_opt* options = nullptr) {
    const scoped_vertex_sink into(batch);
    polyline(points, count, color, width, options);
}
///@}

}  // namespace meshpanel
