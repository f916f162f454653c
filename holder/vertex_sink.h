/// @file
/// Where vertex_array_holder::draw sends its vertices instead of OpenGL, per thread. This is
/// how the tessellator runs without a GL context: tests, a caller's own buffers, export.
/// @ingroup public_api
#pragma once

#include "holder/export.h"

namespace meshpanel {

/// The draw modes a sink receives: OpenGL's primitive enums, named here so that a sink's
/// author needs no GL header.
constexpr int draw_points = 0x0000;          ///< GL_POINTS
constexpr int draw_lines = 0x0001;           ///< GL_LINES
constexpr int draw_line_loop = 0x0002;       ///< GL_LINE_LOOP
constexpr int draw_line_strip = 0x0003;      ///< GL_LINE_STRIP
constexpr int draw_triangles = 0x0004;       ///< GL_TRIANGLES
constexpr int draw_triangle_strip = 0x0005;  ///< GL_TRIANGLE_STRIP
constexpr int draw_triangle_fan = 0x0006;    ///< GL_TRIANGLE_FAN
constexpr int draw_quads = 0x0007;           ///< GL_QUADS
constexpr int draw_quad_strip = 0x0008;      ///< GL_QUAD_STRIP
constexpr int draw_polygon = 0x0009;         ///< GL_POLYGON

/// Receives the draws of vertex_array_holder on the thread where it is installed, in place
/// of OpenGL.
struct MESHPANEL_HOLDER_EXPORT vertex_sink {
    virtual ~vertex_sink() = default;
    /// mode: the holder's draw_mode; xy: 2 floats per vertex; rgba: 4 floats per vertex.
    /// The pointers are valid only during the call.
    virtual void draw_arrays(int mode, const float* xy, const float* rgba, int count) = 0;
};

/// Installs `sink` on the calling thread for the object's lifetime; restores the previous one.
class MESHPANEL_HOLDER_EXPORT scoped_vertex_sink {
public:
    /// Installs sink until the object goes.
    explicit scoped_vertex_sink(vertex_sink& sink);
    ~scoped_vertex_sink();
    scoped_vertex_sink(const scoped_vertex_sink&) = delete;
    scoped_vertex_sink& operator=(const scoped_vertex_sink&) = delete;

private:
    vertex_sink* previous_;
};

/// The sink installed on the calling thread, or null when draws go to OpenGL.
MESHPANEL_HOLDER_EXPORT
vertex_sink* current_vertex_sink();

}  // namespace meshpanel
