/// @file
/// The width model: a nominal width w becomes a core thickness t (centre line to core edge)
/// and a fade radius r (the band beyond the core in which alpha falls to 0).
/// @ingroup pipeline_stages
#pragma once

#include "geometry/point.h"
#include "polyline/export.h"
#include "polyline/polyline.h"

namespace meshpanel {

/// Fixes the density that determine_t_r uses on this thread for the object's lifetime, read
/// once when it is made: the polyline driver holds one for each line.
class MESHPANEL_POLYLINE_EXPORT line_density {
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
MESHPANEL_POLYLINE_EXPORT
void determine_t_r(double w, double& t, double& r);

/// For the segment P1 -> P2 at width w: T and R perpendicular to it (lengths t and r), C
/// its unit direction. Every pointer may be null; that output is then skipped. A width above
/// 0 and up to 1 along an axis has t 0.5 and r 0, a hard one-pixel core; a negative or NaN
/// width t 1 and r 0. A segment no longer than ostrel_min_alw is not normalized: coincident
/// points give zero vectors, though t and r are still written.
MESHPANEL_POLYLINE_EXPORT
void make_T_R_C(const Point& P1, const Point& P2, Point* T, Point* R, Point* C, double w,
                const polyline_opt& options, double* fade_out, double* thickness_out,
                float* length_out);

/// The core thickness and fade radius that width w has on any segment off the axes: the
/// width table's, the fade scaled as the options say.
struct width_t_r {
    double t;  ///< core thickness, centre line to core edge
    double r;  ///< fade radius beyond the core
};

/// make_T_R_C's t and r before the segment's direction is known. A piece asks for the
/// same width at up to five segment ends; this is the part they share.
MESHPANEL_POLYLINE_EXPORT
width_t_r line_t_r(double w, const polyline_opt& options);

/// make_T_R_C for width w whose line_t_r is `tr`: the same vectors, bit for bit.
inline void segment_T_R_C(const Point& P1, const Point& P2, double w, width_t_r tr, Point* T, Point* R,
                          Point* C, double* fade_out, double* thickness_out) {
    double t = tr.t;
    double r = tr.r;
    Point D = P2 - P1;

    // A one-pixel line along an axis covers whole pixel rows or columns: a hard core one
    // pixel wide looks sharper than any fade, whatever the fade scaling asked for.
    if ((Point::negligible(D.x) || Point::negligible(D.y)) && w > 0 && w <= 1) {
        t = 0.5;
        r = 0.0;
    }

    if (thickness_out) *thickness_out = t;
    if (fade_out) *fade_out = r;

    D.normalize();
    if (C) *C = D;

    D.perpen();
    if (T) *T = D * t;
    if (R) *R = D * r;
}

}  // namespace meshpanel
