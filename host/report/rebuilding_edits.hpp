// The --set edits that rebuild a plug-in's stone from its cutting's
// defaults: "ratio=1.2", "crown-angle=33.3deg", ..., each value exactly as
// stored (in the designer's unit when that reads back to the same number,
// else bare in the plug-in's unit).
//
// Found by rebuilding from two starts, the defaults and the defaults with
// every parameter moved (so the line leans on no default): the edit that
// leaves the fewest bytes of the parameter block differing is added, two at
// once where no single one helps, the shorter text among equals; then each
// edit the others make anyway is left out. Parameters the others determine
// (heights, a second diameter) drop out so. Should no edit bring a stored
// value back exactly (a plug-in that reaches it only by solving), the
// search stops at the closest line it found.
#pragma once

#include "core/stone.hpp"

#include <string>
#include <vector>

namespace cutting::host::report {

std::vector<std::string> RebuildingEdits(const Stone& stone);

}  // namespace cutting::host::report
