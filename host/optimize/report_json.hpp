// An optimisation report as JSON, for `optimize --json` and the server:
// merit.before and merit.after, every varied parameter and every figure
// before and after (in the user's units), the constraints, the --set line
// and how the search went.
#pragma once

#include "optimize_run.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

namespace cutting::host::optimize {

nlohmann::json ReportJson(const OptimizeReport& report);

// "found", "infeasible", "rejected-start", "no-accepted-set"
std::string_view OutcomeName(OptimizeOutcome outcome);

}  // namespace cutting::host::optimize
