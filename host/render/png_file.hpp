// PNG encoding of an RgbImage (stb_image_write), in memory.
#pragma once

#include "rgb_image.hpp"

#include <string>

namespace cutting::host::render {

// The PNG file's bytes.
std::string EncodePng(const RgbImage& image);

}  // namespace cutting::host::render
