// Where vertex_array_holder::draw sends its vertices instead of OpenGL, per thread. This is
// how the tessellator runs without a GL context: tests, a caller's own buffers, export.
#pragma once

struct vertex_sink {
    virtual ~vertex_sink() = default;
    // mode: the holder's draw_mode; xy: 2 floats per vertex; rgba: 4 floats per vertex.
    // The pointers are valid only during the call.
    virtual void draw_arrays(int mode, const float* xy, const float* rgba, int count) = 0;
};

// Installs `sink` on the calling thread for the object's lifetime; restores the previous one.
class scoped_vertex_sink {
public:
    explicit scoped_vertex_sink(vertex_sink& sink);
    ~scoped_vertex_sink();
    scoped_vertex_sink(const scoped_vertex_sink&) = delete;
    scoped_vertex_sink& operator=(const scoped_vertex_sink&) = delete;

private:
    vertex_sink* previous_;
};

// The sink installed on the calling thread, or null when draws go to OpenGL.
vertex_sink* current_vertex_sink();
