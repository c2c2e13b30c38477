// A round stone of sixteen sides made by hand: a table, sixteen crown
// facets, a girdle band and sixteen pavilion facets meeting at a culet,
// with its facets facing the azimuths k·22.5° (0° along +x).
#pragma once

#include "solid/solid.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace fixtures {

namespace solid = cutting::host::solid;

// Radius 1 to the middle of the girdle's sides.
inline solid::Solid RoundStone(double pavilionDeg, double crownDeg = 34.5, double table = 0.53,
                               double girdle = 0.02) {
    constexpr int kSides = 16;
    constexpr double kPi = 3.14159265358979323846;
    const double corner = 1.0 / std::cos(kPi / kSides);  // corner radius for apothem 1
    const double crownHeight = (1.0 - table) * std::tan(crownDeg * kPi / 180.0);
    const double depth = std::tan(pavilionDeg * kPi / 180.0);
    std::vector<solid::Vec3> v;
    // Corners sit between the facet azimuths.
    const auto ring = [&](double radius, double z) {
        for (int k = 0; k < kSides; ++k) {
            const double a = (k + 0.5) * 2.0 * kPi / kSides;
            v.push_back({radius * corner * std::cos(a), radius * corner * std::sin(a), z});
        }
    };
    ring(table, girdle / 2 + crownHeight);  // 0..15 table
    ring(1.0, girdle / 2);                  // 16..31 girdle top
    ring(1.0, -girdle / 2);                 // 32..47 girdle bottom
    v.push_back({0.0, 0.0, -girdle / 2 - depth});  // 48 culet
    std::vector<solid::FaceLoop> faces;
    solid::FaceLoop top;
    for (std::uint32_t k = 0; k < kSides; ++k) top.push_back(k);
    faces.push_back(top);
    for (std::uint32_t k = 0; k < kSides; ++k) {
        const std::uint32_t n = (k + 1) % kSides;
        faces.push_back({k, 16 + k, 16 + n, n});            // crown
        faces.push_back({16 + k, 32 + k, 32 + n, 16 + n});  // girdle
        faces.push_back({32 + k, 48, 32 + n});              // pavilion
    }
    return solid::BuildSolid(std::move(faces), std::move(v));
}

}  // namespace fixtures
