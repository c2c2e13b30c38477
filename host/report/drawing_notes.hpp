// The lines under a drawing's title: size, weight in diamond and the main
// proportions.
#pragma once

#include "solid/solid.hpp"

#include <string>
#include <vector>

namespace cutting::host::report {

std::vector<std::string> DrawingNotes(const solid::Solid& solid);

}  // namespace cutting::host::report
