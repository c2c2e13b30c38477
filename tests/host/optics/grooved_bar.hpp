// A bar with a deep V-groove along its top, made by hand: a profile in the
// x–z plane drawn out 3 mm along y. Not convex, and steep enough that light
// leaving one wall of the groove crosses it and meets the other wall.
#pragma once

#include "solid/solid.hpp"

#include <cstdint>
#include <vector>

namespace fixtures {

inline cutting::host::solid::Solid GroovedBar() {
    namespace solid = cutting::host::solid;
    // Counter-clockwise in x (right) and z (up): a pointed keel, the girdle
    // corners, the two crests and the groove's floor between them.
    const double profile[][2] = {{0.0, -1.6}, {2.0, 0.0}, {1.0, 1.5}, {0.0, 0.1}, {-1.0, 1.5}, {-2.0, 0.0}};
    constexpr std::uint32_t kCorners = 6;
    std::vector<solid::Vec3> v;
    for (const double y : {-1.5, 1.5}) {
        for (const auto& [x, z] : profile) v.push_back({x, y, z});
    }
    std::vector<solid::FaceLoop> faces;
    faces.push_back({0, 1, 2, 3, 4, 5});    // the end facing −y
    faces.push_back({11, 10, 9, 8, 7, 6});  // the end facing +y
    for (std::uint32_t k = 0; k < kCorners; ++k) {
        const std::uint32_t next = (k + 1) % kCorners;
        faces.push_back({k, k + kCorners, next + kCorners, next});
    }
    return solid::BuildSolid(std::move(faces), std::move(v));
}

}  // namespace fixtures
