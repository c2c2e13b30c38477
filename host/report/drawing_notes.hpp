// The lines under a drawing's title: size, weight (in diamond, or the
// material given; none where its density is unknown) and the main
// proportions.
#pragma once

#include "evaluate/material_choice.hpp"
#include "solid/solid.hpp"

#include <string>
#include <vector>

namespace cutting::host::report {

std::vector<std::string> DrawingNotes(const solid::Solid& solid);
std::vector<std::string> DrawingNotes(const solid::Solid& solid, const MaterialChoice& material);

}  // namespace cutting::host::report
