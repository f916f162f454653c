#include "holder/knife_cut.h"

#include <cmath>

#include "holder/messages.h"

namespace meshpanel {

namespace {

void load_triangle(const vertex_array_holder& holder, int first, _st_knife_cut& cut) {
    for (int k = 0; k < 3; ++k) {
        cut.T1[k] = holder.get(first + k);
        cut.C1[k] = holder.get_color(first + k);
    }
}

// Pushes a far-side piece as separate triangles: a quadrilateral in strip order becomes
// (0, 1, 2) and (1, 2, 3).
void push_piece(vertex_array_holder& target, const Point* T, const Color* C, int count) {
    if (count <= 0) return;
    for (int k = 0; k < 3; ++k) target.push(T[k], C[k], false);
    if (count <= 3) return;
    for (int k = 1; k < 4; ++k) target.push(T[k], C[k], false);
}

// How near two points must be to count as one: the float rounding with which the holder
// will store points around P and Q. Nothing closer can be told apart once stored.
double stored_tolerance(const Point& P, const Point& Q) {
    const double largest = std::fmax(1.0, std::fmax(std::fmax(std::fabs(P.x), std::fabs(P.y)),
                                                    std::fmax(std::fabs(Q.x), std::fabs(Q.y))));
    return std::ldexp(largest, -24);
}

// Whether X lies on the segment P-Q, up to that rounding.
bool on_edge(const Point& X, const Point& P, const Point& Q, double tolerance) {
    const Point d = Q - P;
    const double length_squared = d.x * d.x + d.y * d.y;
    double t = length_squared > 0 ? ((X.x - P.x) * d.x + (X.y - P.y) * d.y) / length_squared : 0;
    t = std::fmin(1.0, std::fmax(0.0, t));
    return Point::distance_squared(X, P + d * t) <= tolerance * tolerance;
}

// Where the edge P -> L crosses the knife line, and its parameter along the edge (0 at P,
// 1 at L). intersect places the crossing on the knife line; it decides "parallel" on its
// unnormalised denominator, the cross product of edge and knife, which a short knife makes
// small for any edge, and then gives (0, 0) or the knife's midpoint and no parameter; and
// an edge nearly along the knife makes its point slide along the knife, off the edge or
// away from its parameter. In each case the crossing is taken from the ends' signed areas
// instead: the ends lie on different sides (that is why the edge is cut), so the areas
// differ in sign, and P + (L - P)·ap / (ap - al) lies on the edge whatever the knife's
// length or direction.
void edge_crossing(const Point& K0, const Point& K1, const Point& P, const Point& L, Point& X,
                   double& t) {
    const int code = Point::intersect(K0, K1, P, L, X, nullptr, &t);
    // The point must also be where its parameter says, which gives it its colour: along an
    // edge that runs with the knife to within rounding, the whole edge passes as "on the
    // edge" while the parameter may name another place on it.
    const double tolerance = stored_tolerance(P, L);
    if (code != 0 && code != 2 && on_edge(X, P, L, tolerance) &&
        Point::distance_squared(X, P + (L - P) * t) <= tolerance * tolerance)
        return;
    const double ap = Point::signed_area(K0, K1, P);
    const double al = Point::signed_area(K0, K1, L);
    t = ap / (ap - al);
    X = P + (L - P) * t;
}

}  // namespace

int triangle_knife_cut(const Point& K0, const Point& K1, const Point& Kref, _st_knife_cut& cut) {
    // Only "greater than 0" is asked, so a vertex on the line joins the far side when the
    // reference point's area is positive and the reference side otherwise.
    const bool reference_positive = Point::signed_area(K0, K1, Kref) > 0;
    bool on_reference[3];
    int n = 0;
    for (int k = 0; k < 3; ++k) {
        on_reference[k] = (Point::signed_area(K0, K1, cut.T1[k]) > 0) == reference_positive;
        if (on_reference[k]) ++n;
    }

    if (n == 0) {
        cut.T1c = 3;
        cut.T2c = 0;
        return 0;
    }
    if (n == 3) {
        for (int k = 0; k < 3; ++k) {
            cut.T2[k] = cut.T1[k];
            cut.C2[k] = cut.C1[k];
        }
        cut.T2c = 3;
        cut.T1c = 0;
        return 3;
    }

    // The lone vertex is the one alone on its side; the other two keep their slot order.
    const bool lone_on_reference = n == 1;
    int lone = 0;
    while (on_reference[lone] != lone_on_reference) ++lone;
    const int a = lone == 0 ? 1 : 0;
    const int b = lone == 2 ? 1 : 2;

    // Everything is read before T1 is overwritten: T1 is input and output at once.
    const Point L = cut.T1[lone], A = cut.T1[a], B = cut.T1[b];
    const Color CL = cut.C1[lone], CA = cut.C1[a], CB = cut.C1[b];

    double e = 0.0, f = 0.0;
    Point E, F;
    edge_crossing(K0, K1, A, L, E, e);
    edge_crossing(K0, K1, B, L, F, f);
    const Color CE = Color_between(CA, CL, static_cast<float>(e));
    const Color CF = Color_between(CB, CL, static_cast<float>(f));

    Point* quad = lone_on_reference ? cut.T1 : cut.T2;
    Color* quad_color = lone_on_reference ? cut.C1 : cut.C2;
    Point* tri = lone_on_reference ? cut.T2 : cut.T1;
    Color* tri_color = lone_on_reference ? cut.C2 : cut.C1;

    quad[0] = A; quad[1] = B; quad[2] = E; quad[3] = F;
    quad_color[0] = CA; quad_color[1] = CB; quad_color[2] = CE; quad_color[3] = CF;
    tri[0] = L; tri[1] = E; tri[2] = F;
    tri_color[0] = CL; tri_color[1] = CE; tri_color[2] = CF;

    cut.T1c = lone_on_reference ? 4 : 3;
    cut.T2c = lone_on_reference ? 3 : 4;
    return n;
}

void vah_knife_cut(vertex_array_holder& holder, const Point& K0, const Point& K1, const Point& Kref) {
    _st_knife_cut cut;
    // A trailing partial triangle is no triangle: it is never read, and the halves appended
    // below go in front of it, so that it stays trailing and partial. The bound grows with
    // every append, so the appended triangles are cut in the same pass.
    int whole = holder.get_count() - holder.get_count() % 3;
    for (int i = 0; i + 3 <= whole; i += 3) {
        load_triangle(holder, i, cut);
        const int result = triangle_knife_cut(K0, K1, Kref, cut);

        if (result == 0) continue;
        if (result == 3) {
            // Collapsed onto its first vertex it covers no pixel, and no slot has to move.
            holder.move(i + 1, i);
            holder.move(i + 2, i);
            continue;
        }

        for (int k = 0; k < 3; ++k) holder.replace(i + k, cut.T1[k], cut.C1[k]);
        if (result != 1) continue;

        // The far side is a quadrilateral: its second triangle goes after the whole ones,
        // unless that would fill the holder, which a push would then draw and carry over
        // in the middle of the pass, leaving the slots being walked stale.
        if (holder.get_count() + 3 >= holder_capacity) {
            report_message(holder_refusal_message);
            continue;
        }
        holder.insert_triangle(whole, cut.T1 + 1, cut.C1 + 1);
        whole += 3;
    }
}

void vah_dual_knife_cut(vertex_array_holder& source, vertex_array_holder& target,
                        const Point& K0, const Point& K1, const Point& K2) {
    _st_knife_cut first, second, third;
    for (int i = 0; i + 3 <= source.get_count(); i += 3) {
        load_triangle(source, i, first);
        triangle_knife_cut(K0, K1, K2, first);

        // What lies on K2's side of K0-K1 is cut again by K2-K1; only its part beyond that
        // line, away from K0, leaves the wedge.
        const bool second_ran = first.T2c > 0;
        if (second_ran) {
            for (int k = 0; k < 3; ++k) {
                second.T1[k] = first.T2[k];
                second.C1[k] = first.C2[k];
            }
            triangle_knife_cut(K2, K1, K0, second);
        }
        const bool third_ran = first.T2c > 3;
        if (third_ran) {
            for (int k = 0; k < 3; ++k) {
                third.T1[k] = first.T2[k + 1];
                third.C1[k] = first.C2[k + 1];
            }
            triangle_knife_cut(K2, K1, K0, third);
        }

        push_piece(target, first.T1, first.C1, first.T1c);
        if (second_ran) push_piece(target, second.T1, second.C1, second.T1c);
        if (third_ran) push_piece(target, third.T1, third.C1, third.T1c);
    }
}

}  // namespace meshpanel
