// measure PLUGIN [--set KEY=VALUE]... [--material NAME | --density G_PER_CM3]:
// the proportions a grader reports, measured on the solid the plug-in builds.
#include "commands.hpp"
#include "evaluate/design_index.hpp"
#include "evaluate/material_choice.hpp"
#include "report/measures_json.hpp"
#include "solid/proportions.hpp"
#include "stone_solid_source.hpp"
#include "text_table.hpp"

#include <fmt/format.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace cutting::host::cli {

namespace {

// Registers the "measure" subcommand. Its callback picks a material from --material or --density,
// opens the stone's solid, measures its proportions with that material's density, and prints them
// as a text table or as JSON. The options live in a shared_ptr: CLI11 fills it while parsing, and
// the callback reads it afterwards. For a design file the material is chosen a second time, from
// the design's refractive index, once the solid is open. The first ChooseMaterial result therefore
// stands only for plug-ins. The command registers itself during static initialisation through
// kRegistered.
struct MeasureOptions {
    StoneOptions stone;
    std::optional<std::string> material;
    std::optional<double> density;
    bool force = false;
    bool json = false;
};

// The nested "{:.{}f}" takes its precision from the second argument, so 1.23456 with 3 decimals
// prints "1.235". An empty optional prints "-", which lets a measure the solid could not yield
// still fill its row.
std::string Fixed(const std::optional<double>& value, int decimals) {
    return value ? fmt::format("{:.{}f}", *value, decimals) : "-";
}

void PrintMeasures(const StoneSolid& stone, const solid::Proportions& p, const MaterialChoice& material,
                   bool accepted) {
    fmt::print("{}\n", stone.headline);
    if (!accepted) fmt::print("  (the plug-in rejects this parameter set)\n");
    TextTable table({"measure", "value", "unit"});
    const auto row = [&](std::string name, std::string value, std::string unit) {
        table.AddRow({std::move(name), std::move(value), std::move(unit)});
    };
    row("length", Fixed(p.lengthMm, 3), "mm");
    row("width", Fixed(p.widthMm, 3), "mm");
    row("depth", Fixed(p.depthMm, 3), "mm");
    row("length/width", Fixed(p.lengthToWidth, 3), "");
    row("total depth", Fixed(p.totalDepthPct, 2), "% of width");
    row("table", Fixed(p.tablePct, 2), "% of width");
    row("crown height", Fixed(p.crownHeightPct, 2), "% of width");
    row("pavilion depth", Fixed(p.pavilionDepthPct, 2), "% of width");
    row("girdle thickness", Fixed(p.girdleThicknessPct, 2), "% of width");
    row("crown angle", Fixed(p.crownAngleDeg, 2), "deg");
    row("pavilion angle", Fixed(p.pavilionAngleDeg, 2), "deg");
    row("volume", Fixed(p.volumeMm3, 4), "mm^3");
    row("surface area", Fixed(p.surfaceAreaMm2, 4), "mm^2");
    // The carat row needs a known density. Without one, the row keeps its place in the table and
    // tells the user to give --density instead of showing a number.
    if (WeightKnown(material)) {
        row("weight", Fixed(p.carats, 4), fmt::format("ct ({}, {} g/cm3)", material.name, material.density));
    } else {
        row("weight", "density unknown", "the design's index matches no catalogue material: give --density G_PER_CM3");
    }
    // "{:.2g}" keeps two significant digits, so a deviation of 0.0000123 prints as 1.2e-05. With
    // fixed decimals it would print as 0.000.
    row("largest non-planarity", fmt::format("{:.2g}", p.maxNonPlanarityMm), "mm");
    row("closed", p.closed ? "yes" : "no", "");
    row("convex", p.convex ? "yes" : "no", "");
    fmt::print("{}", table.Render(2, {1}));
}

nlohmann::json MeasuresJson(const StoneSolid& stone, const solid::Proportions& p, const MaterialChoice& material,
                            bool accepted) {
    // The JSON starts from the stone's identity object, and "accepted" and "measures" are added as
    // keys. So identity must be a JSON object for the later key assignments to extend it.
    nlohmann::json json = stone.identity;
    json["accepted"] = accepted;
    json["measures"] = report::MeasuresJson(p, material);
    return json;
}

}  // namespace

void AddMeasureCommand(CLI::App& app) {
    // The lambda captures the shared_ptr, which keeps the options alive after this function
    // returns. CLI11 writes each parsed value into the fields bound below.
    auto options = std::make_shared<MeasureOptions>();
    CLI::App* command = app.add_subcommand(
        "measure", "Measure the stone the plug-in builds: dimensions, proportions, angles, volume and weight");
    AddStoneOrDesignOptions(*command, options->stone);
    CLI::Option* materialOption = command->add_option(
        "--material", options->material, "gem material for the weight: diamond (default), sapphire, ruby, ...; a design file's "
        "default is the catalogue material of its refractive index");
    command->add_option("--density", options->density, "density in g/cm3 for the weight, instead of --material")
        ->excludes(materialOption);
    command->add_flag("--force", options->force, "measure even a parameter set the plug-in rejects");
    command->add_flag("--json", options->json, "print JSON");
    command->callback([options] {
        MaterialChoice material = ChooseMaterial(options->material, options->density);
        const StoneSolid stone = OpenStoneSolid(options->stone, options->force, "--force measures it anyway");
        // A design file has its own refractive index, so its material replaces the one
        // ChooseMaterial gave, still honouring an explicit --material or --density.
        if (stone.design) material = DesignFileMaterial(options->material, options->density, stone.design->refractiveIndex);
        const bool accepted = stone.accepted;
        // The density goes into the measurement so that the carat weight comes from the volume.
        const solid::Proportions proportions = solid::MeasureProportions(stone.solid, material.density);
        if (options->json) {
            fmt::print("{}\n", MeasuresJson(stone, proportions, material, accepted).dump(2));
        } else {
            PrintMeasures(stone, proportions, material, accepted);
        }
    });
}

namespace {
// kRegistered exists only so that RegisterCommand runs before main. The value 50 is handed to the
// registry unchanged.
const bool kRegistered = RegisterCommand(50, AddMeasureCommand);
}

}  // namespace cutting::host::cli
