// A PNG file read back into 8-bit RGB pixels, for tests that hold pictures
// to the figures they show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

using RgbPixel = std::array<std::uint8_t, 3>;

struct RgbPixels {
    int width = 0;
    int height = 0;
    std::vector<RgbPixel> pixels;  // row-major from the top-left corner

    const RgbPixel& At(int column, int row) const {
        return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)];
    }
};

// Throws std::runtime_error when `bytes` is not a PNG image.
RgbPixels DecodePng(const std::string& bytes);
RgbPixels ReadPng(const std::string& path);

// The `width` × `height` pixels whose top-left corner is at (left, top).
RgbPixels Crop(const RgbPixels& image, int left, int top, int width, int height);

}  // namespace test_support
