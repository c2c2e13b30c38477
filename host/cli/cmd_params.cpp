// params PLUGIN [--set KEY=VALUE]...: every listed parameter after the edits,
// in the user's units and raw.
#include "commands.hpp"
#include "core/units.hpp"
#include "cutting_summary.hpp"
#include "report/parameters_json.hpp"
#include "stone_options.hpp"
#include "text_table.hpp"

#include <fmt/format.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace cutting::host::cli {

namespace {

struct ParamsOptions {
    StoneOptions stone;
    bool json = false;
};

// Prints the headline, then one row per parameter. GetAll's result is read by the same index as
// cutting.parameters, so the two must match in length and order. A parameter with no value shows
// "(refused)" in the value column and "-" in the raw column. An empty short name shows as "-".
void PrintParams(const Stone& stone) {
    const Cutting& cutting = stone.GetCutting();
    fmt::print("{}\n", CuttingHeadline(stone.GetPlugin(), cutting));
    TextTable table({"id", "key", "name", "value", "raw"});
    const auto values = stone.GetAll();
    for (size_t i = 0; i < cutting.parameters.size(); ++i) {
        const ParameterInfo& parameter = cutting.parameters[i];
        const std::optional<double>& value = values[i];
        table.AddRow({std::to_string(parameter.id), parameter.shortName.empty() ? "-" : parameter.shortName,
                      parameter.name, value ? FormatInUserUnit(*value, parameter.unit) : "(refused)",
                      value ? FormatRaw(*value) : "-"});
    }
    fmt::print("{}", table.Render(2, {0, 3}));
}

// The JSON output is the cutting's identity object with the parameter list added under
// "parameters".
nlohmann::json ParamsJson(const Stone& stone) {
    const Cutting& cutting = stone.GetCutting();
    nlohmann::json json = CuttingIdentityJson(stone.GetPlugin(), cutting);
    json["parameters"] = report::ParametersJson(stone);
    return json;
}

}  // namespace

void AddParamsCommand(CLI::App& app) {
    // The options sit in a shared_ptr so the callback, which runs after this function returns,
    // still reads the values CLI11 filled in.
    auto options = std::make_shared<ParamsOptions>();
    CLI::App* command =
        app.add_subcommand("params", "Show every parameter after the --set edits, in your units and raw");
    AddStoneOptions(*command, options->stone);
    command->add_flag("--json", options->json, "print JSON");
    command->callback([options] {
        const Stone stone = OpenStone(options->stone);
        if (options->json) {
            fmt::print("{}\n", ParamsJson(stone).dump(2));
        } else {
            PrintParams(stone);
        }
    });
}

namespace {
// The initialiser of this namespace-scope constant makes the RegisterCommand call during static
// initialisation. The bool itself is never read.
const bool kRegistered = RegisterCommand(30, AddParamsCommand);
}

}  // namespace cutting::host::cli
