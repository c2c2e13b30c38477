// GemCad binary designs (.gem), read and written. Little-endian, no magic
// number:
//
//   facet records, one per facet:
//     f64 px, py, pz        the plane p·x = 1: unit normal p/|p|, distance 1/|p|
//     i32 tier key          groups the facets of a tier
//     u8 length, bytes      "name<TAB>instructions", Windows-1252
//     { i32 1, f64 x, y, z }...  the facet's vertices, ended by an i32 0
//   f64 -99999.0            where the next px would be: the end of the facets
//   i32 symmetry, i32 mirror (0/1), i32 gear (signed), f64 refractive index,
//   u32 (0x7FFF), f64 gear offset in teeth
//   8 strings (u8 length, bytes): 4 title lines, then 4 footnotes; empty = unused
//   optionally: the string "preform" and a whole nested design
//
// A facet's angle, index and distance are worked back from its plane as the
// shortest decimals that give that plane to the last bit, so a design
// written here reads back to the same planes. The vertices in a file are
// not read (some files hold them at p·v = 0.81, not 1): the planes are the
// design. A preform is read and dropped.
#pragma once

#include "gemcad.hpp"

#include <string>
#include <string_view>

namespace cutting::host::designs {

inline constexpr double kGemEndOfFacets = -99999.0;
inline constexpr unsigned kGemUnexplainedWord = 0x7FFF;
inline constexpr int kMaxPreformDepth = 4;  // preforms within preforms

// Reads a binary design. `source` names the file in messages
// ("file: byte N: ..."; "byte N: ..." without one). Throws DesignError for
// bytes that are not such a design.
Design ReadGem(std::string_view bytes, std::string_view source);

// The design as a binary .gem: every facet's plane from its angle, index and
// distance as the solid is built from them, with the facet's vertices in the
// solid of those planes (none when the planes bound no solid). Titles and
// footnotes are condensed into four slots each, the size footnote last;
// text is Windows-1252, cut at 255 bytes. Throws DesignError for a number
// that is not finite or a facet at distance 0 or less.
std::string WriteGem(const Design& design);

}  // namespace cutting::host::designs
