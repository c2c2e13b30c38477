/*
 * Converts between Windows-1252 bytes and UTF-8 text, with a small UTF-8 encoder and a strict
 * decoder as helpers. Both directions share one table for bytes 0x80 to 0x9F. Bytes 0xA0 to 0xFF
 * match the code point of the same value, so only that range needs a lookup. Each direction works
 * one byte or one sequence at a time and never fails: anything it cannot carry over becomes '?' or
 * a space.
 */
#include "windows1252.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace cutting::host::designs {

namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one, two or three bytes and has no four-byte form, so c must be below 0x10000. For
// example, 0xE9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point of the UTF-8 sequence at text[i] and its length; length 0
// for bytes that are not valid UTF-8.
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, 1};
    std::size_t n = 0;
    char32_t min = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4
    // would reach past U+10FFFF, so both fall to the invalid branch.
    if (lead >= 0xC2 && lead <= 0xDF) n = 2, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4, min = 0x10000;
    else return {0, 0};
    if (i + n > text.size()) return {0, 0};
    // The mask keeps the payload bits of the lead byte: 0x1F for n = 2, 0x0F for n = 3, 0x07 for n
    // = 4.
    char32_t c = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong encodings (below the least value for that length), values beyond Unicode,
    // and UTF-16 surrogate halves.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {c, n};
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    for (const char raw : bytes) {
        const auto b = static_cast<unsigned char>(raw);
        // Control bytes, including tab and newline, become spaces.
        if (b < 0x20 || b == 0x7F) out += ' ';
        else if (b < 0x80) out += static_cast<char>(b);
        else if (b < 0xA0) AppendUtf8(out, kHighControls[b - 0x80] ? kHighControls[b - 0x80] : U'?');
        else AppendUtf8(out, b);
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = DecodeUtf8(text, i);
        // An invalid byte advances by one, so each bad byte gives its own '?' and decoding picks
        // up again at the next byte.
        i += length ? length : 1;
        if (length == 0) {
            out += '?';
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            out += ' ';
        } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
        } else {
            char byte = '?';
            // Linear search of the 32 entries. Here c is above 0xFF, so the zero entries never
            // match.
            for (std::size_t k = 0; k < kHighControls.size(); ++k)
                if (kHighControls[k] == c) byte = static_cast<char>(0x80 + k);
            out += byte;
        }
    }
    return out;
}

}  // namespace cutting::host::designs
