// The measures a sweep map can shade its accepted cells by, chosen by name.
#pragma once

#include "evaluate/sweep_run.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace cutting::host {

// "carats" (weight in a material of `density` g/cm³) or "depth-pct" (total
// depth in % of the width); nullopt for no name. Throws InputError for any
// other name, calling the choice `option` ("--shade").
std::optional<SweepShade> ChooseSweepShade(const std::optional<std::string>& name, double density,
                                           std::string_view option);

}  // namespace cutting::host
