// The playground's line and drawing options, and what the keys and the mouse do to them.
// Plain data and free functions: the window only forwards events here and draws the result.
#pragma once

#include "geometry/point.h"
#include "polyline/polyline.h"

namespace meshpanel {

constexpr int playground_max_points = 256;

// How close, in pixels, a click must come to a point to grab it instead of adding one.
constexpr double playground_grab_radius = 8;

struct playground_state {
    Vec2 points[playground_max_points];
    int count = 0;
    int width_step = 7;       // into the width table: 8 px
    int fade_scale_step = 2;  // into the fade scale table: 1
    polyline_opt opt{};
    bool help = true;
    int dragged = -1;  // the point that follows the mouse, -1 when none
};

// What a key asks of the window beyond a redraw of the new state.
enum class key_result { ignored, changed, save_png };

// The line width and the fade scale the state's steps stand for.
double playground_width(const playground_state& s);
double playground_fade_scale(const playground_state& s);

// key: the character typed, or FLTK's key code for keys without one (FL_BackSpace).
key_result apply_key(playground_state& s, int key);

// The point nearest (x, y) within the grab radius, -1 when there is none.
int point_near(const playground_state& s, double x, double y);

// Appends a point and returns its index; -1 when the line is full.
int add_point(playground_state& s, double x, double y);
void remove_point(playground_state& s, int index);

// A line to start from, fitted into a w by h window: a zigzag with a sharp turn.
void load_example(playground_state& s, int w, int h);

/// "pieces" or "compact", for the status line.
const char* geometry_name(signed char geometry);
const char* joint_name(signed char joint_style);
const char* cap_name(signed char cap);

}  // namespace meshpanel
