// GemCad text designs (.asc): reading what published files contain, and
// writing the subset docs/gemcad-format.md describes.
//
//   GemCad 5.0                       header: "GemCad" and a version
//   g 96 0.0                         gear teeth and the index at the bottom of the top view
//   y 8 y                            symmetry and mirror (y/n)
//   I 2.417                          refractive index
//   H Lirento                        title lines
//   a -40.75 0.96 96 12 24 n P1 G Cut to the culet
//                                    a facet tier: angle, distance, indices, name, instruction
//   F cutting-host: 1 unit = 3.25 mm footnotes; this one gives the size
//
// Angles are degrees from the girdle plane, negative for the pavilion (a
// culet is -0, or 0 with a negative distance); index 0 (or the gear's
// number) points along +y and indices grow clockwise seen from the crown.
// A distance is the facet plane's distance from the stone's centre.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::designs {

// One `a` record: facets sharing an angle and a distance.
struct FacetLine {
    double angleDeg = 0.0;        // signed; -0.0 for a culet
    double distance = 0.0;        // in the design's unit, positive
    std::vector<double> indices;  // as written, may be fractional; empty only for a flat facet
    std::string name;             // the `n` names, joined by '/'
    std::string instruction;      // the `G` text
    int line = 0;                 // where it was read, 0 when built in memory
};

struct Design {
    std::string version = "5.0";
    int gear = 96;                // teeth; a negative gear counts counterclockwise
    double gearOffset = 0.0;      // a display setting of the top view; does not turn the facets
    int symmetry = 1;
    bool mirror = false;
    double refractiveIndex = 2.41726;
    std::vector<std::string> titles;     // `H` lines, valid UTF-8
    std::vector<std::string> footnotes;  // `F` lines other than the size line, valid UTF-8
    std::vector<FacetLine> facets;
    std::optional<double> unitMm;        // millimetres per unit, from "F cutting-host: 1 unit = X mm"
    std::vector<std::string> notes;      // what the reader took otherwise than written, one line each
};

// The footnote that records the size: "cutting-host: 1 unit = X mm".
inline constexpr std::string_view kUnitFootnotePrefix = "cutting-host: 1 unit = ";

// Limits of what the reader accepts from a file.
inline constexpr int kMaxGearTeeth = 1000;
inline constexpr std::size_t kMaxFacets = 20000;
inline constexpr double kMaxMagnitude = 1e6;  // of a distance or an index

// What the writer writes at most: readers of the field take further `H`
// lines for facet data. The size line counts as a footnote.
inline constexpr std::size_t kMaxTitleLines = 4;
inline constexpr std::size_t kMaxFootnoteLines = 4;

// The longest facet line the writer writes, unless one index, name or word
// is longer: index lists and instructions go on in continuation lines.
inline constexpr std::size_t kMaxFacetLineLength = 100;

// Reads a design. `source` names the file in messages ("file:line: ...");
// for text without a file name (empty `source`) they read "line N: ...".
// Throws DesignError for text that is not a GemCad design or a line that
// cannot be read.
Design ParseGemCad(std::string_view text, std::string_view source);

// The design as GemCad text, lines ending in CRLF as GemCad writes them.
// Every number of a facet line is written exactly (ExactNumber), so the text
// reads back to the same planes bit for bit; every facet line has an index
// (a flat facet without one gets the gear's number). At most
// kMaxTitleLines titles and kMaxFootnoteLines footnotes, the size line
// included: further ones are joined onto the last line that fits, with
// "; ". Throws DesignError for a number that is not finite.
std::string WriteGemCad(const Design& design);

// The shortest decimal in fixed notation that reads back as exactly `value`
// ("90", "-0", "40.75", "0.6797424535157213").
std::string ExactNumber(double value);

// A number rounded for people: at most `decimals` decimals, trailing zeros
// dropped but at least `minDecimals` kept.
std::string FormatNumber(double value, int decimals, int minDecimals);

// The title text a design's name comes from: the first `H` line, else "".
std::string DesignTitle(const Design& design);

}  // namespace cutting::host::designs
