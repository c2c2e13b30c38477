// The measures of a solid as JSON: lengths in mm, proportions in % of the
// width, angles in degrees, the weight in carats for the chosen material.
// Measures a solid has none of (a table, say) are null.
#pragma once

#include "evaluate/material_choice.hpp"
#include "solid/proportions.hpp"

#include <nlohmann/json.hpp>

namespace cutting::host::report {

nlohmann::json MeasuresJson(const solid::Proportions& proportions, const MaterialChoice& material);

}  // namespace cutting::host::report
