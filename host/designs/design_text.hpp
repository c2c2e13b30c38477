// A GemCad design opened from its text: read, and its solid built, as every
// front end opens one (a .asc file on the command line, the "design" member
// of a request to the server).
#pragma once

#include "design_solid.hpp"
#include "gemcad.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::designs {

// The largest design text read, in bytes.
inline constexpr std::size_t kMaxDesignBytes = 16u << 20;

struct OpenedDesign {
    Design design;
    DesignSolid built;
    std::string title;        // the first `H` line, else the fallback given
    std::size_t facets = 0;   // facets cut: one per index, one for a flat facet
};

// Tier edits to make before the solid is built ("P1:angle=41deg", see
// tier_edit.hpp), and whether the later tiers re-meet.
struct DesignEdits {
    std::vector<std::string> tiers;
    bool meet = true;
};

// Reads `text`, makes the edits and builds its solid. `source` names the file in messages
// (empty: "line N: ..."); `fallbackTitle` names a design without `H` lines.
// Throws DesignError with the reader's, the edit's or the intersection's
// one-line message.
OpenedDesign OpenDesignText(std::string_view text, std::string_view source, std::string_view fallbackTitle,
                            const DesignEdits& edits = {});

// Makes the edits on a design read from a file: its size is kept, so a
// distance in mm is in the design's millimetres before the edit.
void EditDesign(Design& design, const DesignEdits& edits);

}  // namespace cutting::host::designs
