/*
 * Encodes bytes as base64 and wraps a PNG-encoded picture in a data URI for inline use.
 */
#include "data_uri.hpp"

#include "png_file.hpp"

#include <cstdint>

namespace cutting::host::render {

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Output is 4 characters per started group of 3 bytes: 4 bytes give 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t a = static_cast<unsigned char>(bytes[i]);
        // Bytes past the end are read as zero, and their output digits are replaced by padding
        // below.
        const std::uint32_t b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        const std::uint32_t c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0u;
        const std::uint32_t triple = (a << 16) | (b << 8) | c;
        out += kDigits[(triple >> 18) & 63];
        out += kDigits[(triple >> 12) & 63];
        // With one byte left, both final characters are '=', so "M" gives "TQ==". With two bytes
        // left, only the last character is '='.
        out += i + 1 < bytes.size() ? kDigits[(triple >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[triple & 63] : '=';
    }
    return out;
}

std::string PngDataUri(const RgbImage& image) { return "data:image/png;base64," + Base64(EncodePng(image)); }

}  // namespace cutting::host::render
