// diagram STONE [-o FILE.svg] [--format svg|text|json|csv] [--gear N]
// [--material NAME]: the faceting diagram a cutter works from, or its facet
// table alone.
#include "commands.hpp"
#include "core/errors.hpp"
#include "designs/diagram.hpp"
#include "designs/gemcad.hpp"
#include "designs/facet_analysis.hpp"
#include "evaluate/design_index.hpp"
#include "evaluate/material_choice.hpp"
#include "export/export_error.hpp"
#include "export/export_file.hpp"
#include "report/facet_tiers_json.hpp"
#include "stone_design.hpp"
#include "stone_solid_source.hpp"
#include "text_table.hpp"

#include <fmt/format.h>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::cli {

namespace {

// Shared through make_shared so that CLI11 binds the flags into it and the callback reads it after
// parsing. gear and material are optional, so "not given" stays distinct from any value.
struct DiagramOptions {
    StoneOptions stone;
    std::string output;
    std::string format = "svg";
    std::optional<int> gear;
    std::optional<std::string> material;
    bool force = false;
};

std::string Fixed(double value, int decimals) {
    // A negative zero gets its minus written out explicitly: -0.0 at 2 decimals prints "-0.00".
    // Every other value goes to plain fixed formatting.
    if (value == 0.0 && std::signbit(value)) return fmt::format("-{:.{}f}", 0.0, decimals);
    return fmt::format("{:.{}f}", value, decimals);
}

void PrintText(const StoneSolid& stone, const designs::FacetAnalysis& analysis) {
    fmt::print("{}\n", stone.headline);
    // A negative gear marks counterclockwise counting, and this line then adds that note to the
    // gear text.
    fmt::print("  {}{}, {}-fold symmetry{}\n", designs::GearText(analysis),
               analysis.gear < 0 ? " (counting counterclockwise)" : "", analysis.symmetry,
               analysis.mirror ? " with mirror" : "");
    std::vector<std::string> head{"tier", "facet", "angle", "index", "frac. index", "cheater", "distance", "meet-point cue"};
    // The designer's note column is added only with designerTiers. Each row below then appends a
    // matching cell so the column counts agree.
    if (analysis.designerTiers) head.push_back("designer's note");
    TextTable table(head);
    for (const designs::Tier& tier : analysis.tiers) {
        bool first = true;
        for (const designs::FacetInfo& f : tier.facets) {
            // Name, kind and cue fill only the first facet row of a tier, so each tier reads as
            // one block in the table.
            std::vector<std::string> row{first ? tier.name : "", first ? std::string(designs::TierKindName(tier.kind)) : "",
                                         Fixed(f.angleDeg, 2), std::to_string(f.index),
                                         fmt::format("{:.3f}", f.fractionalIndex), fmt::format("{:+.2f}", f.cheaterDeg),
                                         fmt::format("{:.4f}", f.distanceMm), first ? tier.cue : ""};
            if (analysis.designerTiers) row.push_back(first ? tier.note : "");
            table.AddRow(row);
            first = false;
        }
        // A tier with no facets still gets one row, showing its angle, "-" for the index and "cuts
        // nothing".
        if (tier.facets.empty()) {  // a line of the design that cuts nothing
            std::vector<std::string> row{tier.name, std::string(designs::TierKindName(tier.kind)), Fixed(tier.angleDeg, 2),
                                         "-", "", "", "", "cuts nothing"};
            if (analysis.designerTiers) row.push_back(tier.note);
            table.AddRow(row);
        }
    }
    // Columns 2 to 6 are the numeric ones, angle through distance.
    fmt::print("{}", table.Render(2, {2, 3, 4, 5, 6}));
}

nlohmann::json AnalysisJson(const StoneSolid& stone, const designs::FacetAnalysis& analysis) {
    nlohmann::json json = stone.identity;
    // update merges the tier data over the identity fields, so a key present in both takes the
    // tier value.
    json.update(report::FacetTiersJson(analysis));
    return json;
}

std::string CsvField(const std::string& text) {
    // A field holding a comma, quote or newline is wrapped in quotes with its inner quotes
    // doubled: a"b,c becomes "a""b,c". Any other field passes unchanged.
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

void PrintCsv(const designs::FacetAnalysis& analysis) {
    fmt::print("tier,kind,angle_deg,index,fractional_index,cheater_deg,azimuth_deg,distance_mm,normal_x,normal_y,"
               "normal_z,cue,note,line\n");
    for (const designs::Tier& tier : analysis.tiers) {
        for (const designs::FacetInfo& f : tier.facets) {
            // Unlike the text table, the numbers use fmt's default shortest form without rounding.
            // The line field is left empty unless tier.line is positive.
            fmt::print("{},{},{},{},{},{},{},{},{},{},{},{},{},{}\n", CsvField(tier.name), designs::TierKindName(tier.kind),
                       f.angleDeg, f.index, f.fractionalIndex, f.cheaterDeg, f.azimuthDeg, f.distanceMm, f.normal.x,
                       f.normal.y, f.normal.z, CsvField(tier.cue), CsvField(tier.note),
                       tier.line > 0 ? std::to_string(tier.line) : std::string());
        }
    }
}

void RunDiagram(const DiagramOptions& options) {
    // The format and -o pairing is checked before the stone is opened, so a wrong command line
    // fails without any tracing or drawing.
    if (options.format == "svg") {
        if (options.output.empty()) throw InputError("diagram needs -o FILE.svg (or --format text|json|csv)");
        const std::filesystem::path path(options.output);
        if (exporter::FormatForPath(path) != exporter::Format::Svg)
            throw InputError(fmt::format("the diagram is an SVG drawing: name the output '*.svg', not '{}'", options.output));
    } else if (!options.output.empty()) {
        throw InputError("--format " + options.format + " prints the facet table to stdout; -o is for the SVG diagram");
    }
    MaterialChoice material = ChooseMaterial(options.material, std::nullopt);
    const StoneSolid stone = OpenStoneSolid(options.stone, options.force, "nothing drawn (--force draws it anyway)");
    // A stone read from a design file replaces the chosen material with one built on the design's
    // own refractive index.
    if (stone.design) material = DesignFileMaterial(options.material, std::nullopt, stone.design->refractiveIndex);
    const double index = ChooseRefractiveIndex(stone, options.material);
    // The facet analysis serves every format. text, json and csv return here, before any SVG work.
    const designs::FacetAnalysis analysis = StoneFacetTable(stone, options.gear);
    if (options.format == "text") return PrintText(stone, analysis);
    if (options.format == "json") return void(fmt::print("{}\n", AnalysisJson(stone, analysis).dump(2)));
    if (options.format == "csv") return PrintCsv(analysis);

    std::vector<std::string> subtitle = StoneTitleLines(stone);
    // The first title line is dropped because stone.name is passed separately as the title. At
    // most four lines remain.
    if (!subtitle.empty()) subtitle.erase(subtitle.begin());  // the title itself
    if (subtitle.size() > 4) subtitle.resize(4);
    const designs::DiagramFigures figures = designs::MeasureFigures(stone.solid, material.density, material.name, index);
    const designs::Diagram diagram = designs::RenderDiagram(stone.solid, analysis, figures, stone.name, subtitle);
    // ExportError is rethrown as InputError, so a write failure is reported like any other bad
    // input.
    try {
        exporter::WriteFileAtomically(options.output, diagram.svg);
    } catch (const exporter::ExportError& error) {
        throw InputError(error.what());
    }
    fmt::print("{}: wrote {} (faceting diagram, {} tiers, {} facet labels{})\n", stone.name, options.output,
               analysis.tiers.size(), diagram.labelledFacets,
               diagram.omittedTiers > 0 ? fmt::format(", {} tiers beyond the page", diagram.omittedTiers) : "");
}

}  // namespace

void AddDiagramCommand(CLI::App& app) {
    auto options = std::make_shared<DiagramOptions>();
    CLI::App* command = app.add_subcommand(
        "diagram", "Draw the faceting diagram (SVG, one A4 or Letter page), or print its facet table");
    AddStoneOrDesignOptions(*command, options->stone);
    command->add_option("-o,--output", options->output, "the SVG file to write");
    command->add_option("--format", options->format, "svg (default, to -o), or the facet table as text, json or csv")
        ->check(CLI::IsMember({"svg", "text", "json", "csv"}));
    AddGearOption(*command, options->gear);
    command->add_option("--material", options->material,
                        "gem material for the weight and the refractive index (default: diamond)");
    command->add_flag("--force", options->force, "draw even a parameter set the plug-in rejects");
    command->callback([options] { RunDiagram(*options); });
}

namespace {
// The initialiser calls RegisterCommand during static initialisation, before main runs.
const bool kRegistered = RegisterCommand(65, AddDiagramCommand);
}

}  // namespace cutting::host::cli
