/*
 * Builds two caption lines from a solid's measured proportions. The first gives size and weight;
 * the second gives depth plus whichever of table, crown and pavilion were measured.
 */
#include "report/drawing_notes.hpp"

#include "evaluate/material_choice.hpp"
#include "solid/proportions.hpp"

#include <fmt/format.h>
#include <cmath>
#include <optional>

namespace cutting::host::report {

std::vector<std::string> DrawingNotes(const solid::Solid& solid) {
    // With no material named, ChooseMaterial's default applies.
    return DrawingNotes(solid, ChooseMaterial(std::nullopt, std::nullopt));
}

std::vector<std::string> DrawingNotes(const solid::Solid& solid, const MaterialChoice& material) {
    const solid::Proportions p = solid::MeasureProportions(solid, material.density);
    std::string size = fmt::format("{:.2f} \u00d7 {:.2f} \u00d7 {:.2f} mm", p.lengthMm, p.widthMm, p.depthMm);
    // Weight is added only when carats is finite, so a material without a known density shows size
    // alone.
    if (std::isfinite(p.carats)) size += fmt::format("  \u00b7  {:.2f} ct in {}", p.carats, material.name);
    std::vector<std::string> notes{size};
    std::string proportions = fmt::format("depth {:.1f} %", p.totalDepthPct);
    // Each optional proportion is appended only when it was measured, in a fixed order.
    if (p.tablePct) proportions += fmt::format("  \u00b7  table {:.1f} %", *p.tablePct);
    if (p.crownAngleDeg) proportions += fmt::format("  \u00b7  crown {:.1f}\u00b0", *p.crownAngleDeg);
    if (p.pavilionAngleDeg) proportions += fmt::format("  \u00b7  pavilion {:.1f}\u00b0", *p.pavilionAngleDeg);
    notes.push_back(proportions);
    return notes;
}

}  // namespace cutting::host::report
