// The convex solid bounded by a set of facet planes: the intersection of
// their half-spaces, computed by cutting a large cube with each plane in
// turn (convex polygon clipping in double precision with a relative
// tolerance), then settling every vertex on the planes that meet there.
//
// Planes that coincide (within the tolerance) make one face; planes that do
// not reach the solid make none and are reported.
#pragma once

#include "solid/solid.hpp"
#include "solid/vec3.hpp"

#include <span>
#include <string>
#include <vector>

namespace cutting::host::designs {

// The half-space Dot(normal, x) <= distance; `normal` is a unit vector.
struct Plane {
    solid::Vec3 normal;
    double distance = 0.0;
};

struct Intersection {
    solid::Solid solid;
    std::vector<int> planeOfFace;      // for every face of the solid, the plane it lies in
    std::vector<int> idlePlanes;       // planes that make no face: outside the solid or coinciding with another
};

// Relative tolerance of the clipping: a distance this fraction of the
// planes' largest distance from the origin counts as zero.
inline constexpr double kClipTolerance = 1e-8;

// The cube cut first has half-edge kCubeFactor times the largest plane
// distance; a solid still touching it is unbounded.
inline constexpr double kCubeFactor = 1e4;

// Intersects the half-spaces. Throws DesignError when there is no plane,
// a plane is not finite or its normal not a unit vector, the planes leave
// the solid unbounded (naming the open directions), leave nothing, or
// leave a solid without volume.
Intersection IntersectHalfspaces(std::span<const Plane> planes);

}  // namespace cutting::host::designs
