// An 8-bit RGB picture, row 0 at the top.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cutting::host::render {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // r, g, b per pixel, row-major

    RgbImage() = default;
    // Every pixel takes the fill colour. Sizes are multiplied as size_t, so a 4096 × 4096 picture
    // takes 50,331,648 bytes.
    RgbImage(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) {
        for (std::size_t i = 0; i < pixels.size(); i += 3) {
            pixels[i] = fill.r;
            pixels[i + 1] = fill.g;
            pixels[i + 2] = fill.b;
        }
    }

    void Set(int x, int y, Rgb c) {
        // Writes outside the image are dropped, which lets FillRect, Paste and text drawing clip
        // at the edges.
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        pixels[i] = c.r;
        pixels[i + 1] = c.g;
        pixels[i + 2] = c.b;
    }

    // Unlike Set, there is no bounds check. Callers must keep x and y inside the image.
    Rgb Get(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    void FillRect(int x0, int y0, int w, int h, Rgb c) {
        // The loops run over the rectangle clipped to the image. A zero or negative w or h draws
        // nothing.
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y) {
            for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) Set(x, y, c);
        }
    }

    // Copies `other` with its top-left corner at (x0, y0).
    void Paste(const RgbImage& other, int x0, int y0) {
        for (int y = 0; y < other.height; ++y) {
            // Every source pixel is written through Set, so parts landing outside this image are
            // clipped.
            for (int x = 0; x < other.width; ++x) Set(x0 + x, y0 + y, other.Get(x, y));
        }
    }
};

}  // namespace cutting::host::render
