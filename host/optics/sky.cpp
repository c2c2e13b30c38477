/*
 * Books where light leaving the stone goes, for each sky. A fixed set of spotlight discs is drawn
 * once from a seeded splitmix64 sequence and shared by all callers. AddExit takes each leaving
 * ray's direction and weight and adds it to the spotlight tallies and then to exactly one of leak,
 * head, or the three dome skies with an elevation band.
 */
#include "sky.hpp"

#include <cmath>
#include <numbers>

namespace cutting::host::optics {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
const double kSinElevation45 = std::sin(45.0 * kDegree);
const double kSinElevation75 = std::sin(75.0 * kDegree);
const double kCosSpotRadius = std::cos(kSpotRadiusDeg * kDegree);
// No disc reaches outside this band of upward components.
const double kSpotBandLow = std::sin((kSpotLowestDeg - kSpotRadiusDeg) * kDegree);
const double kSpotBandHigh = std::sin((kSpotHighestDeg + kSpotRadiusDeg) * kDegree);

// splitmix64: a fixed, portable sequence of 64-bit numbers.
struct SplitMix64 {
    unsigned long long state;
    unsigned long long Next() {
        unsigned long long z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // The top 53 bits scaled by 2^-53 give a double in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
};

std::array<Vec3, kSpotCount> MakeSpotCentres() {
    // Uniform over the band of the sphere between the two elevations.
    SplitMix64 random{kSpotSeed};
    const double zLow = std::sin(kSpotLowestDeg * kDegree);
    const double zHigh = std::sin(kSpotHighestDeg * kDegree);
    std::array<Vec3, kSpotCount> centres{};
    for (Vec3& c : centres) {
        // Drawing z uniformly spreads centres evenly by area, since a sphere band's area is
        // proportional to its height.
        const double z = zLow + (zHigh - zLow) * random.Uniform();
        const double azimuth = 2.0 * std::numbers::pi * random.Uniform();
        const double r = std::sqrt(1.0 - z * z);
        c = {r * std::cos(azimuth), r * std::sin(azimuth), z};
    }
    return centres;
}

}  // namespace

std::string_view SkyModelName(SkyModel model) {
    switch (model) {
        case SkyModel::Iso: return "iso";
        case SkyModel::Cos: return "cos";
        case SkyModel::Sc2: return "sc2";
    }
    return "";
}

double SkyRadiance(SkyModel model, double dz) {
    switch (model) {
        case SkyModel::Iso: return 1.0;
        case SkyModel::Cos: return dz;
        // This is sin of twice the elevation: dz = sin 45° gives 1, its peak.
        case SkyModel::Sc2: return 2.0 * dz * std::sqrt(1.0 - dz * dz);
    }
    return 0.0;
}

const std::array<Vec3, kSpotCount>& SpotCentres() {
    // Built on first use, once, and the same array is returned after that.
    static const std::array<Vec3, kSpotCount> centres = MakeSpotCentres();
    return centres;
}

namespace {

bool InSpot(Vec3 d) {
    for (const Vec3& c : SpotCentres()) {
        if (Dot(c, d) >= kCosSpotRadius) return true;
    }
    return false;
}

}  // namespace

void Sky::AddExit(PixelLight& light, Vec3 d, double w) const {
    const double dz = d.z;
    // Spot tallies come before the leak and head returns, so spot weight is also counted in one
    // other share. Rays outside the band skip the disc scan.
    if (spots && dz >= kSpotBandLow && dz <= kSpotBandHigh) {
        if (InSpot(d)) light.spot += w;
        if (mirroredSpots) {
            if (InSpot({-d.x, d.y, dz})) light.spotMirrored[0] += w;
            if (InSpot({d.x, -d.y, dz})) light.spotMirrored[1] += w;
            if (InSpot({-d.x, -d.y, dz})) light.spotMirrored[2] += w;
        }
    }
    if (dz <= 0.0) {
        light.leak += w;
        return;
    }
    // Strictly inside the disc: a head of no width takes nothing, not even
    // the rays that leave straight up.
    if (dz > cosHead) {
        light.head += w;
        return;
    }
    light.iso += w;
    light.cos += w * dz;
    light.sc2 += w * 2.0 * dz * std::sqrt(1.0 - dz * dz);
    // For example, dz = 0.8 lies between sin 45° ≈ 0.707 and sin 75° ≈ 0.966, so it counts as mid.
    if (dz < kSinElevation45) {
        light.low += w;
    } else if (dz < kSinElevation75) {
        light.mid += w;
    } else {
        light.high += w;
    }
}

Sky DomeSky(double headHalfAngleDeg, bool spots) {
    // A 0° head gives cosHead = 1, and no dz exceeds that.
    return Sky{std::cos(headHalfAngleDeg * kDegree), spots};
}

}  // namespace cutting::host::optics
