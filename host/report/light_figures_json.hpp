// The light figures as JSON, by their names ("iso", ..., "bow-tie", "fire"),
// null where the trace cannot give one: what `optics --json` and the
// server's /api/light both answer.
#pragma once

#include "optics/light_figures.hpp"

#include <nlohmann/json.hpp>

namespace cutting::host::report {

nlohmann::json LightFiguresJson(const optics::LightFigures& figures);

}  // namespace cutting::host::report
