// Every listed parameter of a stone as JSON, in list order: identifier,
// name, short key, the user's unit symbol, the value in that unit and raw
// (both null where the plug-in refuses to tell).
#pragma once

#include "core/stone.hpp"

#include <nlohmann/json.hpp>

namespace cutting::host::report {

nlohmann::json ParametersJson(const Stone& stone);

}  // namespace cutting::host::report
