// export PLUGIN [--set KEY=VALUE]... -o FILE: the stone as a mesh file or a
// drawing, in the format its extension names; millimetres throughout.
#include "commands.hpp"
#include "core/errors.hpp"
#include "evaluate/design_index.hpp"
#include "evaluate/material_choice.hpp"
#include "export/export_error.hpp"
#include "export/export_file.hpp"
#include "report/drawing_notes.hpp"
#include "solid/proportions.hpp"
#include "designs/design_error.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/gem_binary.hpp"
#include "designs/gemcad.hpp"
#include "stone_design.hpp"
#include "stone_solid_source.hpp"

#include <fmt/format.h>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::cli {

namespace {

struct ExportCommandOptions {
    StoneOptions stone;
    std::string output;
    bool force = false;
    bool binary = false;
    std::optional<int> gear;
    std::optional<std::string> material;
};

bool IsGemPath(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".gem";
}

// The stone as a GemCad design: text for .asc, binary for .gem.
void ExportDesign(const ExportCommandOptions& options, const std::filesystem::path& path) {
    const bool binary = IsGemPath(path);
    const StoneSolid stone =
        OpenStoneSolid(options.stone, options.force, "nothing written (--force exports it anyway)");
    // Chosen from --material, unless the stone came from a design file, which keeps its own index.
    const double index = ChooseRefractiveIndex(stone, options.material);
    const designs::FacetAnalysis analysis = StoneFacetTable(stone, options.gear);
    std::string text;
    // Building and writing the design can throw DesignError, which is turned into InputError for
    // the command's usual error report.
    try {
        const designs::Design design = StoneDesign(stone, analysis, index);
        text = binary ? designs::WriteGem(design) : designs::WriteGemCad(design);
    } catch (const designs::DesignError& error) {
        throw InputError(error.what());
    }
    try {
        exporter::WriteFileAtomically(path, text);
    } catch (const exporter::ExportError& error) {
        throw InputError(error.what());
    }
    fmt::print("{}: wrote {} (GemCad {} design, {} tiers, {} facets, {} gear)\n", stone.name, path.string(),
               binary ? "binary" : "text", analysis.tiers.size(), stone.solid.faces.size(), analysis.gear);
}

const char* FormatName(exporter::Format format) {
    // Covers each enumerator. The trailing empty string is reached only for a value outside those
    // listed.
    switch (format) {
        case exporter::Format::Obj: return "Wavefront OBJ";
        case exporter::Format::Stl: return "binary STL";
        case exporter::Format::Ply: return "PLY";
        case exporter::Format::Glb: return "glTF binary";
        case exporter::Format::Svg: return "SVG drawing";
    }
    return "";
}

void RunExport(const ExportCommandOptions& options) {
    const std::filesystem::path path(options.output);
    // Design extensions are routed off before the mesh format lookup. That is why --material,
    // rejected just below, is accepted for them.
    if (IsDesignPath(path.string())) {
        ExportDesign(options, path);
        return;
    }
    if (options.material)
        throw InputError("--material applies to a GemCad design (.asc, .gem) only: the refractive index it records");
    const auto format = exporter::FormatForPath(path);
    // An unknown extension lists the exporter's known extensions plus the two design ones this
    // command adds.
    if (!format) {
        throw InputError(fmt::format("cannot tell the format of '{}': use one of {}, .asc, .gem", options.output,
                                     exporter::KnownExtensions()));
    }
    const StoneSolid stone =
        OpenStoneSolid(options.stone, options.force, "nothing written (--force exports it anyway)");
    const solid::Solid& solid = stone.solid;
    exporter::ExportOptions exportOptions;
    exportOptions.name = stone.name;
    exportOptions.binaryPly = options.binary;
    // Drawing notes are made only for SVG. A stone read from a design file gets notes built on
    // that design's refractive index.
    if (*format == exporter::Format::Svg) {
        exportOptions.notes = stone.design ? report::DrawingNotes(solid, DesignFileMaterial(std::nullopt, std::nullopt,
                                                                                            stone.design->refractiveIndex))
                                           : report::DrawingNotes(solid);
    }
    try {
        exporter::WriteFileAtomically(path, exporter::RenderFile(*format, solid, exportOptions));
    } catch (const exporter::ExportError& error) {
        throw InputError(error.what());
    }
    fmt::print("{}: wrote {} ({}, {} faces, {} vertices)\n", stone.name, path.string(),
               FormatName(*format), solid.faces.size(), solid.vertices.size());
}

}  // namespace

void AddExportCommand(CLI::App& app) {
    auto options = std::make_shared<ExportCommandOptions>();
    CLI::App* command = app.add_subcommand(
        "export", "Write the stone to FILE: .obj, .stl, .ply, .glb (glTF binary), .svg (drawing), .asc (GemCad "
        "faceting design) or .gem (GemCad binary design), by extension");
    AddStoneOrDesignOptions(*command, options->stone);
    // required() makes CLI11 reject the command before RunExport when no output is given, so path
    // is never built from an empty option.
    command->add_option("-o,--output", options->output, "the file to write; its extension picks the format")
        ->required();
    command->add_flag("--force", options->force, "export even a parameter set the plug-in rejects");
    command->add_flag("--binary", options->binary, "binary PLY instead of ASCII");
    AddGearOption(*command, options->gear);
    command->add_option("--material", options->material,
                        "gem material whose refractive index a .asc or .gem design records (default: diamond; "
                        "a design read from a file keeps its own)");
    command->callback([options] { RunExport(*options); });
}

namespace {
// Like the diagram command, registered during static initialisation, here with 60 in place of 65.
const bool kRegistered = RegisterCommand(60, AddExportCommand);
}

}  // namespace cutting::host::cli
