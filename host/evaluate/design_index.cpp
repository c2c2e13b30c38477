#include "evaluate/design_index.hpp"

#include <fmt/format.h>
#include <cmath>

namespace cutting::host {

MaterialChoice WithDesignIndex(MaterialChoice chosen, double designIndex) {
    if (!(designIndex > 1.0) || !std::isfinite(designIndex)) return chosen;
    for (const solid::Material& material : solid::KnownMaterials()) {
        if (std::abs(solid::RefractiveIndex(material.index, solid::kSodiumD) - designIndex) <= 0.0015) {
            chosen.index = material.index;
            chosen.name = fmt::format("{} (the design's n {})", material.name, designIndex);
            return chosen;
        }
    }
    chosen.index = solid::ConstantIndex(designIndex);
    chosen.name = fmt::format("the design's n {}, without dispersion", designIndex);
    return chosen;
}

}  // namespace cutting::host
