/*
 * Turns an opened stone into a facet table and a GemCad design for export and diagram.
 * StoneFacetTable chooses between analysing a plug-in's solid and keeping a design's own sheet,
 * and ChooseRefractiveIndex supplies the index. StoneDesign then combines the two, reusing the
 * read design when its sheet still matches.
 */
#include "stone_design.hpp"

#include "core/errors.hpp"
#include "designs/design_sheet.hpp"
#include "designs/design_solid.hpp"
#include "report/plugin_stone_design.hpp"
#include "report/stone_titles.hpp"
#include "solid/materials.hpp"

#include <fmt/format.h>

#include <cstdlib>

namespace cutting::host::cli {

void AddGearOption(CLI::App& command, std::optional<int>& gear) {
    command.add_option("--gear", gear, "index gear teeth: 64, 72, 77, 80, 96 (default) or 120; a design keeps its own "
                                       "gear unless one is given")
        ->check(CLI::IsMember({64, 72, 77, 80, 96, 120}));
}

designs::FacetAnalysis StoneFacetTable(const StoneSolid& stone, std::optional<int> gear) {
    if (!stone.design) return designs::AnalyseFacets(stone.solid, gear.value_or(designs::kDefaultGear));
    // Asking for the gear the design already uses counts as no request, so the sheet stays as
    // written. The gear is compared by absolute value.
    if (gear && *gear == std::abs(stone.design->gear)) gear.reset();
    return designs::DesignSheet(*stone.design, stone.solid, stone.designLineOfFace, gear);
}

std::vector<std::string> StoneTitleLines(const StoneSolid& stone) {
    if (stone.design) return stone.design->titles;
    if (!stone.stone) return {stone.name};
    return report::StoneTitleLines(*stone.stone);
}

double ChooseRefractiveIndex(const StoneSolid& stone, const std::optional<std::string>& material) {
    // A named material overrides a design's index. A name that FindMaterial does not know throws
    // InputError.
    if (!material && stone.design) return stone.design->refractiveIndex;
    const std::string name = material.value_or("diamond");
    const std::optional<solid::Material> known = solid::FindMaterial(name);
    if (!known) throw InputError(fmt::format("no refractive index known for the material '{}'", name));
    return solid::RefractiveIndex(known->index, solid::kSodiumD);
}

designs::Design StoneDesign(const StoneSolid& stone, const designs::FacetAnalysis& analysis, double refractiveIndex) {
    // The read design is reused only when its sheet kept the designer's tiers on the same gear.
    // Otherwise it is rebuilt from the analysis and keeps the design's footnotes.
    if (stone.design && analysis.designerTiers && analysis.gear == stone.design->gear) {
        designs::Design design = *stone.design;
        design.refractiveIndex = refractiveIndex;
        return design;
    }
    if (stone.design || !stone.stone) {
        designs::Design design = designs::DesignFromAnalysis(analysis, stone.solid, refractiveIndex, StoneTitleLines(stone));
        if (stone.design) design.footnotes = stone.design->footnotes;
        return design;
    }
    return report::PluginStoneDesign(*stone.stone, stone.solid, analysis, refractiveIndex);
}

}  // namespace cutting::host::cli
