// The lines a design file or a faceting diagram carries for a plug-in's
// stone.
//
//   StoneTitleLines   the cutting's name, where it comes from and its
//                     parameters in the designer's units, wrapped at 72
//                     characters: the diagram's heading
//   StoneDesignNotes  what a GemCad file holds of it: the name and where it
//                     comes from as titles, the parameter record as the
//                     --set line that rebuilds the stone (rebuilding_edits.hpp),
//                     in footnotes
#pragma once

#include "core/stone.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace cutting::host::report {

std::vector<std::string> StoneTitleLines(const Stone& stone);

struct DesignNotes {
    std::vector<std::string> titles;     // two lines
    std::vector<std::string> footnotes;  // at most kSetLineFootnotes
};

// Footnotes the --set line may take: a GemCad file has four, and the size
// line is one of them.
inline constexpr std::size_t kSetLineFootnotes = 3;

DesignNotes StoneDesignNotes(const Stone& stone);

}  // namespace cutting::host::report
