// A GemCad design opened from a file's bytes, text (.asc) or binary (.gem):
// read, and its solid built, as every front end opens one (a design file on
// the command line, the "design" or "designGem" member of a request to the
// server, a file opened on the page).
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

enum class DesignFormat { Text, Binary };

// The format of a design file's bytes: text when they start (after a
// byte-order mark and blanks) with "GemCad", else binary.
DesignFormat DesignFormatOf(std::string_view bytes);

// Whether the bytes are a design file: GemCad text, or a binary design that
// reads.
bool IsDesignContent(std::string_view bytes);

// Reads a design file's bytes, text or binary as they are; a file named
// ".asc" (in `source`) is read as text whatever it starts with. Throws
// DesignError with the reader's one-line message.
Design ReadDesignBytes(std::string_view bytes, std::string_view source);

// Reads a design file's bytes, makes the edits and builds its solid. `source`
// names the file in messages (empty: "line N: ..."); `fallbackTitle` names a
// design without `H` lines. Throws DesignError with the reader's, the edit's
// or the intersection's one-line message.
OpenedDesign OpenDesignBytes(std::string_view bytes, std::string_view source, std::string_view fallbackTitle,
                             const DesignEdits& edits = {});

// The same for GemCad text.
OpenedDesign OpenDesignText(std::string_view text, std::string_view source, std::string_view fallbackTitle,
                            const DesignEdits& edits = {});

// Makes the edits on a design read from a file: its size is kept, so a
// distance in mm is in the design's millimetres before the edit.
void EditDesign(Design& design, const DesignEdits& edits);

}  // namespace cutting::host::designs
