// A stone's facet analysis as JSON, as `diagram --format json` prints it and
// the server answers it for a design file:
//   {"gear": 96, "symmetry": 8, "mirror": true, "names": "derived",
//    "tiers": [{"name": "P1", "kind": "pavilion", "angle_deg", "distance_mm", "meets": [...], "cue": "meet ...",
//               "facets": [{"face", "angle_deg", "azimuth_deg", "index", "fractional_index",
//                           "cheater_deg", "distance_mm", "normal": [x, y, z]}, ...]}, ...]}
// A design's own sheet says "names": "designer", gives the gear as written
// (negative: counterclockwise) with its "gear_offset", and every tier its
// "note" (the designer's instruction, "" for none), "named" (false for a
// line the file leaves unnamed, shown under a derived name), its facet "line" in the
// file, its "distance" and "indices" as written (in the design's unit; the
// indices of facets that cut nothing too); a facet's "index" and
// "fractional_index" are then the file's own numbers.
#pragma once

#include "designs/facet_analysis.hpp"

#include <nlohmann/json.hpp>

namespace cutting::host::report {

nlohmann::json FacetTiersJson(const designs::FacetAnalysis& analysis);

}  // namespace cutting::host::report
