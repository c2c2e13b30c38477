// Reading a face-up view's pixels back as light: which pixels lie inside
// the stone's outline, and the radiance an 8-bit level stands for.
#pragma once

#include "png_pixels.hpp"
#include "render/face_up_views.hpp"

#include <cmath>
#include <cstdint>

namespace test_support {

// The picture is a dark slate outside the outline.
inline bool InsideOutline(const RgbPixel& pixel) {
    using cutting::host::render::kOutside;
    return pixel != RgbPixel{kOutside.r, kOutside.g, kOutside.b};
}

// Levels are 255·v^(1/2.2), rounded.
inline double Radiance(std::uint8_t level) { return std::pow(level / 255.0, 2.2); }

// The largest error of a radiance read back from a level: half a level at
// the steepest point of the curve.
inline constexpr double kLevelError = 0.5 * 2.2 / 255.0;

}  // namespace test_support
