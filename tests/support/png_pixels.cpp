/*
 * Decodes PNG bytes into 8-bit RGB pixels with stb_image, reads a file's bytes for that decoder,
 * and cuts rectangles out of decoded pictures. ReadPng hands its bytes to DecodePng, and Crop
 * works on any decoded result.
 */
#include "png_pixels.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace test_support {

RgbPixels DecodePng(const std::string& bytes) {
    int width = 0, height = 0, channels = 0;
    // Asking for 3 channels makes stb_image convert grey or alpha pictures to RGB, so the buffer
    // holds width·height·3 bytes.
    const std::unique_ptr<stbi_uc, void (*)(void*)> data(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                              &height, &channels, 3),
        stbi_image_free);
    if (!data) throw std::runtime_error(std::string("not a PNG image: ") + stbi_failure_reason());
    RgbPixels image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Pixel i takes bytes 3i to 3i+2; pixel 2 takes bytes 6, 7 and 8.
        std::copy_n(data.get() + 3 * i, 3, image.pixels[i].begin());
    }
    return image;
}

RgbPixels ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return DecodePng(bytes.str());
}

RgbPixels Crop(const RgbPixels& image, int left, int top, int width, int height) {
    // For a 4×4 picture, a 2×2 crop at (3, 3) throws, since 3 + 2 > 4.
    if (left < 0 || top < 0 || left + width > image.width || top + height > image.height) {
        throw std::runtime_error("the crop reaches outside the picture");
    }
    RgbPixels part;
    part.width = width;
    part.height = height;
    for (int row = top; row < top + height; ++row) {
        for (int column = left; column < left + width; ++column) part.pixels.push_back(image.At(column, row));
    }
    return part;
}

}  // namespace test_support
