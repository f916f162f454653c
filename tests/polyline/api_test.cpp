// The library-facing interface around the tessellator: option defaults, the overloads, the
// message handler and the display density.
#include "polyline/polyline.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "holder/knife_cut.h"
#include "holder/messages.h"
#include "holder/detail/messages.h"
#include "holder/vertex_array_holder.h"
#include "polyline/round_arc.h"
#include "tests/support/draw_checks.h"
#include "tests/support/mapped_nans.h"
#include "tests/support/recording_sink.h"
#include "tests/support/stdout_capture.h"

using namespace meshpanel;

namespace {

// A five-point line with a sharp turn, a gentle one and a thin end, so that every option
// below changes something.
const Vec2 points[5] = {{10.5, 20.25}, {60.0, 22.0}, {70.0, 60.0}, {120.0, 64.5}, {125.0, 90.0}};
// These arrays are indexed together with points, so every three-array call below passes a count of
// 5. The alphas differ per point, so a form that mixed up or reused a colour would show in the
// recorded draws.
const Color colors[5] = {{1, 0, 0, 1}, {0, 1, 0, 0.9f}, {0, 0, 1, 0.8f}, {1, 1, 0, 0.7f}, {0, 1, 1, 0.6f}};
const double widths[5] = {3.0, 6.5, 2.25, 1.0, 0.5};

// The baseline for most comparisons: the Vec2 form with double widths and an int count, run under
// draws_of so that its draws come back as data. A null opt is passed straight through, which is
// how the default case is obtained.
std::vector<recorded_draw> reference(const polyline_opt* opt) {
    return draws_of([&] { polyline(points, colors, widths, 5, opt); });
}

// Collects the messages handed to the handler while it is installed; restores the default.
struct message_log {
    // The handler is a plain function pointer with nowhere to carry an object, so the text goes
    // into one function-local static that every message_log shares.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> kept;
        return kept;
    }
    static void keep(const char* text) { lines().push_back(text); }

    message_handler previous;
    // The member initialiser installs the handler and saves the one it replaces in a single call.
    // Since the lines are shared and outlive the object, they are cleared here so that a test sees
    // only its own messages.
    message_log() : previous(set_message_handler(&keep)) { lines().clear(); }
    // Puts back whatever was installed before. The kept lines stay until the next message_log is
    // constructed.
    ~message_log() { set_message_handler(previous); }
};

// ---------------------------------------------------------------------------------------
// Options

TEST(PolylineOptions, DefaultsDrawWhatNullDraws) {
    const std::vector<recorded_draw> plain = reference(nullptr);
    const polyline_opt defaults{};
    expect_same_draws(reference(&defaults), plain);

    // Scaling by the default factor of 1 keeps the rims.
    polyline_opt scaled{};
    scaled.fade_scaled = true;
    expect_same_draws(reference(&scaled), plain);
}

TEST(PolylineOptions, OneMemberSetIsTheFiveValueFormWithTheRestDefault) {
    // The same options are reached three ways: five values in a row, one assignment after default
    // construction, and a lone leading value. Comparing the draws covers members that the two
    // checks at the end don't name.
    const polyline_opt five_values{LJ_round, false, 1.0, false, false};
    polyline_opt one_member{};
    one_member.joint_style = LJ_round;
    const polyline_opt leading{LJ_round};
    expect_same_draws(reference(&one_member), reference(&five_values));
    expect_same_draws(reference(&leading), reference(&five_values));
    EXPECT_FALSE(one_member.closed);
    EXPECT_EQ(one_member.cap, LC_fade);
}

TEST(PolylineOptions, ANonConstPointerStillWorks) {
    // Passing &bevel directly gives overload resolution a pointer to non-const, while the
    // reference to const yields the usual const pointer for the same object. The values are mostly
    // away from the defaults, so an options argument that got lost would change the draws.
    polyline_opt bevel{LJ_bevel, true, 0.5, false, true};
    const polyline_opt& same = bevel;
    expect_same_draws(draws_of([&] { polyline(points, colors, widths, 5, &bevel); }), reference(&same));
}

// ---------------------------------------------------------------------------------------
// Overloads: every form draws what the three-array form draws for the same values

struct float_point {
    float x, y;
};
struct double_point {
    double x, y;
};

// Records the forms may read in place, and look-alikes they must not: a y-before-x record
// read as x, y would draw the line mirrored about the diagonal.
struct y_first_point {
    // Has the same size and member types as double_point. Only the position of the members
    // differs, so a check of names and types alone would let it through.
    double y, x;
};
// Two members of different types cannot be read as a run of one coordinate type.
struct mixed_point {
    float x;
    double y;
};
// Here x and y lead correctly, but the next record starts three doubles later instead of two, so
// reading an array in place would take z as the next x.
struct three_members {
    double x, y, z;
};
// x and y can be named on an object and the size is that of two doubles, yet the stored data is a
// and b.
struct static_members {
    static constexpr double x = 0, y = 0;
    double a, b;
};
static_assert(is_xy_record<float_point>::value && is_xy_record<double_point>::value, "");
static_assert(!is_xy_record<y_first_point>::value, "");
static_assert(!is_xy_record<mixed_point>::value && !is_xy_record<three_members>::value, "");
static_assert(!is_xy_record<static_members>::value && !is_xy_record<int>::value, "");

// Vec2, Point and the records are taken by every form. (A type derived from Vec2 with data
// of its own, and every other type, are refused at compile time: refused_point_types.)
template <int form, class P, class = void>
struct form_takes : std::false_type {};
// Each specialisation is viable only if the call inside decltype compiles; otherwise substitution
// fails quietly and the primary template answers false. Form 0 has an int count and options, form
// 1 a std::size_t count without options, form 2 one colour and one width.
template <class P>
struct form_takes<0, P, std::void_t<decltype(polyline(std::declval<const P*>(), colors, widths, 5, nullptr))>>
    : std::true_type {};
template <class P>
struct form_takes<1, P, std::void_t<decltype(polyline(std::declval<const P*>(), colors, widths, std::size_t{5}))>>
    : std::true_type {};
template <class P>
struct form_takes<2, P, std::void_t<decltype(polyline(std::declval<const P*>(), 5, colors[0], 2.0))>>
    : std::true_type {};
template <class P>
constexpr bool every_form_takes = form_takes<0, P>::value && form_takes<1, P>::value && form_takes<2, P>::value;
// For double[2] the argument type becomes a pointer to const double[2], which is what a
// two-dimensional array decays to.
static_assert(every_form_takes<Vec2> && every_form_takes<Point> && every_form_takes<double_point>, "");
static_assert(every_form_takes<std::array<float, 2>> && every_form_takes<double[2]>, "");

TEST(PolylineOverloads, EveryPointFormDrawsTheVec2Form) {
    const polyline_opt opt{LJ_round, true, 0.75, false, false};
    const std::vector<recorded_draw> expected = reference(&opt);

    std::vector<double> xy;
    std::vector<double_point> records;
    for (const Vec2& p : points) {
        xy.push_back(p.x);
        xy.push_back(p.y);
        records.push_back({p.x, p.y});
    }
    // The count is a std::size_t here while the baseline used an int, so the Vec2 call also checks
    // that both count types lead to the same drawing.
    const std::size_t n = 5;
    expect_same_draws(draws_of([&] { polyline(points, colors, widths, n, &opt); }), expected);
    expect_same_draws(draws_of([&] { polyline(xy.data(), colors, widths, n, &opt); }), expected);
    expect_same_draws(draws_of([&] { polyline(records.data(), colors, widths, n, &opt); }), expected);
    std::vector<Point> as_points(points, points + 5);
    expect_same_draws(draws_of([&] { polyline(as_points.data(), colors, widths, n, &opt); }), expected);
}

// The five points of `points` in each point form the entries take; every value is exact in
// float, so the float forms draw what the Vec2 form draws.
struct point_forms {
    std::vector<Point> as_points{points, points + 5};
    std::vector<float> float_xy;
    std::vector<double> double_xy;
    std::vector<float_point> float_records;
    std::vector<double_point> double_records;
    std::vector<std::array<float, 2>> float_arrays;
    std::vector<std::array<double, 2>> double_arrays;
    float float_pairs[5][2];
    double double_pairs[5][2];

    point_forms() {
        for (int i = 0; i < 5; ++i) {
            // Every form is filled from the same points in the same order, so any difference in
            // the draws comes from the overload and not from the data.
            const Vec2& p = points[i];
            const float fx = static_cast<float>(p.x), fy = static_cast<float>(p.y);
            float_xy.insert(float_xy.end(), {fx, fy});
            double_xy.insert(double_xy.end(), {p.x, p.y});
            float_records.push_back({fx, fy});
            double_records.push_back({p.x, p.y});
            float_arrays.push_back({fx, fy});
            double_arrays.push_back({p.x, p.y});
            float_pairs[i][0] = fx;
            float_pairs[i][1] = fy;
            double_pairs[i][0] = p.x;
            double_pairs[i][1] = p.y;
        }
    }

    // Calls each(name, pointer) for every form.
    template <class F>
    void for_each(F&& each) const {
        // The callback must accept any pointer type, since each call passes a different one; the
        // arrays decay to a pointer to their first element or pair.
        each("Vec2", points);
        each("Point", as_points.data());
        each("float x, y", float_xy.data());
        each("double x, y", double_xy.data());
        each("float record", float_records.data());
        each("double record", double_records.data());
        each("std::array<float, 2>", float_arrays.data());
        each("std::array<double, 2>", double_arrays.data());
        each("float[2]", float_pairs);
        each("double[2]", double_pairs);
    }
};

// Runs the full product of ten point forms, two width types and two count types, with an open and
// a closed line. These float widths are exactly representable, so they stand for the same values
// as the double ones.
TEST(PolylineOverloads, EveryPointAndWidthFormDrawsTheVec2FormInEveryEntry) {
    const float float_widths[5] = {3.0f, 6.5f, 2.25f, 1.0f, 0.5f};
    polyline_opt open{LJ_round, true, 0.75, false, false};
    open.cap = LC_square;
    polyline_opt closed{};
    closed.closed = true;
    const Color teal{0.0f, 0.5f, 0.5f, 0.8f};
    const point_forms forms;
    for (const polyline_opt* opt : {&open, &closed}) {
        SCOPED_TRACE(opt->closed ? "closed" : "open");
        const std::vector<recorded_draw> per_point = reference(opt);
        // The single colour and width form draws something else than the arrays, so it gets its
        // own expected result, made with the same options.
        const std::vector<recorded_draw> uniform = draws_of([&] { polyline(points, 5, teal, 2.5, opt); });
        // Without this check two empty recordings would compare equal and the whole loop could
        // pass while nothing was drawn.
        ASSERT_FALSE(per_point.empty());
        forms.for_each([&](const char* name, const auto* p) {
            SCOPED_TRACE(name);
            const int n = 5;
            const std::size_t size = 5;
            expect_same_draws(draws_of([&] { polyline(p, colors, widths, n, opt); }), per_point);
            expect_same_draws(draws_of([&] { polyline(p, colors, widths, size, opt); }), per_point);
            expect_same_draws(draws_of([&] { polyline(p, colors, float_widths, n, opt); }), per_point);
            expect_same_draws(draws_of([&] { polyline(p, colors, float_widths, size, opt); }), per_point);
            expect_same_draws(draws_of([&] { polyline(p, n, teal, 2.5, opt); }), uniform);
            expect_same_draws(draws_of([&] { polyline(p, size, teal, 2.5, opt); }), uniform);
        });
    }
}

// A float width is read as the double of its value, not rounded to it: the double forms
// given those same doubles draw what the float forms draw.
TEST(PolylineOverloads, FloatWidthsDrawTheirValuesAsDoubles) {
    // Values such as 0.3f are not equal to the double 0.3, so a comparison with double literals
    // would fail; widening each float in the loop is exact and keeps its value.
    const float thin[5] = {0.3f, 1.7f, 0.9f, 2.6f, 0.1f};
    double widened[5];
    for (int i = 0; i < 5; ++i) widened[i] = thin[i];
    expect_same_draws(draws_of([&] { polyline(points, colors, thin, std::size_t{5}); }),
                      draws_of([&] { polyline(points, colors, widened, std::size_t{5}); }));
    // A null widths argument still chooses a form, and draws nothing.
    EXPECT_TRUE(draws_of([&] { polyline(points, colors, nullptr, 5, nullptr); }).empty());
    // The cast selects the float-width form, which a bare nullptr does not name.
    EXPECT_TRUE(draws_of([&] { polyline(points, colors, static_cast<const float*>(nullptr), 5, nullptr); }).empty());
}

// Point is a Vec2 with no data of its own: its arrays are taken with every count a Vec2
// array is, the int of the three-array form included.
TEST(PolylineOverloads, PointArraysTakeTheCountsOfVec2Arrays) {
    const polyline_opt opt{LJ_bevel};
    const Point as_points[5] = {points[0], points[1], points[2], points[3], points[4]};
    const int n = 5;
    expect_same_draws(draws_of([&] { polyline(as_points, colors, widths, n, &opt); }), reference(&opt));
    expect_same_draws(draws_of([&] { polyline(as_points, colors, widths, 5, nullptr); }), reference(nullptr));
    expect_same_draws(draws_of([&] { polyline(as_points, n, colors[1], 2.5, &opt); }),
                      draws_of([&] { polyline(points, n, colors[1], 2.5, &opt); }));
}

TEST(PolylineOverloads, FloatPointsDrawTheirValuesAsDoubles) {
    // Coordinates like 10.3f have no exact float value, so the expected line is built by widening
    // these floats, not from double literals.
    const float_point records[5] = {{10.3f, 20.7f}, {60.1f, 22.2f}, {70.9f, 60.4f}, {120.6f, 64.5f}, {125.2f, 90.8f}};
    Vec2 widened[5];
    for (int i = 0; i < 5; ++i) widened[i] = Vec2{records[i].x, records[i].y};
    const std::vector<recorded_draw> expected = draws_of([&] { polyline(widened, colors, widths, 5, nullptr); });

    expect_same_draws(draws_of([&] { polyline(records, colors, widths, std::size_t{5}); }), expected);
    // Reads the same records as a flat run of floats, starting at the first x: x0, y0, x1, y1 and
    // so on. This relies on float_point having no padding.
    expect_same_draws(draws_of([&] { polyline(&records[0].x, colors, widths, std::size_t{5}); }), expected);
}

TEST(PolylineOverloads, OneColourAndWidthIsTheArraysFilledWithThem) {
    const Color teal{0.0f, 0.5f, 0.5f, 0.8f};
    const Color same_colors[5] = {teal, teal, teal, teal, teal};
    const double same_widths[5] = {4.5, 4.5, 4.5, 4.5, 4.5};
    const polyline_opt opt{LJ_bevel};
    const std::vector<recorded_draw> expected =
        draws_of([&] { polyline(points, same_colors, same_widths, 5, &opt); });

    std::vector<double> doubles;
    for (const Vec2& p : points) {
        doubles.push_back(p.x);
        doubles.push_back(p.y);
    }
    expect_same_draws(draws_of([&] { polyline(points, 5, teal, 4.5, &opt); }), expected);
    expect_same_draws(draws_of([&] { polyline(doubles.data(), 5, teal, 4.5, &opt); }), expected);
    // Repeats the values of points, and records.size() supplies the count as a std::size_t.
    const std::vector<double_point> records = {{10.5, 20.25}, {60.0, 22.0}, {70.0, 60.0}, {120.0, 64.5}, {125.0, 90.0}};
    expect_same_draws(draws_of([&] { polyline(records.data(), records.size(), teal, 4.5, &opt); }), expected);
}

TEST(PolylineOverloads, ACountBeyondIntIsRefusedWithoutReading) {
    message_log log;
    // Nothing may be read: the arrays hold five points, not two billion.
    const std::size_t too_many = static_cast<std::size_t>(INT_MAX) + 1;
    const std::vector<recorded_draw> drawn = draws_of([&] {
        polyline(points, colors, widths, too_many);
        polyline(points, too_many, colors[0], 2.0);
    });
    EXPECT_TRUE(drawn.empty());
    // One message is expected from each of the two calls. The assertion ends the test on a
    // mismatch, so the index below stays in range.
    ASSERT_EQ(message_log::lines().size(), 2u);
    EXPECT_EQ(message_log::lines()[0], "polyline: " + std::to_string(too_many) +
                                           " points are more than the 2147483647 one call can take; nothing drawn");
}

// Points past index 2^30 of the float and double forms, whose coordinates sit beyond what
// an int can index: NaNs but for the last few.
template <class T>
void expect_the_last_points_drawn_alone() {
    // The count is 1073741828, which still fits an int and is not refused. The coordinates number
    // 2147483656, and the last four points occupy indices 2147483648 to 2147483655, all past
    // INT_MAX.
    const std::size_t count = (std::size_t{1} << 30) + 4;
    const mapped_nans<T> xy(2 * count);
    // A failed assertion returns from this helper only, so the caller still goes on to its next
    // coordinate type.
    ASSERT_NE(xy.data(), nullptr) << "could not map " << count << " points";
    const Vec2 tail[4] = {{10, 30}, {20, 10}, {30, 30}, {40, 10}};
    for (std::size_t i = 0; i < 4; ++i) {
        xy.data()[2 * (count - 4 + i)] = static_cast<T>(tail[i].x);
        xy.data()[2 * (count - 4 + i) + 1] = static_cast<T>(tail[i].y);
    }
    // The leading NaN points must leave no trace: the result has to match a line made of the four
    // tail points alone.
    expect_same_draws(draws_of([&] { polyline(xy.data(), count, colors[0], 3.0); }),
                      draws_of([&] { polyline(tail, 4, colors[0], 3.0); }));
}

TEST(PolylineOverloads, PointsPastTwoToTheThirtyAreReadWhereTheyAre) {
    // The float array alone takes a little over 8 GiB and the double one twice that.
    if (sizeof(void*) < 8) GTEST_SKIP() << "the points need more address space than 32 bits give";
    expect_the_last_points_drawn_alone<float>();
    expect_the_last_points_drawn_alone<double>();
}

TEST(PolylineOverloads, NullPointsDrawNothing) {
    const std::vector<recorded_draw> drawn = draws_of([&] {
        // The casts pick the overload, since a null pointer without a type fits several. The third
        // call has valid points and a null colour array instead.
        polyline(static_cast<const float*>(nullptr), 5, colors[0], 2.0);
        polyline(static_cast<const double*>(nullptr), colors, widths, 5);
        polyline(points, static_cast<const Color*>(nullptr), widths, std::size_t{5});
    });
    EXPECT_TRUE(drawn.empty());
}

// ---------------------------------------------------------------------------------------
// Messages

TEST(Messages, EachMessageReachesTheHandlerWithoutItsNewline) {
    struct message_case {
        const char* what;
        std::function<void()> provoke;
        std::string expected;
    };
    // The line runs 10 units out and straight back, so its two edges lie on one line; this is the
    // case reported with a cosine of 1 and an angle of 0.
    const Vec2 reversal[3] = {{0, 0}, {10, 0}, {0, 0}};
    const double w4[3] = {4, 4, 4};
    const message_case cases[] = {
        {"parallel edges at a reversal",
         [&] { polyline(reversal, colors, w4, 3, nullptr); },
         "intersection failed: cos(angle)=1.0000, angle=0.0000(degree)"},
        {"an arc walk that never arrives",
         [] {
             vertex_array_holder arc;
             arc.set_gl_draw_mode(draw_triangle_strip);
             // The walk is to go from angle 0 to angle 1 with a step of 0, so it can make no
             // progress and must be stopped by the guard that reports it.
             inner_arc(arc, Point(0, 0), colors[0], colors[1], 0.0f, 0.0f, 1.0f, 5.0f, 0.0f, false, nullptr);
         },
         "trapped in loop: inc,end angle1=0.00, angle2=1.00, dangle=0.00"},
        {"a holder appended past its capacity",
         [] {
             vertex_array_holder h, other;
             // The two holders have 200 and 52 vertices, 252 together, and it is the append of the
             // whole second holder that is refused.
             for (int i = 0; i < 200; ++i) h.push(Point(i, 0), colors[0], false);
             for (int i = 0; i < 52; ++i) other.push(Point(i, 1), colors[1], false);
             h.push(other);
         },
         holder_refusal_message},
        {"a knife cut that would fill the holder",
         [] {
             vertex_array_holder h;
             // Makes 84 triangles, 252 vertices. Each has one corner at y = -10 and two at y = 10,
             // so the cut along y = 0 crosses every one.
             for (int i = 0; i < 84; ++i) {
                 h.push(Point(0, -10), colors[0], false);
                 h.push(Point(10, 10), colors[0], false);
                 h.push(Point(-10, 10), colors[0], false);
             }
             h.push(Point(0, 20), colors[0], false);  // 253 vertices: the split cannot append
             h.push(Point(1, 20), colors[0], false);
             vah_knife_cut(h, Point(-20, 0), Point(20, 0), Point(0, -30));
         },
         holder_refusal_message},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh log per case clears the shared lines, so one case cannot satisfy the next.
        message_log log;
        std::string printed;
        // The recorded draws are discarded; draws_of is here to give the drawing calls a sink.
        draws_of([&] { printed = captured_stdout_of(c.provoke); });
        EXPECT_EQ(printed, "");  // the handler took it instead of standard output
        // Only the first message is compared, so a case may report more than once.
        ASSERT_FALSE(message_log::lines().empty());
        EXPECT_EQ(message_log::lines()[0], c.expected);
    }
}

TEST(Messages, ANullHandlerSilencesAndTheDefaultPrintsTheLine) {
    const Vec2 reversal[3] = {{0, 0}, {10, 0}, {0, 0}};
    const double w4[3] = {4, 4, 4};
    const auto provoke = [&] { draws_of([&] { polyline(reversal, colors, w4, 3, nullptr); }); };

    // Setting a handler returns the one it replaces. The null check further down relies on that,
    // and so does putting the earlier handler back.
    const message_handler previous = set_message_handler(nullptr);
    EXPECT_EQ(current_message_handler(), nullptr);
    EXPECT_EQ(captured_stdout_of(provoke), "");
    EXPECT_EQ(set_message_handler(previous), nullptr);

    EXPECT_EQ(current_message_handler(), &print_message_line);
    // The newline belongs to the default handler: the same message reaches a custom handler
    // without it.
    EXPECT_EQ(captured_stdout_of(provoke), "intersection failed: cos(angle)=1.0000, angle=0.0000(degree)\n");
}

// ---------------------------------------------------------------------------------------
// Display density

// Changes the global density at its first draw, as another thread might in the middle of a
// line.
struct density_changing_sink : recording_sink {
    // The density is changed before the base class records the draw, while draws is still empty,
    // so it happens once. A line that read the density again for a later draw would then use 300
    // and differ from the one drawn at 96.
    void draw_arrays(int mode, const float* xy, const float* rgba, int count) override {
        if (draws.empty()) ostrel_actual_PPI = 300.0;
        recording_sink::draw_arrays(mode, xy, rgba, count);
    }
};

TEST(DisplayDensity, IsReadOncePerLine) {
    // Thin widths are the ones the density changes.
    const double thin[5] = {0.5, 1.2, 0.8, 1.5, 0.3};
    // The test depends on starting at 96 and later sets that value back by hand, so it stops here
    // if the global is anything else.
    ASSERT_EQ(ostrel_actual_PPI.load(), 96.0);
    const std::vector<recorded_draw> at_96 = draws_of([&] { polyline(points, colors, thin, 5, nullptr); });

    density_changing_sink changing;
    {
        // The inner block removes the sink before the later recordings are made.
        scoped_vertex_sink scope{changing};
        polyline(points, colors, thin, 5, nullptr);
    }
    // Confirms that the switch took place during the line; otherwise the comparison below would
    // prove nothing.
    EXPECT_EQ(ostrel_actual_PPI.load(), 300.0);
    expect_same_draws(changing.draws, at_96);

    // The global is still 300 from the sink, so this line uses the new density from its start.
    // Afterwards it returns to 96 for the tests that follow.
    const std::vector<recorded_draw> at_300 = draws_of([&] { polyline(points, colors, thin, 5, nullptr); });
    ostrel_actual_PPI = 96.0;
    EXPECT_NE(at_300[0].vertices[0].y, at_96[0].vertices[0].y);  // the density does matter

    // With the global back at 96, matching the draws made at 300 shows that the scoped value takes
    // precedence while it is alive.
    scoped_display_ppi local(300.0);
    expect_same_draws(draws_of([&] { polyline(points, colors, thin, 5, nullptr); }), at_300);
}

}  // namespace
