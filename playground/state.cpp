/*
 * Turns keys and pointer positions into changes of one playground_state, which the caller owns.
 * Keys move step indices through fixed tables of widths and fade scales, and the chosen scale is
 * copied into the options. The point functions keep the points packed in slots 0 to count - 1 and
 * use -1 for no point, so a failed search can be handed straight to removal.
 */
#include "playground/state.h"

#include <FL/Enumerations.H>

namespace meshpanel {

namespace {

constexpr double widths[] = {0.25, 0.5, 1, 1.5, 2, 3, 5, 8, 12, 16, 24, 32, 48};
constexpr int width_steps = sizeof widths / sizeof widths[0];
constexpr double fade_scales[] = {0.25, 0.5, 1, 2, 4, 8};
constexpr int fade_scale_steps = sizeof fade_scales / sizeof fade_scales[0];

// With the 13 widths, step 13 becomes 12 and step -1 becomes 0, so stepping past either end stays
// on the last valid entry.
int clamp_step(int step, int steps) { return step < 0 ? 0 : step >= steps ? steps - 1 : step; }

// The next value in the cycle of joint styles or cap styles.
signed char next_of(signed char value, signed char last) { return value >= last ? 0 : value + 1; }

}  // namespace

double playground_width(const playground_state& s) { return widths[clamp_step(s.width_step, width_steps)]; }

double playground_fade_scale(const playground_state& s) {
    return fade_scales[clamp_step(s.fade_scale_step, fade_scale_steps)];
}

key_result apply_key(playground_state& s, int key) {
    switch (key) {
    case 'j': s.opt.joint_style = next_of(s.opt.joint_style, LJ_round); break;
    case 'c': s.opt.cap = next_of(s.opt.cap, LC_square); break;
    case '+':
    case '=': s.width_step = clamp_step(s.width_step + 1, width_steps); break;
    case '-': s.width_step = clamp_step(s.width_step - 1, width_steps); break;
    case 'l': s.opt.closed = !s.opt.closed; break;
    case 'g': s.opt.geometry = s.opt.geometry == LG_compact ? LG_pieces : LG_compact; break;
    case 'f': s.opt.fade_scaled = !s.opt.fade_scaled; break;
    case ']': s.fade_scale_step = clamp_step(s.fade_scale_step + 1, fade_scale_steps); break;
    case '[': s.fade_scale_step = clamp_step(s.fade_scale_step - 1, fade_scale_steps); break;
    case 'e': s.opt.cap_fade_unscaled = !s.opt.cap_fade_unscaled; break;
    case 's': s.opt.side_fade_unscaled = !s.opt.side_fade_unscaled; break;
    case 'h': s.help = !s.help; break;
    // The drag index is cleared along with the points, since it would otherwise name a point that
    // is gone.
    case 'x': s.count = 0; s.dragged = -1; break;
    // On an empty line this passes -1, which remove_point ignores; the key still reports a change.
    case FL_BackSpace: remove_point(s, s.count - 1); break;
    case 'p': return key_result::save_png;
    default: return key_result::ignored;
    }
    // Copied after each key that reaches here, not just the brackets, so the option always agrees
    // with the step. The save key and unknown keys return earlier and leave the state untouched.
    s.opt.fade_scale = playground_fade_scale(s);
    return key_result::changed;
}

// Compares squared distances, starting from the grab radius and narrowing with each hit. A point
// exactly on the radius counts, and of two equally near points the one with the higher index wins.
int point_near(const playground_state& s, double x, double y) {
    int best = -1;
    double best_d2 = playground_grab_radius * playground_grab_radius;
    for (int i = 0; i < s.count; ++i) {
        const double dx = s.points[i].x - x, dy = s.points[i].y - y;
        const double d2 = dx * dx + dy * dy;
        if (d2 <= best_d2) {
            best = i;
            best_d2 = d2;
        }
    }
    return best;
}

int add_point(playground_state& s, double x, double y) {
    if (s.count == playground_max_points) return -1;
    s.points[s.count] = Vec2{x, y};
    return s.count++;
}

// Closes the gap so the order of the line is kept: removing index 1 of 4 moves slots 2 and 3 down
// to 1 and 2. Any drag ends, because the shift may have changed which point its index names.
void remove_point(playground_state& s, int index) {
    if (index < 0 || index >= s.count) return;
    for (int i = index + 1; i < s.count; ++i) s.points[i - 1] = s.points[i];
    --s.count;
    s.dragged = -1;
}

void load_example(playground_state& s, int w, int h) {
    // Fractions of the window: two gentle turns, one sharp one, one nearly straight.
    const double fx[] = {0.12, 0.3, 0.45, 0.52, 0.7, 0.88};
    // Scaled by the window size: at 720 by 480 the first point lands at (86.4, 336).
    const double fy[] = {0.7, 0.3, 0.62, 0.25, 0.55, 0.45};
    s.count = 0;
    for (int i = 0; i < 6; ++i) add_point(s, fx[i] * w, fy[i] * h);
}

const char* geometry_name(signed char geometry) { return geometry == LG_compact ? "compact" : "pieces"; }

const char* joint_name(signed char joint_style) {
    switch (joint_style) {
    case LJ_miter: return "miter";
    case LJ_bevel: return "bevel";
    case LJ_round: return "round";
    default: return "none";
    }
}

const char* cap_name(signed char cap) {
    switch (cap) {
    case LC_fade: return "fade";
    case LC_butt: return "butt";
    case LC_round: return "round";
    case LC_square: return "square";
    default: return "?";
    }
}

}  // namespace meshpanel
