/*
 * Reads and writes GemCad text designs. Reader splits the text into lines after an optional
 * byte-order mark and a "GemCad" header, and dispatches each line on a one-letter keyword to the
 * gear, symmetry, refractive index, title, footnote and facet readers. open_ lets a line without a
 * keyword continue the latest facet line, and a bare numeric line before any facet is taken as a
 * gear. Free text goes through CleanText into UTF-8 without control characters. WriteGemCad writes
 * the records in a fixed order with CRLF endings, writes facet numbers exactly, wraps long facet
 * lines into continuation lines, and condenses titles and footnotes with the size footnote last.
 */
#include "gemcad.hpp"

#include "design_error.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace cutting::host::designs {

namespace {

// Footnotes starting with this carry the unit, which is read into unitMm and not kept as text.
constexpr std::string_view kSizePrefix = kUnitFootnotePrefix;

// CR and LF are not blanks here, because Read splits lines at them before anything is trimmed or
// split.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Splits at runs of blanks.
std::vector<std::string_view> Tokens(std::string_view s) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
        if (i > start) tokens.push_back(s.substr(start, i - start));
    }
    return tokens;
}

// The length of a valid UTF-8 sequence at s[i], 0 when there is none.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    std::uint32_t min = 0;
    // Lead bytes C0, C1, F5 and above, and any continuation byte, give 0; `min` is the smallest
    // code point each length may carry, so overlong forms are refused.
    if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    // 0x7F >> n keeps the lead byte's payload of 5, 4 or 3 bits. For E2 88 92, cp goes 2, then
    // 0x88, then 0x2212, and 3 is returned.
    std::uint32_t cp = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Surrogates and values past U+10FFFF are refused as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Free text as valid UTF-8 without control characters: valid UTF-8 stays,
// any other byte is read as Latin-1 (GemCad for Windows writes Windows-1252),
// control characters become '?'.
std::string CleanText(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size();) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c < 0x80) {
            // ASCII control bytes and DEL become spaces, and the final trim removes those at the
            // ends.
            out += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = Utf8Length(raw, i); n > 0) {
            out.append(raw.substr(i, n));
            i += n;
        } else {
            // A byte from 0x80 to 0x9F that starts no valid sequence becomes '?'; a byte from 0xA0
            // to 0xFF is written as the same code point in two bytes, e.g. 0xE9 as C3 A9.
            if (c < 0xA0) {
                out += '?';
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
            ++i;
        }
    }
    return std::string(Trim(out));
}

// A token in quotes for messages, cut short and cleaned.
std::string Shown(std::string_view token) {
    // The cut is by bytes and may split a UTF-8 sequence; CleanText then reads the leftover bytes
    // as single bytes.
    std::string text = CleanText(token.substr(0, 24));
    if (token.size() > 24) text += "...";
    return "'" + text + "'";
}

// U+2212, the minus sign some files write for '-'.
constexpr std::string_view kMinusSign = "\xE2\x88\x92";

std::optional<double> ReadNumber(std::string_view token) {
    // The rewritten token points into `minus`, which lives until the function returns.
    std::string minus;
    if (token.substr(0, kMinusSign.size()) == kMinusSign) {
        minus.push_back('-');
        minus.append(token.substr(kMinusSign.size()));
        token = minus;
    }
    // from_chars accepts no leading '+', so one is dropped.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    double value = 0.0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    // The whole token must be a number. from_chars also reads "inf" and "nan", and the callers'
    // finiteness and range checks refuse them.
    if (ec != std::errc() || ptr != end || token.empty()) return std::nullopt;
    return value;
}

// Only the first character is looked at, to spot a value glued to a keyword; the reader that takes
// the value checks it fully.
bool StartsNumber(std::string_view s) {
    return !s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-' || s[0] == '.' ||
                          s[0] == '+' || s.substr(0, kMinusSign.size()) == kMinusSign);
}

// A case-insensitive test of the first six letters only, so "GemCad5.0" and "GEMCAD 4" both pass.
bool StartsWithGemCad(std::string_view line) {
    constexpr std::string_view kWord = "gemcad";
    if (line.size() < kWord.size()) return false;
    for (std::size_t i = 0; i < kWord.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != kWord[i]) return false;
    return true;
}

// Single use: Read moves design_ out at the end.
class Reader {
public:
    Reader(std::string_view source) : source_(source) {}

    // "file:12: what", or "line 12: what" for text without a file name.
    [[noreturn]] void Fail(const std::string& what) const {
        if (source_.empty()) throw DesignError(fmt::format("line {}: {}", line_, what));
        throw DesignError(fmt::format("{}:{}: {}", source_, line_, what));
    }

    // "file: what", or "what" alone for text without a file name.
    [[noreturn]] void FailWhole(const std::string& what) const {
        if (source_.empty()) throw DesignError(what);
        throw DesignError(fmt::format("{}: {}", source_, what));
    }

    Design Read(std::string_view text) {
        // A UTF-8 byte-order mark is skipped.
        if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        bool headerSeen = false;
        std::size_t pos = 0;
        // `<=` lets the empty line after a trailing break be looked at; it is blank and skipped,
        // and so is empty text, which then fails as having no header.
        while (pos <= text.size()) {
            std::size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(pos, end - pos);
            ++line_;
            // CR LF counts as one break, so line_ matches the lines an editor shows; a lone CR or
            // LF also ends a line.
            if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
            pos = end + 1;
            const std::string_view trimmed = Trim(line);
            if (trimmed.empty()) continue;
            if (!headerSeen) {
                if (!StartsWithGemCad(trimmed))
                    FailWhole("not a GemCad text design: its first line should read 'GemCad' and a version");
                headerSeen = true;
                // The version is what follows the six letters, so "GemCad 5.0" gives "5.0".
                design_.version = CleanText(trimmed.substr(6));
                continue;
            }
            ReadLine(trimmed);
            if (end >= text.size()) break;
        }
        if (!headerSeen)
            FailWhole("not a GemCad text design: the file is empty");
        if (design_.facets.empty())
            FailWhole("no facet lines ('a angle distance index ... n name')");
        return std::move(design_);
    }

private:
    void ReadLine(std::string_view line) {
        if (line.front() == ';') return;  // a comment
        // Keywords may be glued to their first value: "g96 0.0".
        char keyword = line.front();
        std::string_view rest;
        const bool glued = line.size() > 1 && StartsNumber(line.substr(1));
        if (line.size() == 1 || IsSpace(line[1]) || (glued && std::string_view("gyIa").find(keyword) != std::string_view::npos)) {
            rest = Trim(line.substr(1));
        } else {
            keyword = 0;
        }
        switch (keyword) {
            // Every record other than 'a' closes the open facet line, so a later line without a
            // keyword is an error rather than more indices.
            case 'g': open_ = false; gearSeen_ = true; ReadGear(rest); return;
            case 'y': open_ = false; ReadSymmetry(rest); return;
            case 'I': open_ = false; ReadIndex(rest); return;
            case 'H': open_ = false; design_.titles.push_back(CleanText(rest)); return;
            case 'F': open_ = false; ReadFootnote(rest); return;
            case 'a': ReadFacet(rest); return;
            default: break;
        }
        // A bare gear line is accepted only before any gear and any facet, e.g. "96 0.0". Later,
        // such a line is an error unless a facet line is open.
        if (!open_ && !gearSeen_ && design_.facets.empty() && IsBareGearLine(line)) {  // "96 0.0": a gear without its 'g'
            gearSeen_ = true;
            ReadGear(line);
            return;
        }
        // The trimmed line is not empty, so it has a first token.
        if (!open_) Fail(fmt::format("expected a record (GemCad, g, y, I, H, F or a), found {}", Shown(Tokens(line).front())));
        // Lines starting with an index, "n" or "G" extend the last facet line; open_ is set only
        // after a facet has been pushed.
        ReadFacetTail(line, design_.facets.back());
    }

    static bool IsBareGearLine(std::string_view line) {
        const auto tokens = Tokens(line);
        if (tokens.empty() || tokens.size() > 2) return false;
        for (const std::string_view token : tokens)
            if (!ReadNumber(token)) return false;
        return true;
    }

    int ReadInteger(std::string_view token, const char* what, int lo, int hi) {
        const std::optional<double> value = ReadNumber(token);
        // The whole-number and range tests run on the double before the cast, so "96.0" reads as
        // 96; a NaN fails the floor test.
        if (!value || *value != std::floor(*value) || *value < lo || *value > hi)
            Fail(fmt::format("expected {} (a whole number from {} to {}), found {}", what, lo, hi, Shown(token)));
        return static_cast<int>(*value);
    }

    double ReadFinite(std::string_view token, const char* what, double lo, double hi) {
        const std::optional<double> value = ReadNumber(token);
        if (!value || !std::isfinite(*value) || *value < lo || *value > hi)
            Fail(fmt::format("expected {} (a number from {:g} to {:g}), found {}", what, lo, hi, Shown(token)));
        return *value;
    }

    void ReadGear(std::string_view rest) {
        const auto tokens = Tokens(rest);
        if (tokens.empty()) Fail("expected the gear's number of teeth after 'g'");
        const int gear = ReadInteger(tokens[0], "the gear's number of teeth", -kMaxGearTeeth, kMaxGearTeeth);
        if (gear == 0) Fail("expected the gear's number of teeth, found 0");
        design_.gear = gear;
        // Tokens after the offset are ignored.
        if (tokens.size() > 1) design_.gearOffset = ReadFinite(tokens[1], "the gear's offset", -kMaxMagnitude, kMaxMagnitude);
    }

    void ReadSymmetry(std::string_view rest) {
        auto tokens = Tokens(rest);
        // The mirror flag glued to the number: "y8y".
        if (tokens.size() == 1 && tokens[0].size() > 1 && std::string_view("yYnN").find(tokens[0].back()) != std::string_view::npos) {
            const std::string_view glued = tokens[0];
            tokens = {glued.substr(0, glued.size() - 1), glued.substr(glued.size() - 1)};
        }
        if (tokens.empty()) Fail("expected the symmetry after 'y'");
        design_.symmetry = ReadInteger(tokens[0], "the symmetry", 1, kMaxGearTeeth);
        if (tokens.size() > 1) {
            if (tokens[1] == "y" || tokens[1] == "Y") design_.mirror = true;
            else if (tokens[1] == "n" || tokens[1] == "N") design_.mirror = false;
            else Fail(fmt::format("expected the mirror flag 'y' or 'n', found {}", Shown(tokens[1])));
        }
    }

    void ReadIndex(std::string_view rest) {
        const auto tokens = Tokens(rest);
        if (tokens.empty()) Fail("expected the refractive index after 'I'");
        design_.refractiveIndex = ReadFinite(tokens[0], "the refractive index", 1.0, 10.0);
    }

    void ReadFootnote(std::string_view raw) {
        // Cleaned first, so that no other footnote reads like the size line.
        const std::string text = CleanText(raw);
        const std::string_view rest = text;
        if (rest.substr(0, kSizePrefix.size()) == kSizePrefix) {
            const auto tokens = Tokens(rest.substr(kSizePrefix.size()));
            // After the prefix there must be exactly two tokens, a number and "mm".
            if (tokens.size() != 2 || tokens[1] != "mm")
                Fail("expected 'F cutting-host: 1 unit = NUMBER mm'");
            design_.unitMm = ReadFinite(tokens[0], "the unit in millimetres", 1e-6, kMaxMagnitude);
            if (!(*design_.unitMm > 0.0)) Fail("expected a positive unit in millimetres");
            return;
        }
        design_.footnotes.push_back(text);
    }

    void ReadFacet(std::string_view rest) {
        const auto tokens = Tokens(rest);
        if (tokens.size() < 2) Fail("expected 'a ANGLE DISTANCE INDEX...': an angle and a distance");
        FacetLine facet;
        // Kept so that later messages can name the line.
        facet.line = line_;
        facet.angleDeg = ReadFinite(tokens[0], "an angle in degrees", -90.0, 90.0);
        facet.distance = ReadFinite(tokens[1], "a distance", -kMaxMagnitude, kMaxMagnitude);
        // Both 0 and -0 compare equal to 0.0, so "a 0 -0.5" becomes angle -0, a culet on the
        // pavilion side, at distance 0.5.
        if (facet.angleDeg == 0.0 && facet.distance < 0.0) {  // a culet written as 0 with a negative distance
            facet.angleDeg = -0.0;
            facet.distance = -facet.distance;
        } else if (facet.distance < 0.0) {  // a tilted facet never lies beyond the centre: its magnitude is meant
            facet.distance = -facet.distance;
            design_.notes.push_back(fmt::format("line {}: the negative distance {} of the facet at {} degrees is read as {}",
                                                line_, FormatNumber(-facet.distance, 6, 0),
                                                FormatNumber(facet.angleDeg, 6, 0), FormatNumber(facet.distance, 6, 0)));
        }
        design_.facets.push_back(std::move(facet));
        open_ = true;
        if (++facetCount_ > kMaxFacets) Fail(fmt::format("more than {} facets", kMaxFacets));
        // The offset just past the distance token in `rest`, so the tail starts after it whatever
        // blanks separate the tokens.
        const std::size_t skip = static_cast<std::size_t>(tokens[1].data() + tokens[1].size() - rest.data());
        ReadFacetTail(rest.substr(skip), design_.facets.back());
        // The check runs before any continuation line is read, so a tilted facet needs an index on
        // its own 'a' line; a flat facet (0 or -0) may have none.
        if (design_.facets.back().indices.empty() && design_.facets.back().angleDeg != 0.0)
            Fail("expected at least one index after the angle and the distance");
    }

    // Indices, "n NAME" and "G instruction" of a facet line or its continuation.
    void ReadFacetTail(std::string_view text, FacetLine& facet) {
        std::size_t i = 0;
        while (true) {
            while (i < text.size() && IsSpace(text[i])) ++i;
            if (i >= text.size()) return;
            std::size_t end = i;
            while (end < text.size() && !IsSpace(text[end])) ++end;
            const std::string_view token = text.substr(i, end - i);
            // "G" takes the rest of the line as the instruction; instructions from several lines
            // are joined with one space.
            if (token == "G") {
                const std::string instruction = CleanText(text.substr(end));
                if (!facet.instruction.empty() && !instruction.empty()) facet.instruction += ' ';
                facet.instruction += instruction;
                return;
            }
            if (token == "n") {
                std::size_t start = end;
                while (start < text.size() && IsSpace(text[start])) ++start;
                std::size_t stop = start;
                while (stop < text.size() && !IsSpace(text[stop])) ++stop;
                if (stop == start) Fail("expected a facet name after 'n'");
                const std::string name = CleanText(text.substr(start, stop - start));
                // Names from several "n" tokens are joined with '/', and a repeat of the same name
                // is skipped: "n P1 n P2" gives "P1/P2", "n P1 n P1" gives "P1".
                if (facet.name.empty()) facet.name = name;
                else if (facet.name != name) facet.name += "/" + name;
                i = stop;
                continue;
            }
            const std::optional<double> index = ReadNumber(token);
            if (!index) Fail(fmt::format("expected an index, 'n NAME' or 'G instruction', found {}", Shown(token)));
            if (!std::isfinite(*index) || std::fabs(*index) > kMaxMagnitude)
                Fail(fmt::format("expected an index (a finite number), found {}", Shown(token)));
            // The line's first facet is counted with the line.
            if (!facet.indices.empty() && ++facetCount_ > kMaxFacets)
                Fail(fmt::format("more than {} facets", kMaxFacets));
            facet.indices.push_back(*index);
            i = end;
        }
    }

    std::string_view source_;
    Design design_;
    int line_ = 0;
    // True from an 'a' line until the next keyword record.
    bool open_ = false;
    // Set by a 'g' line or a bare gear line; a bare line is taken as a gear only while this is
    // false.
    bool gearSeen_ = false;
    // Counts every index across all facet lines against kMaxFacets.
    std::size_t facetCount_ = 0;
};

}  // namespace

std::string FormatNumber(double value, int decimals, int minDecimals) {
    // Rounds to `decimals`, then drops trailing zeros down to `minDecimals`, and the dot too when
    // no decimals remain: (1.5, 6, 3) gives "1.500", (2, 6, 0) gives "2", (0.5, 6, 1) gives "0.5".
    std::string text = fmt::format("{:.{}f}", value, decimals);
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos) return text;
    std::size_t keep = text.size();
    while (keep > dot + 1 + static_cast<std::size_t>(minDecimals) && text[keep - 1] == '0') --keep;
    if (keep == dot + 1) --keep;
    text.resize(keep);
    return text;
}

std::string ExactNumber(double value) {
    // Fixed notation: readers of the field know no exponents. The longest
    // text a double gives this way is some 330 characters (1e-308).
    char buffer[400];
    // Without a precision, to_chars writes the shortest fixed text that reads back to the same
    // double, e.g. 1e-5 as "0.00001".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) throw DesignError("cannot write a number: it does not fit");
    return std::string(buffer, end);
}

std::string DesignTitle(const Design& design) {
    return design.titles.empty() ? std::string() : design.titles.front();
}

Design ParseGemCad(std::string_view text, std::string_view source) { return Reader(source).Read(text); }

namespace {

// CR and LF become spaces, so free text cannot break the line structure of the output.
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

void RequireFinite(double value, const char* what) {
    if (!std::isfinite(value)) throw DesignError(fmt::format("cannot write {}: it is not a finite number", what));
}

// At most `room` lines of text: the last one carries the rest, joined by "; ".
std::vector<std::string> Condensed(const std::vector<std::string>& texts, std::size_t room) {
    // Texts are flattened first; an empty text still takes a line while there is room.
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
        std::string one = OneLine(text);
        if (lines.size() < room) lines.push_back(std::move(one));
        else if (!lines.empty() && !one.empty()) lines.back() += (lines.back().empty() ? "" : "; ") + one;
    }
    return lines;
}

// Breaks `text` at single spaces into pieces of at most `room` characters
// (a word longer than that stands alone), so that joining them with one
// space gives the text back.
std::vector<std::string> Words(std::string_view text, std::size_t room) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t cut = std::string_view::npos;
        if (text.size() - start > room) {
            // The cut is the last single space within `room` characters of `start`, with no blank
            // on either side, so removing it and joining with one space restores the text; runs of
            // spaces are never cut. "ab cd ef" in room 5 gives "ab cd" and "ef".
            for (std::size_t i = start + 1; i + 1 < text.size() && i <= start + room; ++i)
                if (text[i] == ' ' && text[i - 1] != ' ' && text[i + 1] != ' ') cut = i;
        }
        // The rest either fits or has no usable space, and then stands alone however long it is.
        if (text.size() - start <= room || cut == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, cut - start));
        start = cut + 1;
    }
    return pieces;
}

// "a ANGLE DISTANCE INDEX... n NAME G CUE": every number exactly as held,
// and an index on every facet; a flat facet without one faces the gear's
// last tooth, as the planes take it. A line that would pass
// kMaxFacetLineLength characters goes on in continuation lines (starting
// with an index, "n" or "G"), as the field's files wrap long index lists.
std::string FacetText(const FacetLine& facet, int gear) {
    RequireFinite(facet.angleDeg, "a facet angle");
    RequireFinite(facet.distance, "a facet distance");
    std::vector<std::string> lines{fmt::format("a {} {}", ExactNumber(facet.angleDeg), ExactNumber(facet.distance))};
    // An item that may start a line goes on a new line when it would pass the limit. One that may
    // not, the first index, always stays on the 'a' line, because ReadFacet requires an index
    // there for a tilted facet.
    const auto add = [&](const std::string& item, bool mayStartLine) {
        if (lines.back().size() + 1 + item.size() <= kMaxFacetLineLength || !mayStartLine) lines.back() += " " + item;
        else lines.push_back(item);
    };
    // A facet without indices gets |gear|, e.g. 96 for gear -96.
    if (facet.indices.empty()) add(std::to_string(std::abs(gear)), false);
    for (std::size_t k = 0; k < facet.indices.size(); ++k) {
        RequireFinite(facet.indices[k], "an index");
        add(ExactNumber(facet.indices[k]), k > 0);
    }
    if (!facet.name.empty()) {
        std::string name = OneLine(facet.name);
        // The reader takes a name as one token, so blanks become underscores and read back as
        // underscores.
        std::replace(name.begin(), name.end(), ' ', '_');
        add("n " + name, true);
    }
    if (!facet.instruction.empty()) {
        const std::string instruction = OneLine(facet.instruction);
        bool first = true;
        // Pieces are sized so that "G " plus the piece fits a line.
        for (const std::string& piece : Words(instruction, kMaxFacetLineLength - 2)) {
            // The first piece always goes as a "G" item. Later pieces extend the current line
            // while they fit, or else start a "G" continuation line, and the reader joins those
            // with one space, which gives the instruction back.
            if (first || lines.back().size() + 1 + piece.size() > kMaxFacetLineLength) {
                add("G " + piece, true);
            } else {
                lines.back() += " " + piece;
            }
            first = false;
        }
    }
    std::string text;
    // Lines are joined with CRLF; WriteGemCad adds the final one.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

}  // namespace

std::string WriteGemCad(const Design& design) {
    RequireFinite(design.gearOffset, "the gear offset");
    RequireFinite(design.refractiveIndex, "the refractive index");
    if (design.gear == 0 || std::abs(design.gear) > kMaxGearTeeth) throw DesignError("cannot write a gear of 0 teeth");
    std::string out;
    const auto line = [&](const std::string& text) { out += text + "\r\n"; };
    // An empty version is written as 5.0.
    line("GemCad " + (design.version.empty() ? std::string("5.0") : OneLine(design.version)));
    // The offset is written to six decimals with at least one, so 0 gives "0.0".
    line(fmt::format("g {} {}", design.gear, FormatNumber(design.gearOffset, 6, 1)));
    line(fmt::format("y {} {}", design.symmetry, design.mirror ? "y" : "n"));
    // Keeps at least three decimals, so 1.54 gives "1.540".
    line(fmt::format("I {}", FormatNumber(design.refractiveIndex, 6, 3)));
    for (const std::string& title : Condensed(design.titles, kMaxTitleLines)) line("H " + title);
    for (const FacetLine& facet : design.facets) line(FacetText(facet, design.gear));
    std::vector<std::string> notes;
    for (const std::string& note : design.footnotes) {
        std::string text = OneLine(note);
        // Size footnotes are dropped and written anew from unitMm, so only one is stored, and it
        // comes last.
        if (std::string_view(text).substr(0, kSizePrefix.size()) != kSizePrefix) notes.push_back(std::move(text));
    }
    // One footnote line is kept free for the unit.
    const std::size_t room = kMaxFootnoteLines - (design.unitMm ? 1 : 0);
    for (const std::string& note : Condensed(notes, room)) line("F " + note);
    if (design.unitMm) {
        RequireFinite(*design.unitMm, "the unit");
        // "{}" gives the shortest text that reads back to the same unit.
        line(fmt::format("F {}{} mm", kSizePrefix, *design.unitMm));
    }
    return out;
}

}  // namespace cutting::host::designs
