// A stone's facet analysis as JSON, as `diagram --format json` prints it and
// the server answers it for a design file:
//   {"gear": 96, "symmetry": 8, "mirror": true,
//    "tiers": [{"name": "P1", "kind": "pavilion", "angle_deg", "distance_mm", "meets": [...], "cue": "meet ...",
//               "facets": [{"face", "angle_deg", "azimuth_deg", "index", "fractional_index",
//                           "cheater_deg", "distance_mm", "normal": [x, y, z]}, ...]}, ...]}
#pragma once

#include "designs/facet_analysis.hpp"

#include <nlohmann/json.hpp>

namespace cutting::host::report {

nlohmann::json FacetTiersJson(const designs::FacetAnalysis& analysis);

}  // namespace cutting::host::report
