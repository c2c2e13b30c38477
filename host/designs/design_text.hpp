// A GemCad design opened from its text: read, and its solid built, as every
// front end opens one (a .asc file on the command line, the "design" member
// of a request to the server).
#pragma once

#include "design_solid.hpp"
#include "gemcad.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace cutting::host::designs {

// The largest design text read, in bytes.
inline constexpr std::size_t kMaxDesignBytes = 16u << 20;

struct OpenedDesign {
    Design design;
    DesignSolid built;
    std::string title;        // the first `H` line, else the fallback given
    std::size_t facets = 0;   // facets cut: one per index, one for a flat facet
};

// Reads `text` and builds its solid. `source` names the file in messages
// (empty: "line N: ..."); `fallbackTitle` names a design without `H` lines.
// Throws DesignError with the reader's or the intersection's one-line message.
OpenedDesign OpenDesignText(std::string_view text, std::string_view source, std::string_view fallbackTitle);

}  // namespace cutting::host::designs
