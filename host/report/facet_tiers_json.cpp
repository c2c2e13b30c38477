/*
 * Converts a facet analysis into JSON: one object per tier holding its facets' angles, indices,
 * distances and normals, under the analysis's gear and symmetry. When the tiers carry designer
 * names, extra per-tier fields and the gear offset are written and "names" is "designer".
 * Otherwise "names" is "derived".
 */
#include "report/facet_tiers_json.hpp"

#include <string>

namespace cutting::host::report {

nlohmann::json FacetTiersJson(const designs::FacetAnalysis& analysis) {
    nlohmann::json tiers = nlohmann::json::array();
    for (const designs::Tier& tier : analysis.tiers) {
        nlohmann::json facets = nlohmann::json::array();
        for (const designs::FacetInfo& f : tier.facets) {
            // The normal is written as a three-number array [x, y, z].
            facets.push_back({{"face", f.face},
                              {"angle_deg", f.angleDeg},
                              {"azimuth_deg", f.azimuthDeg},
                              {"index", f.index},
                              {"fractional_index", f.fractionalIndex},
                              {"cheater_deg", f.cheaterDeg},
                              {"distance_mm", f.distanceMm},
                              {"normal", {f.normal.x, f.normal.y, f.normal.z}}});
        }
        // The tier kind is written by its name string, not its enum value.
        nlohmann::json json{{"name", tier.name},
                            {"kind", std::string(designs::TierKindName(tier.kind))},
                            {"angle_deg", tier.angleDeg},
                            {"distance_mm", tier.distanceMm},
                            {"meets", tier.meets},
                            {"cue", tier.cue},
                            {"facets", facets}};
        // Designer-only fields are added only when the analysis kept the designer's tiers, so
        // derived output lacks these keys.
        if (analysis.designerTiers) {
            json["note"] = tier.note;
            json["named"] = tier.named;
            json["line"] = tier.line;
            json["distance"] = tier.distance;
            json["indices"] = tier.indices;
        }
        tiers.push_back(std::move(json));
    }
    // The per-tier array is wrapped with the analysis's gear, symmetry and mirror flag.
    nlohmann::json json{{"gear", analysis.gear}, {"symmetry", analysis.symmetry}, {"mirror", analysis.mirror}, {"tiers", tiers}};
    if (analysis.designerTiers) {
        json["gear_offset"] = analysis.gearOffset;
        json["names"] = "designer";
    } else {
        json["names"] = "derived";
    }
    return json;
}

}  // namespace cutting::host::report
