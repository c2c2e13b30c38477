// Where a ray inside a convex stone leaves it: the nearest facet plane it
// heads out through. One pass over the plane table, four planes at a time.
#pragma once

#include "optical_stone.hpp"

#include <cstdint>

namespace cutting::host::optics {

struct PlaneHit {
    std::int32_t facet = -1;  // -1: no plane ahead
    double t = 0.0;           // distance along the (unit) direction, mm
};

// The plane with the smallest t = (offset − n·p)/(n·d) among those with
// n·d > 0. Inside a convex stone that is the facet the ray leaves through.
PlaneHit NearestPlaneAhead(const PlaneTable& planes, Vec3 p, Vec3 d);

// The same in two SSE2 lanes, as on processors without AVX2 (which
// NearestPlaneAhead uses where it finds it).
PlaneHit NearestPlaneAheadBaseline(const PlaneTable& planes, Vec3 p, Vec3 d);

// The same by a plain loop, one plane at a time, dividing for every plane.
PlaneHit NearestPlaneAheadPlain(const PlaneTable& planes, Vec3 p, Vec3 d);

// Whether q lies inside the facet's polygon by at least `margin`.
bool InsideFacet(const OpticalStone& stone, const Facet& facet, Vec3 q, double margin);

}  // namespace cutting::host::optics
