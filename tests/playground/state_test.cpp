// The playground's rules for points and keys at their limits, without a window.
#include <gtest/gtest.h>

#include <FL/Enumerations.H>

#include "playground/state.h"

using namespace meshpanel;

namespace {

// Fills the line to its limit, checking that add_point returns the new point's index, then -1 with
// the count unchanged once there is no room.
TEST(playground_state, a_full_line_refuses_points_and_removing_from_an_empty_one_does_nothing) {
    playground_state s;
    for (int i = 0; i < playground_max_points; ++i) ASSERT_EQ(add_point(s, i, 0), i);
    EXPECT_EQ(add_point(s, 1, 1), -1);
    EXPECT_EQ(s.count, playground_max_points);

    EXPECT_EQ(apply_key(s, 'x'), key_result::changed);
    EXPECT_EQ(s.count, 0);
    // Backspace on an empty line still reports changed, so that result does not prove a point was
    // removed.
    EXPECT_EQ(apply_key(s, FL_BackSpace), key_result::changed);
    EXPECT_EQ(s.count, 0);
    // With a count of 0 even index 0 is out of range, and the count must not drop below zero.
    remove_point(s, 0);
    EXPECT_EQ(s.count, 0);
}

TEST(playground_state, removing_a_point_keeps_the_order_of_the_others) {
    playground_state s;
    for (int i = 0; i < 4; ++i) add_point(s, 10 * i, 0);
    // Index 3 is the point at x 30, which slides to index 2 once point 1 is gone; the drag is
    // dropped, not renumbered.
    s.dragged = 3;
    remove_point(s, 1);
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.points[0].x, 0);
    EXPECT_EQ(s.points[1].x, 20);
    EXPECT_EQ(s.points[2].x, 30);
    EXPECT_EQ(s.dragged, -1) << "the dragged index would name another point now";
}

TEST(playground_state, a_click_grabs_the_nearest_point_within_the_radius) {
    playground_state s;
    add_point(s, 100, 100);
    add_point(s, 110, 100);
    // x 104 is 4 from the first point and 6 from the second; x 106 is the reverse.
    EXPECT_EQ(point_near(s, 104, 100), 0);
    EXPECT_EQ(point_near(s, 106, 100), 1);
    // The radius itself still grabs; half a unit more finds nothing.
    EXPECT_EQ(point_near(s, 100, 100 + playground_grab_radius), 0) << "on the radius";
    EXPECT_EQ(point_near(s, 100, 100.5 + playground_grab_radius), -1);
}

TEST(playground_state, width_and_fade_scale_stop_at_the_ends_of_their_ranges) {
    playground_state s;
    for (int k = 0; k < 40; ++k) apply_key(s, '-');
    EXPECT_EQ(playground_width(s), 0.25);
    // Starts from the lower end, so these 40 presses must cross the whole range.
    for (int k = 0; k < 40; ++k) apply_key(s, '+');
    EXPECT_EQ(playground_width(s), 48);
    for (int k = 0; k < 40; ++k) apply_key(s, '[');
    EXPECT_EQ(s.opt.fade_scale, 0.25);
    for (int k = 0; k < 40; ++k) apply_key(s, ']');
    EXPECT_EQ(s.opt.fade_scale, 8);
}

TEST(playground_state, joint_cap_and_geometry_keys_cycle_through_every_style) {
    playground_state s;
    // Listed in the order the presses reach them, with the starting style last to show that the
    // cycle wraps.
    const signed char joints[] = {LJ_bevel, LJ_round, LJ_miter};
    for (signed char j : joints) {
        apply_key(s, 'j');
        EXPECT_EQ(s.opt.joint_style, j);
    }
    const signed char caps[] = {LC_butt, LC_round, LC_square, LC_fade};
    for (signed char c : caps) {
        apply_key(s, 'c');
        EXPECT_EQ(s.opt.cap, c);
    }
    EXPECT_EQ(apply_key(s, 'g'), key_result::changed);
    EXPECT_EQ(s.opt.geometry, LG_compact);
    EXPECT_STREQ(geometry_name(s.opt.geometry), "compact");
    apply_key(s, 'g');
    EXPECT_EQ(s.opt.geometry, LG_pieces);
    EXPECT_EQ(apply_key(s, 'p'), key_result::save_png);
    EXPECT_EQ(apply_key(s, 'q'), key_result::ignored);
}

}  // namespace
