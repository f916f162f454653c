// Round joints: arcs of vertex pairs around the joint point, walked in fixed angle steps.
#include "polyline/round_arc.h"

#include <cmath>

#include "holder/messages.h"

namespace meshpanel {

namespace {

// The vertex at angle a on the circle of radius rho around P; y grows downwards, so an
// anticlockwise angle on screen subtracts its sine.
Point arc_vertex(const Point& P, float a, float rho) {
    const float cos_a = static_cast<float>(std::cos(static_cast<double>(a)));
    const float sin_a = static_cast<float>(std::sin(static_cast<double>(a)));
    return Point(P.x + rho * cos_a, P.y - rho * sin_a);
}

// One rung of the band (or one spoke of the fan): the vertex on r1 first, then its partner
// on r2 or the fixed point, so a triangle strip joins consecutive rungs.
void emit_pair(vertex_array_holder& holder, const Point& P, const Color& C1, const Color& C2,
               float a, float r1, float r2, const Point* apparent_centre) {
    holder.push(arc_vertex(P, a, r1), C1, false);
    if (apparent_centre)
        holder.push(*apparent_centre, C2, false);
    else
        holder.push(arc_vertex(P, a, r2), C2, false);
}

constexpr double two_pi = ostrel_pi + ostrel_pi;

// Bounds every walk: a step of zero, or one pointing away from the end, would never arrive.
// Called after each pair that does not end the arc; true, with the loop's message printed,
// once the walk has gone on too long.
bool loop_guard_trips(int& passes, const char* loop, float angle1, float angle2, float dangle) {
    constexpr int loop_guard_passes = 100;
    if (passes > loop_guard_passes) {
        report_messagef("trapped in loop: %s angle1=%.2f, angle2=%.2f, dangle=%.2f", loop, angle1, angle2, dangle);
        return true;
    }
    ++passes;
    return false;
}

double clamped_acos(double x) {
    if (x > 1) x = 1;
    if (x < -1) x = -1;
    return std::acos(x);
}

}  // namespace

void inner_arc(vertex_array_holder& holder, const Point& P, const Color& C1, const Color& C2,
               float dangle, float angle1, float angle2, float r1, float r2, bool ignore_ends,
               Point* apparent_centre) {
    // A joint never bends by more than half a turn, so take the short way round.
    if (angle2 > angle1 && angle2 - angle1 > ostrel_pi)
        angle2 = static_cast<float>(angle2 - two_pi);
    else if (angle1 - angle2 > ostrel_pi)
        angle1 = static_cast<float>(angle1 - two_pi);

    const bool increasing = !(angle1 > angle2);
    int passes = 0;

    if (increasing && ignore_ends) {
        for (float a = angle1 + dangle; a < angle2; a = a + dangle) {
            emit_pair(holder, P, C1, C2, a, r1, r2, apparent_centre);
            if (loop_guard_trips(passes, "inc,ig_end", angle1, angle2, dangle)) return;
        }
    } else if (increasing) {
        // The last step is cut short so the arc closes exactly on angle2.
        for (float a = angle1;; a = a + dangle) {
            if (a > angle2) a = angle2;
            emit_pair(holder, P, C1, C2, a, r1, r2, apparent_centre);
            if (a >= angle2) return;
            if (loop_guard_trips(passes, "inc,end", angle1, angle2, dangle)) return;
        }
    } else if (ignore_ends) {
        for (float a = angle1 - dangle; a > angle2; a = a - dangle) {
            emit_pair(holder, P, C1, C2, a, r1, r2, apparent_centre);
            if (loop_guard_trips(passes, "dec,ig_end", angle1, angle2, dangle)) return;
        }
    } else {
        for (float a = angle1;; a = a - dangle) {
            if (a < angle2) a = angle2;
            emit_pair(holder, P, C1, C2, a, r1, r2, apparent_centre);
            if (a <= angle2) return;
            if (loop_guard_trips(passes, "dec,end", angle1, angle2, dangle)) return;
        }
    }
}

void vectors_to_arc(vertex_array_holder& holder, const Point& P, const Color& C1, const Color& C2,
                    Point A, Point B, float dangle, float r1, float r2, bool ignore_ends,
                    Point* apparent_centre) {
    const double inverse_r1 = 1.0 / r1;
    A *= inverse_r1;
    B *= inverse_r1;

    // r1 arrives as a float, so a unit component can overshoot 1 by a rounding error; the
    // clamp turns that into the angle 0 or pi instead of NaN.
    float angle1 = static_cast<float>(clamped_acos(A.x));
    float angle2 = static_cast<float>(clamped_acos(B.x));

    // The arc cosine only knows the upper half plane (y up on screen); a vector pointing
    // down on screen lies in the lower half, beyond pi.
    if (A.y > 0) angle1 = static_cast<float>(two_pi - angle1);
    if (B.y > 0) angle2 = static_cast<float>(two_pi - angle2);

    inner_arc(holder, P, C1, C2, dangle, angle1, angle2, r1, r2, ignore_ends, apparent_centre);
}

float get_LJ_round_dangle(float t, float r) {
    // Keep the chord on the outer circle about 2 pixels long (3 for thick cores), so the
    // rim looks round without spending vertices that no one can see.
    if (t <= 1.9f) return 2.0f / (t + r);
    return 3.0f / (t + r);
}

}  // namespace meshpanel
