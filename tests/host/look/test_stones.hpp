// Small stones and lightings for the look renderer's tests.
#pragma once

#include "look/lighting.hpp"
#include "look/hdr_image.hpp"
#include "solid/solid.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fixtures {

namespace solid = cutting::host::solid;

// A block 2a × 2b × height, centred on the origin, faces turned outward.
inline solid::Solid Block(double a, double b, double height) {
    const double h = height / 2;
    std::vector<solid::Vec3> v{{-a, -b, -h}, {a, -b, -h}, {a, b, -h}, {-a, b, -h},
                               {-a, -b, h},  {a, -b, h},  {a, b, h},  {-a, b, h}};
    std::vector<solid::FaceLoop> faces{{4, 5, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    return solid::BuildSolid(std::move(faces), std::move(v));
}

// A lighting of the same grey radiance in every direction, as an image file.
inline cutting::host::look::Lighting UniformLighting(float radiance) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("look-uniform-" + std::to_string(radiance) + ".hdr")).string();
    const std::vector<float> pixels(8 * 4 * 3, radiance);
    std::ofstream(path, std::ios::binary) << cutting::host::look::EncodeRadianceHdr({8, 4, pixels});
    auto lighting = cutting::host::look::Lighting::Named(path);
    std::filesystem::remove(path);
    return lighting;
}

}  // namespace fixtures
