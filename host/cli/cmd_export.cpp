// export PLUGIN [--set KEY=VALUE]... -o FILE: the stone as a mesh file or a
// drawing, in the format its extension names; millimetres throughout.
#include "commands.hpp"
#include "core/errors.hpp"
#include "evaluate/material_choice.hpp"
#include "export/export_error.hpp"
#include "export/export_file.hpp"
#include "report/drawing_notes.hpp"
#include "solid/proportions.hpp"
#include "designs/design_error.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/gemcad.hpp"
#include "stone_design.hpp"
#include "stone_solid_source.hpp"

#include <fmt/format.h>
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

bool IsAscPath(const std::filesystem::path& path) { return IsDesignFile(path.extension().string()); }

// The stone as a GemCad text design.
void ExportDesign(const ExportCommandOptions& options, const std::filesystem::path& path) {
    const StoneSolid stone =
        OpenStoneSolid(options.stone, options.force, "nothing written (--force exports it anyway)");
    const double index = ChooseRefractiveIndex(stone, options.material);
    const designs::FacetAnalysis analysis = StoneFacetTable(stone, options.gear);
    std::string text;
    try {
        text = designs::WriteGemCad(StoneDesign(stone, analysis, index));
    } catch (const designs::DesignError& error) {
        throw InputError(error.what());
    }
    try {
        exporter::WriteFileAtomically(path, text);
    } catch (const exporter::ExportError& error) {
        throw InputError(error.what());
    }
    fmt::print("{}: wrote {} (GemCad text design, {} tiers, {} facets, {} gear)\n", stone.name, path.string(),
               analysis.tiers.size(), stone.solid.faces.size(), analysis.gear);
}

const char* FormatName(exporter::Format format) {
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
    if (IsAscPath(path)) {
        ExportDesign(options, path);
        return;
    }
    if (options.material)
        throw InputError("--material applies to a GemCad design (.asc) only: the refractive index it records");
    const auto format = exporter::FormatForPath(path);
    if (!format) {
        throw InputError(fmt::format("cannot tell the format of '{}': use one of {}, .asc", options.output,
                                     exporter::KnownExtensions()));
    }
    const StoneSolid stone =
        OpenStoneSolid(options.stone, options.force, "nothing written (--force exports it anyway)");
    const solid::Solid& solid = stone.solid;
    exporter::ExportOptions exportOptions;
    exportOptions.name = stone.name;
    exportOptions.binaryPly = options.binary;
    if (*format == exporter::Format::Svg) exportOptions.notes = report::DrawingNotes(solid);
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
        "export", "Write the stone to FILE: .obj, .stl, .ply, .glb (glTF binary), .svg (drawing) or .asc (GemCad "
        "faceting design), by extension");
    AddStoneOrDesignOptions(*command, options->stone);
    command->add_option("-o,--output", options->output, "the file to write; its extension picks the format")
        ->required();
    command->add_flag("--force", options->force, "export even a parameter set the plug-in rejects");
    command->add_flag("--binary", options->binary, "binary PLY instead of ASCII");
    AddGearOption(*command, options->gear);
    command->add_option("--material", options->material,
                        "gem material whose refractive index a .asc design records (default: diamond; a design "
                        "read from .asc keeps its own)");
    command->callback([options] { RunExport(*options); });
}

namespace {
const bool kRegistered = RegisterCommand(60, AddExportCommand);
}

}  // namespace cutting::host::cli
