/*
 * Lists a stone's parameters as a JSON array in the cutting's order, pairing each parameter's
 * descriptive fields with its current value, both raw and converted to the user's unit.
 */
#include "report/parameters_json.hpp"

#include "core/units.hpp"

#include <string>

namespace cutting::host::report {

nlohmann::json ParametersJson(const Stone& stone) {
    const Cutting& cutting = stone.GetCutting();
    nlohmann::json parameters = nlohmann::json::array();
    const auto values = stone.GetAll();
    // Entries of GetAll are indexed in step with cutting.parameters, and raw and value are always
    // null together, so a client can test either one.
    for (size_t i = 0; i < cutting.parameters.size(); ++i) {
        const ParameterInfo& parameter = cutting.parameters[i];
        nlohmann::json entry{{"id", parameter.id},
                             {"name", parameter.name},
                             {"key", parameter.shortName},
                             {"unit", std::string(UnitSymbol(parameter.unit))}};
        if (values[i]) {
            entry["raw"] = *values[i];
            entry["value"] = ToUserUnit(*values[i], parameter.unit);
        } else {
            entry["raw"] = nullptr;
            entry["value"] = nullptr;
        }
        parameters.push_back(entry);
    }
    return parameters;
}

}  // namespace cutting::host::report
