// What happens to a ray at a facet: Snell's law, the Fresnel reflectance of
// unpolarised light and total internal reflection.
#pragma once

#include "solid/vec3.hpp"

#include <optional>

namespace cutting::host::optics {

using solid::Vec3;

// Fresnel reflectance of unpolarised light, (Rs + Rp)/2, for a ray meeting
// the boundary from a medium of index n1 into one of index n2 at an angle
// whose cosine is cosIncidence (0..1). 1 under total internal reflection.
double FresnelReflectance(double cosIncidence, double n1, double n2);

// The mirror direction of `direction` at a facet of unit normal `normal`
// (either orientation).
constexpr Vec3 Reflect(Vec3 direction, Vec3 normal) {
    return direction - (2.0 * Dot(direction, normal)) * normal;
}

// The refracted direction of unit `direction` crossing a facet of unit
// normal `normal` (either orientation) from index n1 into n2; nullopt under
// total internal reflection.
std::optional<Vec3> Refract(Vec3 direction, Vec3 normal, double n1, double n2);

// Critical angle of total internal reflection inside a medium of index n
// facing air, radians.
double CriticalAngle(double n);

}  // namespace cutting::host::optics
