// The width model: how a nominal width in pixels turns into a solid core and a fading rim,
// and the per-segment vectors that the joint and cap geometry is built from.
#include "polyline/thickness.h"

#include <cmath>

namespace meshpanel {

std::atomic<double> ostrel_actual_PPI{ostrel_default_PPI};

namespace {
// The density in force on this thread: a scoped_display_ppi's, else the one a line_density
// took for the line being drawn; null reads the global. What it points to is usable.
thread_local const double* thread_ppi = nullptr;

// The display's density as the width table can use it: no screen has fewer than one pixel
// an inch, and a density that is not a number (a failed query's 0, NaN, an infinity) would
// scale thin lines to nothing or past what a float holds. Such a density is the default.
// Checked where a density is taken, so the width table reads it as it is.
double usable_density(double ppi) { return std::isfinite(ppi) && ppi >= 1 ? ppi : ostrel_default_PPI; }

double density_in_force() {
    return thread_ppi ? *thread_ppi : usable_density(ostrel_actual_PPI.load(std::memory_order_relaxed));
}
}  // namespace

scoped_display_ppi::scoped_display_ppi(double ppi) : ppi_(usable_density(ppi)), previous_(thread_ppi) {
    thread_ppi = &ppi_;
}
scoped_display_ppi::~scoped_display_ppi() { thread_ppi = previous_; }

line_density::line_density() : ppi_(density_in_force()), previous_(thread_ppi) { thread_ppi = &ppi_; }
line_density::~line_density() { thread_ppi = previous_; }

void determine_t_r(double w, double& t, double& r) {
    // The table was tuned by eye at ostrel_standard_PPI; within each whole-pixel band the
    // core and the rim grow linearly with the fraction of the width.
    const double f = w - std::trunc(w);

    if (w >= 0 && w < 1) {
        t = 0.05;
        r = 0.48 + 0.32 * f;
    } else if (w >= 1 && w < 2) {
        t = 0.05 + 0.33 * f;
        r = 0.768 + 0.312 * f;
    } else if (w >= 2 && w < 3) {
        t = 0.38 + 0.58 * f;
        r = 1.08;
    } else if (w >= 3 && w < 4) {
        t = 0.96 + 0.48 * f;
        r = 1.08;
    } else if (w >= 4 && w < 5) {
        t = 1.44 + 0.46 * f;
        r = 1.08;
    } else if (w >= 5 && w < 6) {
        t = 1.9 + 0.6 * f;
        r = 1.08;
    } else if (w >= 6) {
        t = 2.5 + 0.5 * (w - 6);
        r = 1.08;
    }
    // A negative or NaN width matches no band: the caller's values stand.

    // Only lines thinner than about a pixel and a half look different on a denser or
    // coarser screen; thicker ones keep the table's pixels as they are.
    const double ppi_factor = ostrel_standard_PPI / density_in_force();
    if (w > 0 && w < 1.6) {
        t *= ppi_factor;
        r *= ppi_factor;
    }
}

width_t_r line_t_r(double w, const polyline_opt& options) {
    width_t_r tr{1.0, 0.0};
    determine_t_r(w, tr.t, tr.r);
    if (options.fade_scaled && !options.side_fade_unscaled) tr.r = options.fade_scale * tr.r;
    return tr;
}

void make_T_R_C(const Point& P1, const Point& P2, Point* T, Point* R, Point* C, double w,
                const polyline_opt& options, double* fade_out, double* thickness_out,
                float* length_out) {
    if (length_out) *length_out = static_cast<float>((P2 - P1).length());
    segment_T_R_C(P1, P2, w, line_t_r(w, options), T, R, C, fade_out, thickness_out);
}

}  // namespace meshpanel
