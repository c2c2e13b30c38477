// Animated WebP files (Debian's libwebp): lossless frames shown one after
// another in an endless loop. Only in builds that have libwebp
// (CUTTING_HAVE_WEBP); the 32-bit and Windows builds have none.
#pragma once

#include "render/rgb_image.hpp"

#include <string>
#include <vector>

namespace cutting::host::look {

// The bytes of an animated WebP showing `frames` (all of one size) for
// `frameMs` milliseconds each. Throws std::invalid_argument for no frames,
// frames of differing or zero size or a duration below 1 ms, and
// std::runtime_error when libwebp fails.
std::string EncodeAnimatedWebp(const std::vector<render::RgbImage>& frames, int frameMs);

}  // namespace cutting::host::look
