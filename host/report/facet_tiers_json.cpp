#include "report/facet_tiers_json.hpp"

#include <string>

namespace cutting::host::report {

nlohmann::json FacetTiersJson(const designs::FacetAnalysis& analysis) {
    nlohmann::json tiers = nlohmann::json::array();
    for (const designs::Tier& tier : analysis.tiers) {
        nlohmann::json facets = nlohmann::json::array();
        for (const designs::FacetInfo& f : tier.facets) {
            facets.push_back({{"face", f.face},
                              {"angle_deg", f.angleDeg},
                              {"azimuth_deg", f.azimuthDeg},
                              {"index", f.index},
                              {"fractional_index", f.fractionalIndex},
                              {"cheater_deg", f.cheaterDeg},
                              {"distance_mm", f.distanceMm},
                              {"normal", {f.normal.x, f.normal.y, f.normal.z}}});
        }
        tiers.push_back({{"name", tier.name},
                         {"kind", std::string(designs::TierKindName(tier.kind))},
                         {"angle_deg", tier.angleDeg},
                         {"distance_mm", tier.distanceMm},
                         {"meets", tier.meets},
                         {"cue", tier.cue},
                         {"facets", facets}});
    }
    return {{"gear", analysis.gear}, {"symmetry", analysis.symmetry}, {"mirror", analysis.mirror}, {"tiers", tiers}};
}

}  // namespace cutting::host::report
