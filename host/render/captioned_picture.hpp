// Pictures with words: a face-up view with a caption strip of figures under
// it, and a contact sheet of several labelled views.
#pragma once

#include "rgb_image.hpp"

#include <string>
#include <vector>

namespace cutting::host::render {

// `image` above a strip holding `lines` of text; the text scales with the
// image's width so it stays readable at any size.
RgbImage WithCaption(const RgbImage& image, const std::vector<std::string>& lines);

struct Tile {
    RgbImage image;
    std::string label;  // under the tile
};

// Tiles in rows of at most `columns`, each with its label, then `lines`
// of caption under the sheet.
RgbImage ContactSheet(const std::vector<Tile>& tiles, int columns, const std::vector<std::string>& lines);

}  // namespace cutting::host::render
