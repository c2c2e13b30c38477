/*
 * Encodes an RgbImage as PNG bytes in memory through stb_image_write, whose output callback
 * appends each chunk to a string. The writer's implementation is compiled here, as static
 * functions and without stdio.
 */
#include "png_file.hpp"

#include <stdexcept>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace cutting::host::render {

namespace {

// Write callback for stb. context is the std::string being filled, and each chunk is appended in
// order.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string EncodePng(const RgbImage& image) {
    std::string bytes;
    // Three components per pixel and a stride of width × 3 bytes match RgbImage's packed rows. A
    // zero return from stb means failure and becomes an exception.
    if (!stbi_write_png_to_func(Append, &bytes, image.width, image.height, 3, image.pixels.data(), image.width * 3)) {
        throw std::runtime_error("the picture could not be encoded as PNG");
    }
    return bytes;
}

}  // namespace cutting::host::render
