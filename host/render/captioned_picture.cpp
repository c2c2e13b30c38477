/*
 * Lays out pictures with text: a caption strip added below an image, and a grid of labelled tiles
 * that then gets its own caption. Text scale grows with picture width. Both layouts paint dark ink
 * on light paper through DrawText and RgbImage::Paste.
 */
#include "captioned_picture.hpp"

#include "bitmap_text.hpp"

#include <algorithm>

namespace cutting::host::render {

namespace {

constexpr Rgb kPaper{250, 250, 247};
constexpr Rgb kInk{20, 22, 28};

// One scale step per 320 pixels of width, held to 1..4: 640 gives 2, 100 gives 1 and 2000 gives 4.
int TextScale(int width) { return std::clamp(width / 320, 1, 4); }

void DrawLines(RgbImage& image, int x, int y, const std::vector<std::string>& lines, int scale) {
    for (const std::string& line : lines) {
        DrawText(image, x, y, line, scale, kInk);
        y += TextLineHeight(scale);
    }
}

}  // namespace

RgbImage WithCaption(const RgbImage& image, const std::vector<std::string>& lines) {
    const int scale = TextScale(image.width);
    const int pad = 4 * scale;
    // One line height per line plus padding above and below. With no lines, the strip is just the
    // padding.
    const int strip = static_cast<int>(lines.size()) * TextLineHeight(scale) + 2 * pad;
    int width = image.width;
    // The canvas widens when a caption line is longer than the image is wide, and the image is
    // then centred.
    for (const std::string& line : lines) width = std::max(width, TextWidth(line, scale) + 2 * pad);
    RgbImage out(width, image.height + strip, kPaper);
    out.Paste(image, (width - image.width) / 2, 0);
    DrawLines(out, pad, image.height + pad, lines, scale);
    return out;
}

RgbImage ContactSheet(const std::vector<Tile>& tiles, int columns, const std::vector<std::string>& lines) {
    // With no tiles, the caption goes under a blank 16 × 16 paper square.
    if (tiles.empty()) return WithCaption(RgbImage(16, 16, kPaper), lines);
    // The grid is laid out from the first tile's size. Larger tiles are clipped or overlap when
    // pasted.
    const int tileWidth = tiles.front().image.width;
    const int tileHeight = tiles.front().image.height;
    // Text is scaled as for a picture twice one tile's width, so labels stay readable in a sheet
    // of small tiles.
    const int scale = TextScale(tileWidth * 2);
    const int gap = 4 * scale;
    const int labelHeight = TextLineHeight(scale) + gap;
    // For example, 5 tiles with columns 3 give 2 rows, and the second row holds 2 tiles.
    columns = std::clamp(columns, 1, static_cast<int>(tiles.size()));
    const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
    const int width = columns * (tileWidth + gap) + gap;
    const int height = rows * (tileHeight + labelHeight + gap) + gap;
    RgbImage sheet(width, height, kPaper);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        const int x = gap + column * (tileWidth + gap);
        const int y = gap + row * (tileHeight + labelHeight + gap);
        sheet.Paste(tiles[i].image, x, y);
        // The label sits half a gap below its tile, inside the label band.
        DrawText(sheet, x, y + tileHeight + gap / 2, tiles[i].label, scale, kInk);
    }
    return WithCaption(sheet, lines);
}

}  // namespace cutting::host::render
