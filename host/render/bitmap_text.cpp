/*
 * Measures and draws single lines of text with stb_easy_font, which emits each glyph as
 * axis-aligned quads. Each quad is scaled by a whole-number factor and painted as a filled
 * rectangle. Text is first reduced to printable ASCII, so width and drawing see the same
 * characters.
 */
#include "bitmap_text.hpp"

#include <cmath>
#include <string>
#include <vector>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_easy_font.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace cutting::host::render {

namespace {

constexpr int kFontLineHeight = 12;  // the quad font's units per line

// The font knows printable ASCII; anything else is drawn as '?'.
std::string Printable(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    }
    return s;
}

struct QuadVertex {
    float x, y, z;
    unsigned char colour[4];
};

}  // namespace

int TextLineHeight(int scale) { return kFontLineHeight * scale; }

int TextWidth(std::string_view text, int scale) {
    std::string s = Printable(text);
    return stb_easy_font_width(s.data()) * scale;
}

void DrawText(RgbImage& image, int x, int y, std::string_view text, int scale, Rgb colour) {
    std::string s = Printable(text);
    // The vertex buffer is sized per character with slack. stb_easy_font writes at most the byte
    // budget passed to it and returns the number of quads written.
    std::vector<QuadVertex> quads(s.size() * 70 * 4 + 16);
    const int count = stb_easy_font_print(0.0f, 0.0f, s.data(), nullptr, quads.data(),
                                          static_cast<int>(quads.size() * sizeof(QuadVertex)));
    for (int q = 0; q < count; ++q) {
        // In stb_easy_font quads, vertices 0 and 2 are opposite corners, so together they give the
        // quad's box.
        const QuadVertex& a = quads[static_cast<std::size_t>(q) * 4];
        const QuadVertex& c = quads[static_cast<std::size_t>(q) * 4 + 2];
        // Font units are multiplied by scale and rounded, then offset by (x, y). FillRect clips
        // whatever falls off the image.
        const int x0 = x + static_cast<int>(std::lround(a.x * static_cast<float>(scale)));
        const int y0 = y + static_cast<int>(std::lround(a.y * static_cast<float>(scale)));
        const int x1 = x + static_cast<int>(std::lround(c.x * static_cast<float>(scale)));
        const int y1 = y + static_cast<int>(std::lround(c.y * static_cast<float>(scale)));
        image.FillRect(x0, y0, x1 - x0, y1 - y0, colour);
    }
}

}  // namespace cutting::host::render
