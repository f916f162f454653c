/// @file
/// The width model: a nominal width w becomes a core thickness t (centre line to core edge)
/// and a fade radius r (the band beyond the core in which alpha falls to 0).
#pragma once

#include "geometry/point.h"
#include "polyline/polyline.h"

namespace meshpanel {

/// Fixes the density that determine_t_r uses on this thread for the object's lifetime, read
/// once when it is made: the polyline driver holds one for each line.
class line_density {
public:
    line_density();
    ~line_density();
    line_density(const line_density&) = delete;
    line_density& operator=(const line_density&) = delete;

private:
    double ppi_;
    const double* previous_;
};

/// Writes t and r for w >= 0; leaves both untouched for a negative or NaN width.
void determine_t_r(double w, double& t, double& r);

/// For the segment P1 -> P2 at width w: T and R perpendicular to it (lengths t and r), C
/// its unit direction. Every pointer may be null; that output is then skipped.
void make_T_R_C(const Point& P1, const Point& P2, Point* T, Point* R, Point* C, double w,
                const polyline_opt& options, double* fade_out, double* thickness_out,
                float* length_out);

}  // namespace meshpanel
