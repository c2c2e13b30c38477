// The stone seen face-up: one traced pixel light per pixel of a square
// image, rows spread over threads.
#pragma once

#include "optical_stone.hpp"
#include "pixel_light.hpp"
#include "pixel_trace.hpp"
#include "sky.hpp"

#include <cstddef>
#include <vector>

namespace cutting::host::optics {

struct FaceUpSettings {
    int size = 512;          // pixels along each side
    double index = 2.41726;  // refractive index of the stone
    Sky sky;
    TraceLimits limits;
    unsigned threads = 1;
    bool general = false;    // test every polygon even for a convex stone
};

struct FaceUpImage {
    int size = 0;
    double halfFrame = 0.0;  // the image spans [-halfFrame, halfFrame] mm in x and y
    std::vector<PixelLight> pixels;  // row-major; row 0 at the top (+y), column 0 at the left (−x)

    double X(int column) const;
    double Y(int row) const;
    const PixelLight& At(int column, int row) const {
        return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column)];
    }
};

// Traces every pixel through the pixel's centre. Each row is traced by one
// thread from left to right, so the result does not depend on the thread
// count. A stone that is not convex takes the general path.
FaceUpImage TraceFaceUp(const OpticalStone& stone, const FaceUpSettings& settings);

}  // namespace cutting::host::optics
