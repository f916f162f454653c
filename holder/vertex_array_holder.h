/// @file
/// A fixed-capacity buffer of coloured 2-D vertices, handed to OpenGL with one
/// glDrawArrays. When it fills up it draws what it has and carries over the vertices the
/// current primitive still needs, so strips, fans and line strips stay continuous.
/// @ingroup public_api
#pragma once

#include <cstring>

#include "geometry/color.h"
#include "geometry/point.h"
#include "holder/export.h"
#include "holder/vertex_sink.h"

namespace meshpanel {

/// How many vertices a holder stores before it draws and carries over.
constexpr int holder_capacity = 256;

/// The line a holder prints when it refuses to take more vertices.
constexpr const char* holder_refusal_message =
    "vertex_array_holder: buffer not large enough to push another vah.";

/// Coloured vertices for one glDrawArrays in one primitive mode; a plain local object,
/// filled, drawn and dropped within one draw.
class MESHPANEL_HOLDER_EXPORT vertex_array_holder {
public:
    /// How many slots are in use.
    int vertex_count;
    /// The primitive mode of the draw call: one of the draw_ constants (OpenGL's numbers).
    int draw_mode;
    bool repeat_next_push;  ///< the next vertex push stores its vertex twice (a holder append leaves it set)
    /// Positions, two floats per slot.
    float xy[holder_capacity * 2];
    /// Colours, four floats per slot (r, g, b, a).
    float rgba[holder_capacity * 4];

    /// Arrays are left untouched: slots at and above vertex_count are never read.
    vertex_array_holder() : vertex_count(0), draw_mode(draw_triangles), repeat_next_push(false) {}

    /// Sets the primitive mode of the next draw.
    void set_gl_draw_mode(int mode) { draw_mode = mode; }
    /// How many slots are in use.
    int get_count() const { return vertex_count; }

    /// Appends one vertex (alpha 0 when transparent) and returns its slot. When this push
    /// fills the holder and the flush runs, the slot is where the carry-over put the vertex
    /// (0 or 1), or -1 when the mode keeps no copy of it. With repeat_next_push set the
    /// copy follows even a flush that kept nothing; its slot is the one returned then, and
    /// also when the copy's own push is the one that fills the holder.
    int push(const Point& P, const Color& C, bool transparent) {
        // Most pushes leave room behind them and owe no copy: they only store. A push that
        // fills the holder, or one to be doubled, takes the path that flushes and copies.
        const int slot = vertex_count;
        if (slot >= 0 && slot < holder_capacity - 1 && !repeat_next_push) {
            store(slot, P, C, transparent);
            vertex_count = slot + 1;
            return slot;
        }
        return push_filling(P, C, transparent);
    }
    /// Three pushes in a row, each with its own colour and transparency flag.
    void push3(const Point& P1, const Point& P2, const Point& P3,
               const Color& C1, const Color& C2, const Color& C3,
               bool trans1, bool trans2, bool trans3) {
        const int slot = vertex_count;
        if (slot >= 0 && slot < holder_capacity - 3 && !repeat_next_push) {
            store(slot, P1, C1, trans1);
            store(slot + 1, P2, C2, trans2);
            store(slot + 2, P3, C3, trans3);
            vertex_count = slot + 3;
            return;
        }
        push3_filling(P1, P2, P3, C1, C2, C3, trans1, trans2, trans3);
    }
    /// The two triangles (P0, P1, P2), (P1, P2, P3) of a strip's quadrilateral, stored as
    /// two push3 calls store them.
    void push_strip_quad(const Point& P0, const Point& P1, const Point& P2, const Point& P3,
                         const Color& C0, const Color& C1, const Color& C2, const Color& C3,
                         bool t0, bool t1, bool t2, bool t3) {
        const int slot = vertex_count;
        if (!(slot >= 0 && slot < holder_capacity - 6 && !repeat_next_push)) {
            push_strip_quad_filling(P0, P1, P2, P3, C0, C1, C2, C3, t0, t1, t2, t3);
            return;
        }
        // Each corner rounded to float once and the shared pair copied as a block: the rims,
        // which make up most of a line, are stored this way.
        const float q[8] = {static_cast<float>(P0.x), static_cast<float>(P0.y), static_cast<float>(P1.x),
                            static_cast<float>(P1.y), static_cast<float>(P2.x), static_cast<float>(P2.y),
                            static_cast<float>(P3.x), static_cast<float>(P3.y)};
        std::memcpy(xy + 2 * slot, q, 6 * sizeof(float));
        std::memcpy(xy + 2 * slot + 6, q + 2, 6 * sizeof(float));
        const Color c0 = stored_color(C0, t0), c1 = stored_color(C1, t1), c2 = stored_color(C2, t2),
                    c3 = stored_color(C3, t3);
        static_assert(sizeof(Color) == 4 * sizeof(float), "a colour is four floats");
        float* rgba_out = rgba + 4 * slot;
        std::memcpy(rgba_out, &c0, sizeof(Color));
        std::memcpy(rgba_out + 4, &c1, sizeof(Color));
        std::memcpy(rgba_out + 8, &c2, sizeof(Color));
        std::memcpy(rgba_out + 12, &c1, sizeof(Color));
        std::memcpy(rgba_out + 16, &c2, sizeof(Color));
        std::memcpy(rgba_out + 20, &c3, sizeof(Color));
        vertex_count = slot + 6;
    }
    /// Appends every vertex of another holder as stored; refused, with a message, when the
    /// sum of the counts would pass holder_capacity - 5.
    void push(const vertex_array_holder& other);

    /// The position in slot i.
    Point get(int i) const {
        return Point(static_cast<double>(xy[i * 2]), static_cast<double>(xy[i * 2 + 1]));
    }
    /// The colour in slot i, as stored (a transparent push stored alpha 0).
    Color get_color(int i) const {
        return Color{rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
    }
    /// Slot vertex_count + d, clamped to 0..holder_capacity-1.
    Point get_relative_end(int d) const;
    /// Overwrites slot i with P and C as given.
    void replace(int i, Point P, Color C);
    /// Copies slot from into slot to, position and colour.
    void move(int to, int from) {
        xy[to * 2] = xy[from * 2];
        xy[to * 2 + 1] = xy[from * 2 + 1];
        for (int k = 0; k < 4; ++k) rgba[to * 4 + k] = rgba[from * 4 + k];
    }
    /// Grows the holder by the triangle T, C at slot `at`, moving the vertices from there on
    /// behind it. Written in place, never flushed: the caller makes sure three more fit. A
    /// pending repeat_next_push stays pending, for the caller's next push.
    void insert_triangle(int at, const Point* T, const Color* C);
    /// Empties the holder for a new primitive mode, with no doubled push pending. The slots
    /// keep their old contents, which nothing reads at or above the count.
    vertex_array_holder& reset(int mode) {
        vertex_count = 0;
        repeat_next_push = false;
        draw_mode = mode;
        return *this;
    }
    /// Pushes the last stored vertex again, opaque flag (its stored alpha is kept); does
    /// nothing on an empty holder.
    void repeat_last_push();

    /// Hands the stored vertices to the thread's vertex sink, or else to glDrawArrays;
    /// keeps them. A holder with no vertices draws nothing.
    void draw();
    /// Draws, then keeps the vertices that the primitive in progress still needs, out of
    /// those the holder holds (fewer than the mode wants when it holds fewer).
    void draw_and_flush();

private:
    /// Writes slot i as a push does: the position rounded to float, alpha 0 when transparent.
    void store(int i, const Point& P, const Color& C, bool transparent) {
        xy[i * 2] = static_cast<float>(P.x);
        xy[i * 2 + 1] = static_cast<float>(P.y);
        rgba[i * 4] = C.r;
        rgba[i * 4 + 1] = C.g;
        rgba[i * 4 + 2] = C.b;
        rgba[i * 4 + 3] = transparent ? 0.0f : C.a;
    }
    /// A colour as a push stores it: alpha 0 when transparent.
    static Color stored_color(const Color& C, bool transparent) {
        return transparent ? Color{C.r, C.g, C.b, 0.0f} : C;
    }
    /// A push that fills the holder (it draws and carries over) or is to be doubled.
    int push_filling(const Point& P, const Color& C, bool transparent);
    /// Three pushes one by one, for when they may fill the holder or one is to be doubled.
    void push3_filling(const Point& P1, const Point& P2, const Point& P3,
                       const Color& C1, const Color& C2, const Color& C3,
                       bool trans1, bool trans2, bool trans3);
    /// A strip quadrilateral as two push3 calls, for when they may fill the holder.
    void push_strip_quad_filling(const Point& P0, const Point& P1, const Point& P2, const Point& P3,
                                 const Color& C0, const Color& C1, const Color& C2, const Color& C3,
                                 bool t0, bool t1, bool t2, bool t3);
    /// The rest of a push whose vertex, already stored in `slot`, is to be doubled.
    int push_with_copy(int slot);
    /// Draws the full holder and carries over; returns the slot the last vertex went to.
    int draw_full();
};

/// What a holder's draw hands to OpenGL when no sink is installed: the vertex and colour
/// arrays, and one glDrawArrays of `count` vertices in `mode`. For a sink that wants the
/// vertices on screen as well.
MESHPANEL_HOLDER_EXPORT
void draw_arrays_with_gl(int mode, const float* xy, const float* rgba, int count);

/// The same for an indexed triangle list: the arrays, and one glDrawElements of index_count
/// 32-bit indices as GL_TRIANGLES (count says how many vertices the arrays hold).
void draw_indexed_with_gl(const float* xy, const float* rgba, int count, const std::uint32_t* indices,
                          int index_count);

}  // namespace meshpanel
