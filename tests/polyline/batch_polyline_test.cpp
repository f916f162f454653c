// Polylines drawn into a triangle batch: the batch holds exactly the triangles OpenGL would
// have rasterised from the holders' draws, in order, and shares the repeated vertices.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <random>
#include <vector>

#include "polyline/batch_polyline.h"
#include "tests/support/recording_sink.h"

using namespace meshpanel;

namespace {

// Each line is drawn twice, once into a triangle_batch and once by a route the test controls, and
// the two results are compared. For the first test that route is a recorder: its draws are
// expanded into single triangles by OpenGL's rules for lists, fans and strips, then matched corner
// by corner with the batch's index list. The later tests compare batches with each other, across
// the overloads of polyline and across growing, reserved and limited batches. Seeded random walks
// supply the input, and a final test bounds how many vertices a long walk may keep.
struct corner {
    float x, y;
    Color c;
};

// Compares bits, not values: 0 and -0 differ, and a NaN equals the same NaN. This needs corner to
// have no padding, whose bytes would be compared too.
bool same(const corner& a, const corner& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// OpenGL's triangles of the recorded draws, one by one, leaving out those of zero area.
std::vector<std::array<corner, 3>> gl_triangles(const std::vector<recorded_draw>& draws) {
    std::vector<std::array<corner, 3>> out;
    for (const recorded_draw& d : draws) {
        const auto v = [&](size_t i) {
            return corner{d.vertices[i].x, d.vertices[i].y, d.vertices[i].color};
        };
        const size_t n = d.vertices.size();
        // Lists advance by three vertices, strips and fans by one, so six vertices make two
        // triangles as a list and four as a strip. Writing t + 2 < n rather than t < n - 2 keeps
        // the unsigned count from wrapping when a draw has fewer than two vertices. Leftover
        // vertices of a list are dropped.
        for (size_t t = 0; t + 2 < n; t += d.mode == draw_triangles ? 3 : 1) {
            std::array<corner, 3> tri;
            // Odd strip triangles swap their first two corners to keep one winding: triangle 1 is
            // v2, v1, v3. In all three modes the last corner is v(t + 2), which
            // expect_same_triangles relies on.
            if (d.mode == draw_triangles) tri = {v(t), v(t + 1), v(t + 2)};
            else if (d.mode == draw_triangle_fan) tri = {v(0), v(t + 1), v(t + 2)};
            else if (t % 2 == 0) tri = {v(t), v(t + 1), v(t + 2)};
            else tri = {v(t + 1), v(t), v(t + 2)};
            // The floats are widened before subtracting, so a sliver's area is not lost to float
            // rounding.
            const double cross = (double(tri[1].x) - tri[0].x) * (double(tri[2].y) - tri[0].y) -
                                 (double(tri[1].y) - tri[0].y) * (double(tri[2].x) - tri[0].x);
            // Only an area of exactly zero is left out. The batch has to drop the same triangles,
            // or the index counts no longer agree.
            if (cross != 0) out.push_back(tri);
        }
    }
    return out;
}

corner batch_corner(const triangle_batch& b, size_t t, int k) {
    // Goes through the index list to the shared vertex: for t = 2 and k = 1 it reads indices()[7],
    // and if that is 5, the position starts at float 10 and the colour at float 20.
    const std::uint32_t i = b.indices()[3 * t + k];
    const float* c = b.colors() + 4 * i;
    return {b.positions()[2 * i], b.positions()[2 * i + 1], Color{c[0], c[1], c[2], c[3]}};
}

// The batch's triangle t is OpenGL's, with the same last corner, the first two swapped
// where that makes it counter-clockwise.
void expect_same_triangles(const triangle_batch& batch, const std::vector<recorded_draw>& draws) {
    const auto want = gl_triangles(draws);
    // Checked before the loop, so that no index past the batch's end is read. A failed ASSERT
    // returns from this helper only; the calling test goes on with its next variant.
    ASSERT_EQ(batch.index_count(), 3 * want.size());
    for (size_t t = 0; t < want.size(); ++t) {
        const corner p = batch_corner(batch, t, 0), q = batch_corner(batch, t, 1), r = batch_corner(batch, t, 2);
        // The last corner must keep its place, so a rotated triangle fails even though it covers
        // the same pixels.
        ASSERT_TRUE(same(r, want[t][2])) << "triangle " << t;
        ASSERT_TRUE((same(p, want[t][0]) && same(q, want[t][1])) || (same(p, want[t][1]) && same(q, want[t][0])))
            << "triangle " << t;
        const double cross = (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
        // With y growing downwards, a negative cross product is counter-clockwise on screen:
        // (0,0), (0,10), (10,0) gives 0 * 0 - 10 * 10 = -100.
        ASSERT_LT(cross, 0) << "triangle " << t;
    }
}

// The three arrays run in parallel and must have equal lengths, since polyline gets bare pointers
// and only the number of points.
struct line {
    std::vector<Vec2> points;
    std::vector<Color> colors;
    std::vector<double> widths;
};

// A random walk of 2 to 12 pixel steps, colours and widths varying along it.
line random_walk(int n, double width, unsigned seed, bool vary) {
    // A fixed seed repeats the walk within one build, but the standard leaves the distribution's
    // algorithm to the library. Tests should therefore compare two drawings of a walk, not values
    // written down from one.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    line l;
    Vec2 p{500, 500};
    for (int i = 0; i < n; ++i) {
        l.points.push_back(p);
        // The varied branch takes three numbers from the generator here and one more for the
        // width, so the same seed gives a different path with vary on than with it off.
        l.colors.push_back(vary ? Color{float(unit(rng)), float(unit(rng)), 0.5f, float(0.3 + 0.7 * unit(rng))}
                                : Color{0.1f, 0.2f, 0.7f, 1.0f});
        // Varied widths run from half to one and a half times the given width: 5.5 gives 2.75 to
        // 8.25.
        l.widths.push_back(vary ? width * (0.5 + unit(rng)) : width);
        const double step = 2 + 10 * unit(rng), angle = 2 * 3.141592653589793 * unit(rng);
        p = Vec2{p.x + step * std::cos(angle), p.y + step * std::sin(angle)};
    }
    return l;
}

TEST(BatchPolyline, HoldsOpenGLsTrianglesForEveryJointAndOption) {
    const signed char joints[] = {LJ_miter, LJ_bevel, LJ_round};
    for (signed char joint : joints)
        for (int variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(testing::Message() << "joint " << int(joint) << " variant " << variant);
            polyline_opt opt{};
            opt.joint_style = joint;
            // Variant 0 has no options, 1 scales the fade except at the caps, 2 has round caps and
            // no scaling, and 3 scales the fade except at the sides.
            opt.fade_scaled = variant & 1;
            opt.fade_scale = 0.4;
            opt.cap_fade_unscaled = variant == 1;
            opt.side_fade_unscaled = variant == 3;
            opt.cap = variant == 2 ? LC_round : LC_fade;
            // The seed depends on the variant alone, so every joint style gets the same four
            // walks, at base widths 1.5, 5.5, 9.5 and 13.5.
            const line l = random_walk(300, 1.5 + 4 * variant, 7u + variant, true);

            recorder rec;  // installed first: the batch's own scope goes over it
            triangle_batch batch;
            // This call must leave nothing in the recorder. If it did, rec.sink.draws would hold
            // the line twice and the triangle counts would differ.
            polyline(batch, l.points.data(), l.colors.data(), l.widths.data(), l.points.size(), &opt);
            polyline(l.points.data(), l.colors.data(), l.widths.data(), l.points.size(), &opt);
            expect_same_triangles(batch, rec.sink.draws);
        }
}

// The batch's forms take the arrays the plain forms take (and refuse at compile time what
// those refuse: refused_point_types).
template <int form, class P, class = void>
struct batch_form_takes : std::false_type {};
// The specialisation is chosen only if the call inside decltype compiles; otherwise the primary
// template answers false. This form passes an int count and an explicit null for the options.
template <class P>
struct batch_form_takes<0, P, std::void_t<decltype(polyline(std::declval<triangle_batch&>(), std::declval<const P*>(),
                                                            std::declval<const Color*>(),
                                                            std::declval<const double*>(), 5, nullptr))>>
    : std::true_type {};
// The same arrays with a size_t count and the options left to their default.
template <class P>
struct batch_form_takes<1, P, std::void_t<decltype(polyline(std::declval<triangle_batch&>(), std::declval<const P*>(),
                                                            std::declval<const Color*>(),
                                                            std::declval<const double*>(), size_t{5}))>>
    : std::true_type {};
// The form with a single colour and width for the whole line.
template <class P>
struct batch_form_takes<2, P, std::void_t<decltype(polyline(std::declval<triangle_batch&>(), std::declval<const P*>(),
                                                            5, Color{}, 2.0))>> : std::true_type {};
template <class P>
constexpr bool every_batch_form_takes = batch_form_takes<0, P>::value && batch_form_takes<1, P>::value &&
                                        batch_form_takes<2, P>::value;
static_assert(every_batch_form_takes<Vec2> && every_batch_form_takes<Point>, "");
static_assert(every_batch_form_takes<std::array<float, 2>> && every_batch_form_takes<double[2]>, "");

TEST(BatchPolyline, EveryFormRecordsWhatItsPlainFormDraws) {
    const line l = random_walk(50, 3, 3u, false);
    std::vector<float> fxy;
    std::vector<double> dxy;
    for (const Vec2& p : l.points) {
        fxy.insert(fxy.end(), {float(p.x), float(p.y)});
        dxy.insert(dxy.end(), {p.x, p.y});
    }
    const size_t n = l.points.size();
    const Vec2* v = l.points.data();
    const Color* c = l.colors.data();
    const double* w = l.widths.data();
    struct xyf {
        float x, y;
    };
    // A view of fxy's memory, not a copy, as are arrays and pairs below. Neither vector may grow
    // once these pointers are taken.
    const xyf* records = reinterpret_cast<const xyf*>(fxy.data());
    const std::vector<Point> as_points(l.points.begin(), l.points.end());
    const Point* p = as_points.data();
    const std::vector<float> fw(l.widths.begin(), l.widths.end());
    const auto* arrays = reinterpret_cast<const std::array<double, 2>*>(dxy.data());
    const auto* pairs = reinterpret_cast<const float(*)[2]>(fxy.data());

    // Each form into a batch, and the plain form drawn with the batch installed by hand.
    const std::pair<std::function<void(triangle_batch&)>, std::function<void()>> forms[] = {
        {[&](triangle_batch& b) { polyline(b, v, c, w, int(n), nullptr); }, [&] { polyline(v, c, w, int(n), nullptr); }},
        {[&](triangle_batch& b) { polyline(b, v, c, w, n); }, [&] { polyline(v, c, w, n); }},
        {[&](triangle_batch& b) { polyline(b, fxy.data(), c, w, n); }, [&] { polyline(fxy.data(), c, w, n); }},
        {[&](triangle_batch& b) { polyline(b, dxy.data(), c, w, n); }, [&] { polyline(dxy.data(), c, w, n); }},
        {[&](triangle_batch& b) { polyline(b, v, n, c[0], 3.0); }, [&] { polyline(v, n, c[0], 3.0); }},
        {[&](triangle_batch& b) { polyline(b, fxy.data(), n, c[0], 3.0); }, [&] { polyline(fxy.data(), n, c[0], 3.0); }},
        {[&](triangle_batch& b) { polyline(b, dxy.data(), n, c[0], 3.0); }, [&] { polyline(dxy.data(), n, c[0], 3.0); }},
        {[&](triangle_batch& b) { polyline(b, records, n, c[0], 3.0); }, [&] { polyline(records, n, c[0], 3.0); }},
        {[&](triangle_batch& b) { polyline(b, records, c, w, n); }, [&] { polyline(records, c, w, n); }},
        {[&](triangle_batch& b) { polyline(b, p, c, w, int(n), nullptr); }, [&] { polyline(p, c, w, int(n), nullptr); }},
        {[&](triangle_batch& b) { polyline(b, p, c, w, n); }, [&] { polyline(p, c, w, n); }},
        {[&](triangle_batch& b) { polyline(b, p, n, c[0], 3.0); }, [&] { polyline(p, n, c[0], 3.0); }},
        {[&](triangle_batch& b) { polyline(b, v, c, fw.data(), int(n), nullptr); },
         [&] { polyline(v, c, fw.data(), int(n), nullptr); }},
        {[&](triangle_batch& b) { polyline(b, fxy.data(), c, fw.data(), n); }, [&] { polyline(fxy.data(), c, fw.data(), n); }},
        {[&](triangle_batch& b) { polyline(b, arrays, c, w, n); }, [&] { polyline(arrays, c, w, n); }},
        {[&](triangle_batch& b) { polyline(b, arrays, c, fw.data(), int(n)); }, [&] { polyline(arrays, c, fw.data(), n); }},
        {[&](triangle_batch& b) { polyline(b, pairs, n, c[0], 3.0); }, [&] { polyline(pairs, n, c[0], 3.0); }},
    };
    for (size_t f = 0; f < std::size(forms); ++f) {
        // Both batches are new for each form, so nothing recorded by an earlier one can hide a
        // difference.
        triangle_batch got, want;
        forms[f].first(got);
        // The batch dies at the end of this pass, so a sink left installed would point at a
        // destroyed object.
        EXPECT_EQ(current_vertex_sink(), nullptr) << "form " << f << " left its sink installed";
        {
            // The inner block ends the scope before the batches are compared, which takes want out
            // of use as the sink.
            const scoped_vertex_sink into(want);
            forms[f].second();
        }
        // Two empty batches would compare equal, so the form must have drawn something.
        ASSERT_GT(want.index_count(), 0u);
        ASSERT_EQ(got.vertex_count(), want.vertex_count()) << "form " << f;
        ASSERT_EQ(got.index_count(), want.index_count()) << "form " << f;
        // Bytes per vertex: 8 for two position floats, 16 for four colour floats; an index takes
        // 4. The equal counts asserted above keep these reads inside both batches.
        EXPECT_EQ(std::memcmp(got.positions(), want.positions(), 8 * want.vertex_count()), 0) << "form " << f;
        EXPECT_EQ(std::memcmp(got.colors(), want.colors(), 16 * want.vertex_count()), 0) << "form " << f;
        EXPECT_EQ(std::memcmp(got.indices(), want.indices(), 4 * want.index_count()), 0) << "form " << f;
    }
}

// What a batch holds, array by array.
struct batch_arrays {
    std::vector<float> positions, colors;
    std::vector<std::uint8_t> colors8;
    std::vector<std::uint32_t> indices;
    // Vectors of floats compare by value, so unlike memcmp this takes 0 and -0 as equal and a NaN
    // as different from itself.
    bool operator==(const batch_arrays& o) const {
        return positions == o.positions && colors == o.colors && colors8 == o.colors8 && indices == o.indices;
    }
};

batch_arrays arrays_of(const triangle_batch& b) {
    const size_t v = b.vertex_count(), i = b.index_count();
    // Copies the data out, so the result stays valid when the batch is cleared and drawn into
    // again.
    return {{b.positions(), b.positions() + 2 * v}, {b.colors(), b.colors() + 4 * v},
            {b.colors_rgba8(), b.colors_rgba8() + 4 * v}, {b.indices(), b.indices() + i}};
}

// Lines of every joint style, so that lists, strips and fans all arrive.
void draw_joint_scene(triangle_batch& batch) {
    const signed char joints[] = {LJ_miter, LJ_bevel, LJ_round};
    for (int k = 0; k < 3; ++k) {
        // Base widths are 1.5, 3.5 and 5.5, and only the middle, bevelled line varies its colour
        // and width.
        const line l = random_walk(300, 1.5 + 2 * k, 30u + unsigned(k), k == 1);
        polyline_opt opt{};
        opt.joint_style = joints[k];
        opt.cap = k == 2 ? LC_round : LC_fade;
        polyline(batch, l.points.data(), l.colors.data(), l.widths.data(), l.points.size(), &opt);
    }
}

// A draw that surely fits is recorded without the checks for growth and the limit; one that
// may not takes them on every vertex. Both ways give the same arrays: a batch that grows as it
// goes, one with the room reserved, and one whose limit ends just past the scene's vertices.
TEST(BatchPolyline, RecordsTheSameArraysWhetherItGrowsHasRoomOrNearsItsLimit) {
    triangle_batch growing;
    draw_joint_scene(growing);
    const batch_arrays want = arrays_of(growing);
    ASSERT_GT(want.indices.size(), 0u);

    triangle_batch reserved;
    // Two floats make a position, so half the array's size is the vertex count.
    reserved.reserve(want.positions.size() / 2, want.indices.size());
    draw_joint_scene(reserved);
    EXPECT_TRUE(arrays_of(reserved) == want);

    // The limit equals the number of vertices the scene keeps, so the very last one must still be
    // accepted.
    triangle_batch near_limit(want.positions.size() / 2);
    draw_joint_scene(near_limit);
    EXPECT_FALSE(near_limit.failed());
    EXPECT_TRUE(arrays_of(near_limit) == want);

    // The second pass must start again from index 0 with no vertex shared from the first, or the
    // arrays would differ from want.
    growing.clear();
    draw_joint_scene(growing);
    EXPECT_TRUE(arrays_of(growing) == want) << "after clear()";
}

// The walk at width 2.5 with miter joints hands over 54 vertices a point; shared, at most 16
// remain.
TEST(BatchPolyline, SharesRepeatedVerticesOfALongWalk) {
    const line l = random_walk(10000, 2.5, 11u, false);
    triangle_batch batch;
    polyline_opt opt{};
    opt.joint_style = LJ_miter;
    polyline(batch, l.points.data(), l.colors.data(), l.widths.data(), l.points.size(), &opt);
    // Counts the whole line, ends included: for 10,000 points the bound is 160,000 vertices kept,
    // against some 540,000 handed over.
    const double per_point = double(batch.vertex_count()) / double(l.points.size());
    // Puts the measured figure in the test report even when the test passes, so a slow rise below
    // the bound can be seen.
    RecordProperty("vertices_per_point", std::to_string(per_point));
    EXPECT_LE(per_point, 16.0);
    // An empty batch would meet the bound above with 0 vertices a point.
    EXPECT_GT(batch.index_count(), 0u);
}

}  // namespace
