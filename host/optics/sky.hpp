// The light around the stone, fixed in the room whatever the stone's tilt.
//
// The dome: black below the horizon (leakage), black in the viewer's head (a
// disc of a given half-angle about the zenith), otherwise sky of radiance 1
// (ISO), d_z (COS) or 2·d_z·√(1 − d_z²) (SC2), where d_z is the upward
// component of the unit direction a ray leaves in.
//
// The spotlight sky, for fire: kSpotCount small discs of radiance 1, with
// centres drawn from a fixed seed between 20° and 75° of elevation (so
// always above the horizon and outside any head up to 15°), black elsewhere.
#pragma once

#include "pixel_light.hpp"
#include "solid/vec3.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace cutting::host::optics {

using solid::Vec3;

enum class SkyModel { Iso, Cos, Sc2 };

// "iso", "cos", "sc2"
std::string_view SkyModelName(SkyModel model);

// Radiance of the dome sky at upward component dz, 0 < dz ≤ cos(head).
double SkyRadiance(SkyModel model, double dz);

inline constexpr std::size_t kSpotCount = 40;
inline constexpr double kSpotRadiusDeg = 3.0;
inline constexpr double kSpotLowestDeg = 20.0;
inline constexpr double kSpotHighestDeg = 75.0;
inline constexpr unsigned long long kSpotSeed = 0x5eedf12eULL;

// The spotlight sky's disc centres, unit vectors, the same on every run.
const std::array<Vec3, kSpotCount>& SpotCentres();

struct Sky {
    double cosHead = 0.984807753012208;  // cos 10°
    bool spots = false;                  // also look up the spotlight sky
    bool mirroredSpots = false;          // ... and for the mirrored exit directions too

    // Books a ray of weight w leaving the stone in unit direction d.
    void AddExit(PixelLight& light, Vec3 d, double w) const;
};

// A sky whose head is a disc of `headHalfAngleDeg` about the zenith.
Sky DomeSky(double headHalfAngleDeg, bool spots);

}  // namespace cutting::host::optics
