// A picture inlined in a page or an SVG: "data:image/png;base64,...".
#pragma once

#include "rgb_image.hpp"

#include <string>
#include <string_view>

namespace cutting::host::render {

// Standard base64 (RFC 4648, with '=' padding).
std::string Base64(std::string_view bytes);

// The picture as a PNG data URI.
std::string PngDataUri(const RgbImage& image);

}  // namespace cutting::host::render
