#include "holder/vertex_array_holder.h"

#include <GL/gl.h>

#include <atomic>
#include <cstdlib>

#include "holder/messages.h"
#include "holder/vertex_sink.h"

namespace meshpanel {

static_assert(draw_points == GL_POINTS && draw_lines == GL_LINES && draw_line_loop == GL_LINE_LOOP &&
              draw_line_strip == GL_LINE_STRIP && draw_triangles == GL_TRIANGLES &&
              draw_triangle_strip == GL_TRIANGLE_STRIP && draw_triangle_fan == GL_TRIANGLE_FAN &&
              draw_quads == GL_QUADS && draw_quad_strip == GL_QUAD_STRIP && draw_polygon == GL_POLYGON,
              "the sink's draw modes are OpenGL's");

namespace {

// Moves the last `n` held vertices (fewer when the holder holds fewer) to the front and
// returns the slot of the last one, -1 when nothing is kept.
int keep_last(vertex_array_holder& h, int n) {
    if (n > h.vertex_count) n = h.vertex_count;
    const int first = h.vertex_count - n;
    for (int k = 0; k < n; ++k) h.move(k, first + k);
    h.vertex_count = n;
    return n - 1;
}

// Keeps, after the holder's vertices have been drawn, the ones that the primitive in
// progress still needs, and returns the slot the last vertex went to (-1: not kept). The
// kept vertices are the holder's own last ones: a holder flushed before it is full (or
// empty) carries over only what it holds, never the stale slots behind its count.
int carry_over(vertex_array_holder& h) {
    const int count = h.vertex_count;
    const int last = count - 1;
    switch (h.draw_mode) {
    case GL_LINES:
        if (count % 2 == 1) return keep_last(h, 1);
        h.vertex_count = 0;
        return -1;
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
        return keep_last(h, 1);
    case GL_TRIANGLES:
        return keep_last(h, count % 3);
    case GL_TRIANGLE_STRIP:
        return keep_last(h, 2);
    case GL_TRIANGLE_FAN:
        // Slot 0, the fan's centre, stays; the last rim vertex joins it.
        if (count <= 2) return last;
        h.move(1, last);
        h.vertex_count = 2;
        return 1;
    default:  // points, quads, quad strips, polygons: nothing continues
        h.vertex_count = 0;
        return -1;
    }
}

}  // namespace

int vertex_array_holder::draw_full() {
    // A sink may throw out of the draw. The carry-over is made all the same, by the guard on
    // the way out: a holder left full would store its next push past the arrays. A guard
    // rather than a catch, so that the library still builds without exceptions.
    struct carry_over_if_thrown {
        vertex_array_holder& holder;
        bool drawn;
        ~carry_over_if_thrown() {
            if (!drawn) carry_over(holder);
        }
    } guard{*this, false};
    draw();
    guard.drawn = true;
    return carry_over(*this);
}

int vertex_array_holder::push_filling(const Point& P, const Color& C, bool transparent) {
    int slot = vertex_count;
    store(slot, P, C, transparent);
    ++vertex_count;
    if (!repeat_next_push) {
        if (vertex_count == holder_capacity) slot = draw_full();
        return slot;
    }
    return push_with_copy(slot);
}

int vertex_array_holder::push_with_copy(int slot) {
    repeat_next_push = false;
    // The copy is read from the stored words before a flush can drop them: a mode that
    // keeps nothing at the flush still owes the next primitive this vertex's copy.
    const Point stored = get(slot);
    const Color stored_color = get_color(slot);
    if (vertex_count == holder_capacity) slot = draw_full();
    // When the copy is the push that fills the holder, the flush moves or drops the
    // original; when the original's flush dropped it, the copy is all that is held. Either
    // way the copy's slot is the one to report.
    const int before = vertex_count;
    const int copy = push(stored, stored_color, false);
    if (slot < 0 || vertex_count != before + 1) slot = copy;
    return slot;
}

void vertex_array_holder::push3_filling(const Point& P1, const Point& P2, const Point& P3,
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
    // Summed wide: an offset near INT_MAX or INT_MIN is clamped like any other.
    const long long at = static_cast<long long>(vertex_count) + d;
    const int i = at < 0 ? 0 : at > holder_capacity - 1 ? holder_capacity - 1 : static_cast<int>(at);
    return get(i);
}

void vertex_array_holder::replace(int i, Point P, Color C) { store(i, P, C, false); }

void vertex_array_holder::push_strip_quad_filling(const Point& P0, const Point& P1, const Point& P2,
                                                  const Point& P3, const Color& C0, const Color& C1,
                                                  const Color& C2, const Color& C3, bool t0, bool t1,
                                                  bool t2, bool t3) {
    push3(P0, P1, P2, C0, C1, C2, t0, t1, t2);
    push3(P1, P2, P3, C1, C2, C3, t1, t2, t3);
}

void vertex_array_holder::insert_triangle(int at, const Point* T, const Color* C) {
    const int count = vertex_count;
    vertex_count = count + 3;
    for (int from = count - 1; from >= at; --from) move(from + 3, from);
    for (int k = 0; k < 3; ++k) replace(at + k, T[k], C[k]);
}

void vertex_array_holder::repeat_last_push() {
    if (vertex_count <= 0) return;
    const int last = vertex_count - 1;
    push(get(last), get_color(last), false);
}

void vertex_array_holder::draw() {
    if (vertex_count <= 0) return;
    if (vertex_sink* sink = current_vertex_sink()) {
        sink->draw_arrays(draw_mode, xy, rgba, vertex_count);
        return;
    }
    draw_arrays_with_gl(draw_mode, xy, rgba, vertex_count);
}

namespace {

// The profile query of OpenGL 3.2, for headers older than it.
#ifndef GL_CONTEXT_PROFILE_MASK
#define GL_CONTEXT_PROFILE_MASK 0x9126
#endif
#ifndef GL_CONTEXT_CORE_PROFILE_BIT
#define GL_CONTEXT_CORE_PROFILE_BIT 0x00000001
#endif

// Whether the context current on this thread is a core-profile one, which has no client
// arrays: every holder draw there fails with GL_INVALID_OPERATION and shows nothing. Asked
// without raising a GL error of its own: the profile mask only where the version has one.
bool current_context_is_core_profile() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) return false;
    char* rest = nullptr;
    const long major = std::strtol(version, &rest, 10);
    const long minor = rest && *rest == '.' ? std::strtol(rest + 1, nullptr, 10) : 0;
    if (major < 3 || (major == 3 && minor < 2)) return false;
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

// Says once per process that the holders draw nothing into a core-profile context. Asked
// on a thread's first draw with a context current, not on every draw: a query may make a
// threaded driver wait for the GPU. So a thread that draws into a compatibility context
// first and a core-profile one later is not told.
void note_core_profile_once() {
    thread_local bool asked = false;
    if (asked) return;
    if (!glGetString(GL_VERSION)) return;  // no context yet: ask at the next draw
    asked = true;
    static std::atomic<bool> said{false};
    if (!current_context_is_core_profile() || said.exchange(true)) return;
    report_message(
        "polyline: a core-profile OpenGL context has no client arrays, which polyline() and the holders "
        "draw with: nothing is drawn; record the lines in a triangle_batch (polyline/batch_polyline.h) "
        "and draw its arrays with buffers of your own");
}

}  // namespace

void draw_arrays_with_gl(int mode, const float* xy, const float* rgba, int count) {
    note_core_profile_once();
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glColorPointer(4, GL_FLOAT, 0, rgba);
    glDrawArrays(static_cast<GLenum>(mode), 0, count);
}

void draw_indexed_with_gl(const float* xy, const float* rgba, int count, const std::uint32_t* indices,
                          int index_count) {
    if (count <= 0 || index_count < 3) return;
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glColorPointer(4, GL_FLOAT, 0, rgba);
    glDrawElements(GL_TRIANGLES, index_count - index_count % 3, GL_UNSIGNED_INT, indices);
}

void vertex_array_holder::draw_and_flush() { draw_full(); }

}  // namespace meshpanel
