// The stone seen face-up with every pixel's light kept: the full record a
// test compares with the reference tracer, or a benchmark counts segments
// in. The commands trace through TraceLight, which keeps only sums and
// levels.
#pragma once

#include "face_up_scan.hpp"
#include "optical_stone.hpp"
#include "pixel_light.hpp"

#include <cstddef>
#include <vector>

namespace cutting::host::optics {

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

// Traces every pixel through the pixel's centre (the fundamental region
// only, mirrored, where the settings allow it). The result does not depend
// on the thread count.
FaceUpImage TraceFaceUp(const OpticalStone& stone, const FaceUpSettings& settings);

}  // namespace cutting::host::optics
