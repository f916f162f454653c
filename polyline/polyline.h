/// @file
/// The polyline tessellator's public interface: points, each with its own colour and width,
/// become a solid core bordered by rims that fade to alpha 0, with miter, bevel or round
/// joints and fading caps, drawn through the current OpenGL context (or vertex sink).
/// @ingroup public_api
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

#include "geometry/color.h"
#include "geometry/point.h"
#include "polyline/export.h"

namespace meshpanel {

/// Joint styles. Any other value draws joints without fill.
constexpr signed char LJ_miter = 0;  ///< becomes a bevel at very sharp joints
/// A joint cut straight across its outer corner.
constexpr signed char LJ_bevel = 1;
/// A joint filled with an arc around the point.
constexpr signed char LJ_round = 2;

/// Cap styles for the two ends of an open line; any other value draws the fading cap. The
/// fading cap ends the core one pixel short of the end point (fade_scale pixels when the caps
/// are scaled) and fades it out over the rest. The others are the caps of other stroke APIs,
/// their rims fading over the same band as the side rims: butt ends the line at the end
/// point (alpha half way across the end point's line), square extends it by half the width,
/// round ends it in a half disc of the end's width around the end point.
constexpr signed char LC_fade = 0;  ///< the core fades out before the end point, reaching 0 there
/// The line ends at the end point: the core stops half the fade short of it.
constexpr signed char LC_butt = 1;
/// A half disc beyond the end point.
constexpr signed char LC_round = 2;
/// The line goes on half a width beyond the end point.
constexpr signed char LC_square = 3;

/// The miter limit the tessellator has always used: a miter joint whose tip would reach
/// further than this many line widths from the joint point, measured as the miter length
/// over the width, 1 / sin(angle / 2), becomes a bevel. This is a joint angle of about
/// 11.65 degrees; the value is the one whose switching cosine, 1 - 2 / limit^2, is exactly
/// the cosine 0.979386 of that switch, so that the default keeps it to the last bit.
constexpr double ostrel_default_miter_limit = 9.84994628100195;

/// Every member has a default, and the defaults draw what a null options pointer draws, so
/// `polyline_opt o{}; o.joint_style = LJ_round;` changes only the joints. The first five
/// members keep their order: `{style, fade_scaled, fade_scale, cap_unscaled, side_unscaled}`
/// still initialises them.
struct polyline_opt {
    /// LJ_miter, LJ_bevel or LJ_round.
    signed char joint_style = LJ_miter;
    bool fade_scaled = false;         ///< multiply the fade by fade_scale ...
    /// The factor of the fade's width and the caps' length when fade_scaled is set.
    double fade_scale = 1.0;
    bool cap_fade_unscaled = false;   ///< ... but not the caps
    bool side_fade_unscaled = false;  ///< ... but not the side rims
    /// Join the last point back to the first, without caps. A last point equal to the first
    /// is dropped; a line of two points after that is drawn open, with its caps.
    bool closed = false;
    signed char cap = LC_fade;        ///< how an open line ends
    /// Miter joints whose miter length over the width reaches this become bevels; at 1 or
    /// less (or NaN) every miter is a bevel.
    double miter_limit = ostrel_default_miter_limit;
};

/// The pixel density the width table is tuned for, and the display's (96 until set). The
/// display's may be set at any time from any thread; each polyline call reads it once, when
/// it starts, so one line is never drawn with two densities.
constexpr double ostrel_standard_PPI = 111.94;
/// The display's density until it is set, and in place of one that is not a finite number
/// of at least 1 (0, negative, NaN, infinite), here and in scoped_display_ppi.
constexpr double ostrel_default_PPI = 96.0;
/// The display's density: atomic, so setting it never races with a line being drawn.
extern MESHPANEL_POLYLINE_EXPORT std::atomic<double> ostrel_actual_PPI;

/// A density for the calling thread alone, in place of ostrel_actual_PPI, for the object's
/// lifetime (for a thread that draws for a window on another screen, say). Restores the
/// previous one.
class MESHPANEL_POLYLINE_EXPORT scoped_display_ppi {
public:
    /// Sets this thread's density to ppi until the object goes.
    explicit scoped_display_ppi(double ppi);
    ~scoped_display_ppi();
    scoped_display_ppi(const scoped_display_ppi&) = delete;
    scoped_display_ppi& operator=(const scoped_display_ppi&) = delete;

private:
    double ppi_;
    const double* previous_;
};

/// Draws the polyline of `count` points; fewer than two points or a null array draw
/// nothing. `options` may be null: miter joints, no fade scaling. A point with a coordinate
/// that is NaN, infinite or beyond ±1e30 is a gap: each run of two or more points between
/// gaps is drawn as an open line of its own, with its caps (in a closed line the run through
/// the last point goes on through the first).
MESHPANEL_POLYLINE_EXPORT
void polyline(const Vec2* points, const Color* colors, const double* widths, int count,
              const polyline_opt* options);

/// The same with a size_t count. A count beyond the largest int draws nothing and reports
/// a message. A count of another integer type (long; unsigned where size_t is wider) passed
/// with options fits this form and the int one equally well, which does not compile:
/// convert it to either.
MESHPANEL_POLYLINE_EXPORT
void polyline(const Vec2* points, const Color* colors, const double* widths, std::size_t count,
              const polyline_opt* options = nullptr);

///@{
/// Points as two floats or two doubles each, back to back (x0 y0 x1 y1 ...). `count` is
/// the number of points, half the number of values: an array's whole size would have twice
/// as many points read, past its end. Each draws exactly what the Vec2 form draws for the
/// same values.
MESHPANEL_POLYLINE_EXPORT
void polyline(const float* xy, const Color* colors, const double* widths, std::size_t count,
              const polyline_opt* options = nullptr);
MESHPANEL_POLYLINE_EXPORT
void polyline(const double* xy, const Color* colors, const double* widths, std::size_t count,
              const polyline_opt* options = nullptr);
///@}

///@{
/// What the float-width forms below draw with: the forms of the double widths above, each
/// width read as the double of its value.
MESHPANEL_POLYLINE_EXPORT
void polyline_float_widths(const Vec2* points, const Color* colors, const float* widths, int count,
                           const polyline_opt* options);
MESHPANEL_POLYLINE_EXPORT
void polyline_float_widths(const Vec2* points, const Color* colors, const float* widths, std::size_t count,
                           const polyline_opt* options);
MESHPANEL_POLYLINE_EXPORT
void polyline_float_widths(const float* xy, const Color* colors, const float* widths, std::size_t count,
                           const polyline_opt* options);
MESHPANEL_POLYLINE_EXPORT
void polyline_float_widths(const double* xy, const Color* colors, const float* widths, std::size_t count,
                           const polyline_opt* options);
///@}

///@{
/// Widths as floats, in each form that takes an array of them: a float array draws what a
/// double array of the same values draws. Templates only so that a null widths argument
/// (nullptr) still picks the double forms alone.
template <class W, std::enable_if_t<std::is_same<W, float>::value, int> = 0>
void polyline(const Vec2* points, const Color* colors, const W* widths, int count, const polyline_opt* options) {
    polyline_float_widths(points, colors, widths, count, options);
}
template <class W, std::enable_if_t<std::is_same<W, float>::value, int> = 0>
void polyline(const Vec2* points, const Color* colors, const W* widths, std::size_t count,
              const polyline_opt* options = nullptr) {
    polyline_float_widths(points, colors, widths, count, options);
}
template <class W, std::enable_if_t<std::is_same<W, float>::value, int> = 0>
void polyline(const float* xy, const Color* colors, const W* widths, std::size_t count,
              const polyline_opt* options = nullptr) {
    polyline_float_widths(xy, colors, widths, count, options);
}
template <class W, std::enable_if_t<std::is_same<W, float>::value, int> = 0>
void polyline(const double* xy, const Color* colors, const W* widths, std::size_t count,
              const polyline_opt* options = nullptr) {
    polyline_float_widths(xy, colors, widths, count, options);
}
///@}

///@{
/// One colour and one width for the whole line; `count` counts points here as well.
MESHPANEL_POLYLINE_EXPORT
void polyline(const Vec2* points, std::size_t count, const Color& color, double width,
              const polyline_opt* options = nullptr);
MESHPANEL_POLYLINE_EXPORT
void polyline(const float* xy, std::size_t count, const Color& color, double width,
              const polyline_opt* options = nullptr);
MESHPANEL_POLYLINE_EXPORT
void polyline(const double* xy, std::size_t count, const Color& color, double width,
              const polyline_opt* options = nullptr);
///@}

/// Whether P is a caller's point record that the float or double forms can read directly: a
/// standard-layout struct of exactly two members x and y of one type, float or double, in
/// that order.
template <class P>
struct xy_members_in_order : std::bool_constant<offsetof(P, x) == 0 && offsetof(P, y) == sizeof(decltype(P::x))> {};
template <class P, class = void>
struct is_xy_record : std::false_type {};
// std::conjunction stops at the first false: the offsets are asked for only of a
// standard-layout record whose x and y are members of its objects.
template <class P>
struct is_xy_record<P, std::void_t<decltype(P::x), decltype(P::y)>>
    : std::conjunction<std::is_standard_layout<P>, std::is_member_object_pointer<decltype(&P::x)>,
                       std::is_member_object_pointer<decltype(&P::y)>,
                       std::is_same<decltype(P::x), decltype(P::y)>,
                       std::bool_constant<std::is_same<decltype(P::x), float>::value ||
                                          std::is_same<decltype(P::x), double>::value>,
                       std::bool_constant<sizeof(P) == 2 * sizeof(decltype(P::x))>, xy_members_in_order<P>> {};

/// Whether T is a coordinate or width type the forms read: float or double.
template <class T>
constexpr bool is_float_or_double = std::is_same<T, float>::value || std::is_same<T, double>::value;

/// The coordinate type, float or double, of a point type read in place as two coordinates
/// back to back: an xy record, std::array<T, 2> or T[2]. void for every other type (Vec2 and
/// its kind have forms of their own).
template <class P, class = void>
struct in_place_coordinate {
    using type = void;  ///< float, double, or void: not read in place
};
/// An xy record: its x and y.
template <class P>
struct in_place_coordinate<P, std::enable_if_t<is_xy_record<P>::value && !std::is_base_of<Vec2, P>::value>> {
    using type = decltype(P::x);  ///< the type of x and y
};
/// std::array<float, 2> or std::array<double, 2>: its two elements.
template <class T>
struct in_place_coordinate<std::array<T, 2>,
                           std::enable_if_t<is_float_or_double<T> && std::is_standard_layout<std::array<T, 2>>::value &&
                                            sizeof(std::array<T, 2>) == 2 * sizeof(T)>> {
    using type = T;  ///< the element type
};
/// float[2] or double[2].
template <class T>
struct in_place_coordinate<T[2], std::enable_if_t<is_float_or_double<T>>> {
    using type = T;  ///< the element type
};
/// Whether an array of P is read in place, as the coordinates of in_place_coordinate.
template <class P>
constexpr bool is_read_in_place = !std::is_void<typename in_place_coordinate<P>::type>::value;

/// Whether P derives from Vec2 with data of its own. An array of it is no array of Vec2: its
/// pointer converts to a Vec2 pointer all the same, through which its points would be read at
/// the wrong places, its other members taken for coordinates.
template <class P>
struct is_wider_than_vec2 : std::bool_constant<std::is_base_of<Vec2, P>::value && sizeof(P) != sizeof(Vec2)> {};

/// Whether some form takes an array of P as its points: Vec2 and Point (the Vec2 forms),
/// float and double (x, y back to back), and the types read in place.
template <class P>
constexpr bool is_point_form = (std::is_base_of<Vec2, P>::value && !is_wider_than_vec2<P>::value) ||
                               is_float_or_double<P> || is_read_in_place<P>;

///@{
/// A caller's own point records (a std::vector's data(), an array), read in place: xy
/// records, std::array<float, 2> and std::array<double, 2>, float[2] and double[2]. Vec2 and
/// types derived from it (Point) go to the Vec2 forms instead: called with an int count, a
/// Point array would match those and these equally well, and not compile. Arrays of a type
/// that is wider than Vec2 (is_wider_than_vec2), and of any type no form takes, are refused
/// where they are passed, with a compiler error that says what the forms take.
template <class P, std::enable_if_t<is_read_in_place<P>, int> = 0>
void polyline(const P* points, std::size_t count, const Color& color, double width,
              const polyline_opt* options = nullptr) {
    using coordinate = typename in_place_coordinate<P>::type;
    polyline(reinterpret_cast<const coordinate*>(points), count, color, width, options);
}
template <class P, class W, std::enable_if_t<is_read_in_place<P> && is_float_or_double<W>, int> = 0>
void polyline(const P* points, const Color* colors, const W* widths, std::size_t count,
              const polyline_opt* options = nullptr) {
    using coordinate = typename in_place_coordinate<P>::type;
    polyline(reinterpret_cast<const coordinate*>(points), colors, widths, count, options);
}
// Any other point or width type ends here, so that the compiler says in a line what the
// forms take instead of listing every form that does not fit. A type derived from Vec2 with
// data of its own ends here too: its pointer would convert to a Vec2 pointer all the same.
template <class P, class W, class N, std::enable_if_t<!(is_point_form<P> && is_float_or_double<W>), int> = 0>
void polyline(const P*, const Color*, const W*, N, const polyline_opt* = nullptr) {
    static_assert(!is_wider_than_vec2<P>::value,
                  "polyline: an array of a type derived from Vec2 with data of its own is no array of Vec2s; "
                  "copy its points into Vec2s, or pass records of x and y");
    static_assert(is_point_form<P> || is_wider_than_vec2<P>::value,
                  "polyline takes points as Vec2, Point, std::array<float or double, 2>, float[2] or double[2], "
                  "a standard-layout struct of members x, y (two floats or two doubles), or a float or double "
                  "array of x, y pairs");
    static_assert(is_float_or_double<W>, "polyline takes widths as double or float");
}
template <class P, std::enable_if_t<!is_point_form<P>, int> = 0>
void polyline(const P*, std::size_t, const Color&, double, const polyline_opt* = nullptr) {
    static_assert(!is_wider_than_vec2<P>::value,
                  "polyline: an array of a type derived from Vec2 with data of its own is no array of Vec2s; "
                  "copy its points into Vec2s, or pass records of x and y");
    static_assert(is_point_form<P> || is_wider_than_vec2<P>::value,
                  "polyline takes points as Vec2, Point, std::array<float or double, 2>, float[2] or double[2], "
                  "a standard-layout struct of members x, y (two floats or two doubles), or a float or double "
                  "array of x, y pairs");
}
///@}

}  // namespace meshpanel
