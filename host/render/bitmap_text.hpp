// Text drawn into an RgbImage with stb's quad font, scaled by whole pixels.
#pragma once

#include "rgb_image.hpp"

#include <string_view>

namespace cutting::host::render {

// Height of one line of text at `scale`, pixels.
int TextLineHeight(int scale);

// Width of `text` at `scale`, pixels.
int TextWidth(std::string_view text, int scale);

// Draws one line of ASCII text with its top-left corner at (x, y).
void DrawText(RgbImage& image, int x, int y, std::string_view text, int scale, Rgb colour);

}  // namespace cutting::host::render
