/*
 * Reads an image file through stb_image as linear float RGB. Writes linear RGB as Radiance RGBE
 * bytes: a header, then uncompressed scanlines of four bytes per pixel.
 */
#include "hdr_image.hpp"

// The decoder's own functions stay private to this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_HDR
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace cutting::host::look {

LinearImage ReadLinearImage(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    // Asking for 3 channels makes stb_image return RGB whatever the file holds, so the copy below
    // takes width·height·3 floats. The unique_ptr frees the buffer with stbi_image_free on every
    // path, including the throw.
    const std::unique_ptr<float, void (*)(void*)> data(stbi_loadf(path.c_str(), &width, &height, &channels, 3),
                                                       stbi_image_free);
    if (!data) throw std::invalid_argument("cannot read the image '" + path + "': " + stbi_failure_reason());
    LinearImage image;
    image.width = width;
    image.height = height;
    image.rgb.assign(data.get(), data.get() + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    return image;
}

std::string EncodeRadianceHdr(const LinearImage& image) {
    std::string bytes = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(image.height) + " +X " +
                        std::to_string(image.width) + "\n";
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.rgb.size() != 3 * pixels) throw std::invalid_argument("the picture's size does not match its pixels");
    bytes.reserve(bytes.size() + 4 * pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const float* p = image.rgb.data() + 3 * i;
        const float largest = std::max({p[0], p[1], p[2]});
        // The negated test sends NaN, negative and tiny maxima to the all-zero pixel, whose
        // exponent byte 0 reads back as black.
        if (!(largest >= 1e-32f)) {
            bytes.append(4, '\0');
            continue;
        }
        int exponent = 0;
        // frexp splits largest into m·2^e with m in [0.5, 1), so scale is 256·2^−e and the largest
        // channel lands in 128…255. For example, largest 3.0 gives m 0.75, e 2, scale 64, byte 192
        // and exponent byte 130. Negative channels become 0.
        const float scale = std::frexp(largest, &exponent) * 256.0f / largest;
        for (int c = 0; c < 3; ++c) bytes.push_back(static_cast<char>(static_cast<unsigned char>(std::max(0.0f, p[c]) * scale)));
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(exponent + 128)));
    }
    return bytes;
}

}  // namespace cutting::host::look
