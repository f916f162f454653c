#include "holder/vertex_array_holder.h"

#include <GL/gl.h>

#include "holder/messages.h"
#include "holder/vertex_sink.h"

namespace meshpanel {

static_assert(draw_points == GL_POINTS && draw_lines == GL_LINES && draw_line_loop == GL_LINE_LOOP &&
              draw_line_strip == GL_LINE_STRIP && draw_triangles == GL_TRIANGLES &&
              draw_triangle_strip == GL_TRIANGLE_STRIP && draw_triangle_fan == GL_TRIANGLE_FAN &&
              draw_quads == GL_QUADS && draw_quad_strip == GL_QUAD_STRIP && draw_polygon == GL_POLYGON,
              "the sink's draw modes are OpenGL's");

namespace {

// Keeps, after a full batch has been drawn, the vertices that the primitive in progress
// still needs, and returns the slot the batch's last vertex went to (-1: not kept).
// The carried slots are fixed because only a full holder is ever flushed.
int carry_over(vertex_array_holder& h) {
    constexpr int last = holder_capacity - 1;
    switch (h.draw_mode) {
    case GL_LINES:
        if (h.vertex_count % 2 == 1) {
            h.move(0, last);
            h.vertex_count = 1;
            return 0;
        }
        h.vertex_count = 0;
        return -1;
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
        h.move(0, last);
        h.vertex_count = 1;
        return 0;
    case GL_TRIANGLES:
        switch (h.vertex_count % 3) {
        case 1:
            h.move(0, last);
            h.vertex_count = 1;
            return 0;
        case 2:
            h.move(0, last - 1);
            h.move(1, last);
            h.vertex_count = 2;
            return 1;
        default:
            h.vertex_count = 0;
            return -1;
        }
    case GL_TRIANGLE_STRIP:
        h.move(0, last - 1);
        h.move(1, last);
        h.vertex_count = 2;
        return 1;
    case GL_TRIANGLE_FAN:
        h.move(1, last);  // slot 0, the fan's centre, stays
        h.vertex_count = 2;
        return 1;
    default:  // points, quads, quad strips, polygons: nothing continues
        h.vertex_count = 0;
        return -1;
    }
}

}  // namespace

int vertex_array_holder::push(const Point& P, const Color& C, bool transparent) {
    int slot = vertex_count;
    xy[slot * 2] = static_cast<float>(P.x);
    xy[slot * 2 + 1] = static_cast<float>(P.y);
    rgba[slot * 4] = C.r;
    rgba[slot * 4 + 1] = C.g;
    rgba[slot * 4 + 2] = C.b;
    rgba[slot * 4 + 3] = transparent ? 0.0f : C.a;
    ++vertex_count;

    if (vertex_count == holder_capacity) {
        draw();
        slot = carry_over(*this);
    }
    if (repeat_next_push) {
        repeat_next_push = false;
        // The copy is the same vertex. When it is the push that fills the holder, the flush
        // moves or drops the original, and the copy's new slot is the one to report.
        const int before = vertex_count;
        const int copy = push_copy_of_last();
        if (vertex_count != before + 1) slot = copy;
    }
    return slot;
}

void vertex_array_holder::push3(const Point& P1, const Point& P2, const Point& P3,
                                const Color& C1, const Color& C2, const Color& C3,
                                bool trans1, bool trans2, bool trans3) {
    push(P1, C1, trans1);
    push(P2, C2, trans2);
    push(P3, C3, trans3);
}

void vertex_array_holder::push(const vertex_array_holder& other) {
    if (vertex_count + other.vertex_count > holder_capacity - 5) {
        report_message(holder_refusal_message);
        return;
    }
    // Read once: appending a holder to itself must copy what it held, not chase its own end.
    const int appended = other.vertex_count;
    for (int i = 0; i < appended; ++i) {
        const int to = vertex_count++;
        xy[to * 2] = other.xy[i * 2];
        xy[to * 2 + 1] = other.xy[i * 2 + 1];
        for (int k = 0; k < 4; ++k) rgba[to * 4 + k] = other.rgba[i * 4 + k];
    }
}

Point vertex_array_holder::get_relative_end(int d) const {
    int i = vertex_count + d;
    if (i < 0) i = 0;
    if (i > holder_capacity - 1) i = holder_capacity - 1;
    return get(i);
}

void vertex_array_holder::replace(int i, Point P, Color C) {
    xy[i * 2] = static_cast<float>(P.x);
    xy[i * 2 + 1] = static_cast<float>(P.y);
    rgba[i * 4] = C.r;
    rgba[i * 4 + 1] = C.g;
    rgba[i * 4 + 2] = C.b;
    rgba[i * 4 + 3] = C.a;
}

void vertex_array_holder::move(int to, int from) {
    xy[to * 2] = xy[from * 2];
    xy[to * 2 + 1] = xy[from * 2 + 1];
    for (int k = 0; k < 4; ++k) rgba[to * 4 + k] = rgba[from * 4 + k];
}

void vertex_array_holder::repeat_last_push() { push_copy_of_last(); }

int vertex_array_holder::push_copy_of_last() {
    if (vertex_count <= 0) return -1;  // a flush that kept nothing leaves no last vertex
    const int last = vertex_count - 1;
    return push(get(last), get_color(last), false);
}

void vertex_array_holder::draw() {
    if (vertex_count <= 0) return;
    if (vertex_sink* sink = current_vertex_sink()) {
        sink->draw_arrays(draw_mode, xy, rgba, vertex_count);
        return;
    }
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glColorPointer(4, GL_FLOAT, 0, rgba);
    glDrawArrays(static_cast<GLenum>(draw_mode), 0, vertex_count);
}

void vertex_array_holder::draw_and_flush() {
    draw();
    carry_over(*this);
}

}  // namespace meshpanel
