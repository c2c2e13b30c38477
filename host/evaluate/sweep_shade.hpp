// The measures a sweep map can shade its accepted cells by, chosen by name.
#pragma once

#include "evaluate/material_choice.hpp"
#include "evaluate/sweep_run.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace cutting::host {

// Light figures of a sweep's cells come from face-up traces this size.
inline constexpr int kDefaultSweepOpticsSize = 64;

// "carats" (weight in `material`) or "depth-pct" (total depth in % of the
// width); or a light figure of the untilted stone, traced at `opticsSize`
// pixels on one thread (the sweep spreads its cells over the cores): "iso",
// "cos", "sc2" (brightness %), "bow-tie" (points) or "leakage" (%); or one
// of the look renderer's, some seconds a cell: "look-fire" (at most
// `opticsSize` pixels), "look-scintillation", "look-flashes", "look-contrast".
// nullopt for no name. Throws InputError for any other name (calling the
// choice `option`, "--shade"), a size outside 16...4096, or a light figure
// for a material without an index.
std::optional<SweepShade> ChooseSweepShade(const std::optional<std::string>& name, const MaterialChoice& material,
                                           std::string_view option, int opticsSize = kDefaultSweepOpticsSize);

// "carats, depth-pct, iso, cos, sc2, bow-tie, leakage, look-fire, ..." for messages.
std::string SweepShadeNames();

// True for the look renderer's figures, which cost seconds a cell.
bool IsLookShade(std::string_view name);

}  // namespace cutting::host
