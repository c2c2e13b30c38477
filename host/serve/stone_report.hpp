// A stone as the server answers it:
//   {"plugin": "Lirento", "cutting": {"id", "name", "guid"}, "edits": [...],
//    "accepted": true, "verdict": "accepted" | "rejected",
//    "parameters": [{"id", "name", "key", "unit", "value", "raw"}, ...],
//    "material": {"name", "density_g_per_cm3"},
//    "measures": {...} | null, "mesh": {"vertices": [[x, y, z], ...], "faces": [[i, j, k, ...], ...]} | null}
// Measures and mesh are null for a rejected stone. Further members may be
// added; clients ignore those they do not know.
#pragma once

#include "core/stone.hpp"
#include "evaluate/material_choice.hpp"
#include "serve/design_request.hpp"
#include "serve/server_timing.hpp"
#include "solid/solid.hpp"

#include <nlohmann/json.hpp>

namespace cutting::host::serve {

nlohmann::json StoneJson(const DesignRequest& design, Stone& stone, const MaterialChoice& material,
                         ServerTiming& timing);

// {"vertices": [[x, y, z], ...], "faces": [[i, j, k, ...], ...]}: millimetres, z up.
nlohmann::json MeshJson(const solid::Solid& solid);

// {"id", "name", "guid"} of a cutting.
nlohmann::json CuttingJson(const Cutting& cutting);

}  // namespace cutting::host::serve
