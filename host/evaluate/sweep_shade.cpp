#include "evaluate/sweep_shade.hpp"

#include "core/errors.hpp"

#include <fmt/format.h>

namespace cutting::host {

std::optional<SweepShade> ChooseSweepShade(const std::optional<std::string>& name, double density,
                                           std::string_view option) {
    if (!name) return std::nullopt;
    if (*name == "carats") {
        return SweepShade{"carats", "ct", [](const solid::Proportions& p) { return p.carats; }, density};
    }
    if (*name == "depth-pct") {
        return SweepShade{"total depth", "% of width", [](const solid::Proportions& p) { return p.totalDepthPct; },
                          density};
    }
    throw InputError(fmt::format("unknown {} '{}': use carats or depth-pct", option, *name));
}

}  // namespace cutting::host
