// The title lines a design file or a faceting diagram carries for a
// plug-in's stone: the cutting's name, where it comes from and its
// parameters in the designer's units, wrapped at 72 characters.
#pragma once

#include "core/stone.hpp"

#include <string>
#include <vector>

namespace cutting::host::report {

std::vector<std::string> StoneTitleLines(const Stone& stone);

}  // namespace cutting::host::report
