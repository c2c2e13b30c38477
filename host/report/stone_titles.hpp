// The lines a design file or a faceting diagram carries for a plug-in's
// stone.
//
//   StoneTitleLines   the cutting's name, where it comes from and its
//                     parameters in the designer's units, wrapped at 72
//                     characters: the diagram's heading
//   StoneDesignNotes  what a GemCad file holds of it: the name and where it
//                     comes from as titles, the whole parameter record as
//                     the --set line that rebuilds the stone exactly, in
//                     footnotes
#pragma once

#include "core/stone.hpp"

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

// "--set diameter=6mm --set ratio=1.2 ...": every parameter the stone's
// record needs, in list order, each exactly (in the designer's unit when
// that reads back to the same number, else bare in the plug-in's unit).
// Parameters the others determine (heights, a second diameter) are left
// out; applied to the cutting's defaults the edits give the same record.
std::vector<std::string> RebuildingEdits(const Stone& stone);

}  // namespace cutting::host::report
