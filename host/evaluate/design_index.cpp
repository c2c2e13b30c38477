/*
 * Maps a design file's bare refractive index to a catalogue material, or to a plain dispersionless
 * index when none is close. CatalogueMaterialOfIndex does the matching. WithDesignIndex and
 * DesignFileMaterial build a MaterialChoice from its result. A material or density the user gives
 * bypasses the match.
 */
#include "evaluate/design_index.hpp"

#include <fmt/format.h>
#include <cmath>
#include <limits>

namespace cutting::host {

std::optional<solid::Material> CatalogueMaterialOfIndex(double designIndex) {
    // The negated comparison also rejects NaN, which fails every comparison.
    if (!(designIndex > 1.0) || !std::isfinite(designIndex)) return std::nullopt;
    std::optional<solid::Material> nearest;
    double nearestGap = kDesignIndexMatch;
    for (const solid::Material& material : solid::KnownMaterials()) {
        const double gap = std::abs(solid::RefractiveIndex(material.index, solid::kSodiumD) - designIndex);
        // The strict test keeps the earliest of equally near materials. The second clause lets the
        // first material in, even when its gap is exactly kDesignIndexMatch.
        if (gap < nearestGap || (!nearest && gap <= nearestGap)) {  // of equals (sapphire, ruby), the first
            nearest = material;
            nearestGap = gap;
        }
    }
    return nearest;
}

MaterialChoice WithDesignIndex(MaterialChoice chosen, double designIndex) {
    if (!(designIndex > 1.0) || !std::isfinite(designIndex)) return chosen;
    if (const std::optional<solid::Material> material = CatalogueMaterialOfIndex(designIndex)) {
        chosen.index = material->index;
        // The name keeps the design's own index, since the catalogue n_D may differ from it by up
        // to 0.005.
        chosen.name = fmt::format("{} (the design's n {})", material->name, designIndex);
        return chosen;
    }
    // No catalogue match, so the index is the same at every wavelength and the stone shows no
    // fire.
    chosen.index = solid::ConstantIndex(designIndex);
    chosen.name = fmt::format("the design's n {}, without dispersion", designIndex);
    return chosen;
}

MaterialChoice DesignFileMaterial(const std::optional<std::string>& material, const std::optional<double>& density,
                                  double designIndex) {
    // The user's choice wins, even when it disagrees with the design's index.
    if (material || density) return ChooseMaterial(material, density);
    if (const std::optional<solid::Material> known = CatalogueMaterialOfIndex(designIndex))
        return ChooseMaterial(std::string(known->name), std::nullopt);
    // A NaN density makes every weight NaN, which WeightKnown reports as unknown.
    MaterialChoice unknown{"density unknown", std::numeric_limits<double>::quiet_NaN(), std::nullopt};
    if (designIndex > 1.0 && std::isfinite(designIndex)) unknown.index = solid::ConstantIndex(designIndex);
    return unknown;
}

bool WeightKnown(const MaterialChoice& material) { return std::isfinite(material.density); }

}  // namespace cutting::host
