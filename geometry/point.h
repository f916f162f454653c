/// @file
/// 2-D points and vectors in window pixels: x to the right, y downwards. Every statement
/// about turning or sides in this toolkit is made for that y-down screen.
/// @ingroup public_api
#pragma once

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// Every type, function, constant and global of meshpanel. Code written against the bare
/// names compiles after `using namespace meshpanel;`.
namespace meshpanel {

/// The smallest magnitude treated as different from zero; only Point::normalize and
/// Point::negligible test against it.
constexpr double ostrel_min_alw = 1e-11;

/// The bare record that callers hand to the tessellator. Default construction leaves it
/// unset, like any plain record.
struct Vec2 {
    ///@{
    /// A coordinate in pixels: x to the right, y downwards.
    double x, y;
    ///@}
};

/// A value type over Vec2 with no data of its own, so an array of Point has the layout of
/// an array of Vec2.
class Point : public Vec2 {
public:
    ///@{
    /// The origin, a copy of a record or point, or the point (ax, ay).
    Point() { clear(); }
    Point(const Vec2& v) { x = v.x; y = v.y; }
    Point(const Point& p) : Vec2() { x = p.x; y = p.y; }
    Point(double ax, double ay) { x = ax; y = ay; }
    ///@}

    /// Back to the origin.
    void clear() { x = 0.0; y = 0.0; }
    /// Both coordinates at once.
    void set(double ax, double ay) { x = ax; y = ay; }
    /// Negates both coordinates: the vector turned round.
    void opposite() { x = -x; y = -y; }
    /// (x, y) -> (-y, x): a quarter turn clockwise on the y-down screen.
    void perpen() { const double t = x; x = -y; y = t; }

    /// Scales to unit length unless the vector is too short to have a direction; returns
    /// the length it had, which callers keep. A vector with an infinite or NaN coordinate has
    /// none either: it does not come out of unit length.
    double normalize() {
        const double L = length();
        if (L > ostrel_min_alw) {
            if (L > std::numeric_limits<double>::max()) return normalize_long();
            x /= L;
            y /= L;
        }
        return L;
    }

    /// Component by component: negate where the sign (positive or not) differs from a's.
    void follow_signs(const Point& a) {
#if defined(__SSE2__)
        // Both components at once: the tessellator turns a dozen vectors a joint this way.
        // A negation flips the sign bit alone, so this is the scalar code's result, bit for
        // bit, NaNs included (a NaN is not positive).
        const __m128d zero = _mm_setzero_pd();
        const __m128d mine = _mm_set_pd(y, x);
        const __m128d differ = _mm_xor_pd(_mm_cmpgt_pd(mine, zero), _mm_cmpgt_pd(_mm_set_pd(a.y, a.x), zero));
        const __m128d turned = _mm_xor_pd(mine, _mm_and_pd(differ, _mm_set1_pd(-0.0)));
        x = _mm_cvtsd_f64(turned);
        y = _mm_cvtsd_f64(_mm_unpackhi_pd(turned, turned));
#else
        if ((x > 0) != (a.x > 0)) x = -x;
        if ((y > 0) != (a.y > 0)) y = -y;
#endif
    }

    ///@{
    /// Componentwise assignment, subtraction and scaling in place.
    Point& operator=(const Point& p) { x = p.x; y = p.y; return *this; }
    Point& operator-=(const Point& p) { x -= p.x; y -= p.y; return *this; }
    Point& operator*=(double k) { x *= k; y *= k; return *this; }
    ///@}

    /// The bare record, as the tessellator's arrays hold it.
    Vec2 vec() const { return Vec2{x, y}; }
    /// The Euclidean length.
    double length() const { return std::sqrt(x * x + y * y); }
    ///@{
    /// Whether both coordinates are exactly zero, or not.
    bool is_zero() const { return x == 0.0 && y == 0.0; }
    bool non_zero() const { return !is_zero(); }
    ///@}

    ///@{
    /// Componentwise sum, difference, negation and scaling, by value.
    Point operator+(const Point& p) const { return Point(x + p.x, y + p.y); }
    Point operator-(const Point& p) const { return Point(x - p.x, y - p.y); }
    Point operator-() const { return Point(-x, -y); }
    Point operator*(double k) const { return Point(k * x, k * y); }
    ///@}

    /// Twice the signed area of the triangle: positive when P1, P2, P3 turn clockwise on
    /// the y-down screen.
    static double signed_area(const Point& P1, const Point& P2, const Point& P3) {
        return (P2.x - P1.x) * (P3.y - P1.y) - (P3.x - P1.x) * (P2.y - P1.y);
    }

    /// The two componentwise products, not their sum: callers add out.x + out.y themselves.
    static void dot(const Point& a, const Point& b, Point& out) {
        out.x = a.x * b.x;
        out.y = a.y * b.y;
    }

    /// Whether M lies strictly within ±ostrel_min_alw.
    static bool negligible(double M) { return -ostrel_min_alw < M && M < ostrel_min_alw; }

    /// The squared distance from A to B, without the square root.
    static double distance_squared(const Point& A, const Point& B) {
        return (A.x - B.x) * (A.x - B.x) + (A.y - B.y) * (A.y - B.y);
    }

    /// Halfway between A and B.
    static Point midpoint(const Point& A, const Point& B) { return (A + B) * 0.5; }

    /// Whether D points from c towards b: the scalar product of D and b - c is positive.
    static bool anchor_outward_D(Point& D, const Point& b, const Point& c) {
        return (b.x * D.x - c.x * D.x + b.y * D.y - c.y * D.y) > 0;
    }

    /// Makes D point towards b (reverse false) or away from it (reverse true); returns
    /// whether D was negated. A D perpendicular to b - c counts as pointing away from b.
    static bool anchor_outward(Point& D, const Point& b, const Point& c, bool reverse) {
        if (anchor_outward_D(D, b, c) == !reverse) return false;
        D.opposite();
        return true;
    }

    /// Intersects the infinite lines P1P2 and P3P4. Codes: 0 parallel, 1 within both
    /// segments, 2 coincident, 3 outside P1P2 only, 4 outside P3P4 only, 5 outside both.
    /// The parameters (ua along P1 -> P2, ub along P3 -> P4) are written only for the codes
    /// that have them (1, 3, 4, 5), and only through pointers that are not null. Pout is
    /// the crossing, or (0, 0) for code 0 and the midpoint of P1P2 for code 2. Parallel is
    /// decided on the unscaled cross product of the two directions by negligible(): segments
    /// whose lengths multiply to less than ostrel_min_alw count as parallel (or coincident)
    /// at any angle.
    static int intersect(const Point& P1, const Point& P2, const Point& P3, const Point& P4,
                         Point& Pout, double* ua_out, double* ub_out) {
        const double denominator = (P4.y - P3.y) * (P2.x - P1.x) - (P4.x - P3.x) * (P2.y - P1.y);
        const double numerator_a = (P4.x - P3.x) * (P1.y - P3.y) - (P4.y - P3.y) * (P1.x - P3.x);
        const double numerator_b = (P2.x - P1.x) * (P1.y - P3.y) - (P2.y - P1.y) * (P1.x - P3.x);

        if (negligible(numerator_a) && negligible(numerator_b) && negligible(denominator)) {
            Pout.x = (P1.x + P2.x) * 0.5;
            Pout.y = (P1.y + P2.y) * 0.5;
            return 2;
        }
        if (negligible(denominator)) {
            Pout.x = 0.0;
            Pout.y = 0.0;
            return 0;
        }

        const double ua = numerator_a / denominator;
        const double ub = numerator_b / denominator;
        if (ua_out) *ua_out = ua;
        if (ub_out) *ub_out = ub;

        Pout.x = P1.x + ua * (P2.x - P1.x);
        Pout.y = P1.y + ua * (P2.y - P1.y);

        // A parameter that is not a number (from an infinite or NaN coordinate, or products
        // past the double range) places the crossing nowhere: outside.
        const bool a_outside = !(ua >= 0 && ua <= 1);
        const bool b_outside = !(ub >= 0 && ub <= 1);
        if (a_outside && b_outside) return 5;
        if (a_outside) return 3;
        if (b_outside) return 4;
        return 1;
    }

private:
    // A vector whose length comes out infinite: dividing by it would leave (0, 0). When it
    // is finite, beyond about 1.3e154 its squares pass the double range; scaled down first,
    // its direction and length are found as for any other. Kept out of line: the tessellator
    // normalizes a few dozen vectors a joint, none of them this long.
    [[gnu::cold, gnu::noinline]] double normalize_long() {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            x /= std::numeric_limits<double>::infinity();
            y /= std::numeric_limits<double>::infinity();
            return std::numeric_limits<double>::infinity();
        }
        const double m = std::fmax(std::fabs(x), std::fabs(y));
        x /= m;
        y /= m;
        const double l = length();
        x /= l;
        y /= l;
        return m * l;
    }
};

///@{
/// a + b or a - b (a or -a) as plus says: the two sides of a line in one expression.
inline Point plus_minus(const Point& a, const Point& b, bool plus) { return plus ? a + b : a - b; }
inline Point plus_minus(const Point& a, bool plus) { return plus ? a : -a; }
///@}

}  // namespace meshpanel
