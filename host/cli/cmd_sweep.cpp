// sweep PLUGIN --x KEY=FROM:TO:N --y KEY=FROM:TO:N [--set ...] -o FILE:
// where over two parameters the plug-in accepts the stone, as an SVG map or
// a CSV table, optionally shaded by a measure of the accepted stones.
#include "commands.hpp"
#include "core/errors.hpp"
#include "designs/design_error.hpp"
#include "designs/design_text.hpp"
#include "evaluate/design_index.hpp"
#include "evaluate/design_sweep.hpp"
#include "evaluate/material_choice.hpp"
#include "evaluate/sweep_axis.hpp"
#include "evaluate/sweep_run.hpp"
#include "evaluate/sweep_shade.hpp"
#include "export/export_error.hpp"
#include "export/export_file.hpp"
#include "export/sweep_map.hpp"
#include "stone_options.hpp"
#include "stone_solid_source.hpp"
#include "terminal_progress.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>


namespace cutting::host::cli {

namespace {

// A threads value of 0 means one thread per core. It is 0 only by default, since --threads accepts
// 1...1024.
struct SweepOptions {
    StoneOptions stone;
    std::string x, y;
    std::string output;
    std::optional<std::string> shade;
    std::optional<std::string> material;
    std::optional<double> density;
    unsigned threads = 0;
    int opticsSize = kDefaultSweepOpticsSize;
};

enum class MapFormat { Svg, Csv };

// The extension is matched without regard to case: "map.SVG" gives Svg. Anything else is refused
// before the plug-in is opened.
MapFormat MapFormatFor(const std::string& output) {
    std::string extension = std::filesystem::path(output).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".svg") return MapFormat::Svg;
    if (extension == ".csv") return MapFormat::Csv;
    throw InputError(fmt::format("cannot tell the format of '{}': use .svg or .csv", output));
}

// After writing, the accepted cells are counted for the summary, such as "T: 12 of 50 parameter
// sets accepted; wrote F".
void WriteMap(const SweepOptions& options, MapFormat format, const exporter::SweepMap& map) {
    const std::string content = format == MapFormat::Svg ? exporter::DrawSweepSvg(map) : exporter::WriteSweepCsv(map);
    try {
        exporter::WriteFileAtomically(options.output, content);
    } catch (const exporter::ExportError& error) {
        throw InputError(error.what());
    }
    const auto accepted = std::count(map.cells.begin(), map.cells.end(), exporter::CellState::Accepted);
    fmt::print("{}: {} of {} parameter sets accepted; wrote {}\n", map.title, accepted, map.cells.size(),
               options.output);
}

// A design's tiers swept: --x 'tier 2:angle=39deg:43deg:50'.
void RunDesignSweepCommand(const SweepOptions& options, MapFormat format, const MaterialChoice& material) {
    // Both axes are parsed before the file is read, so a malformed axis fails without touching the
    // disk.
    const DesignSweepAxis x = ParseDesignSweepAxis(options.x);
    const DesignSweepAxis y = ParseDesignSweepAxis(options.y);
    const std::filesystem::path path(options.stone.plugin);
    // The whole design file is read as bytes and parsed from memory by OpenDesignBytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(fmt::format("cannot read the design '{}'", options.stone.plugin));
    std::ostringstream text;
    text << in.rdbuf();
    designs::OpenedDesign opened;
    try {
        opened = designs::OpenDesignBytes(text.str(), options.stone.plugin, path.stem().string(),
                                         {options.stone.tiers, !options.stone.noMeet});
    } catch (const designs::DesignError& e) {
        const std::string what = e.what();
        // The file name is prefixed only when the message does not already begin with it, so it
        // never appears twice.
        throw InputError(what.rfind(options.stone.plugin, 0) == 0 ? what : options.stone.plugin + ": " + what);
    }
    // Light in the design's own index unless a material is named.
    const MaterialChoice own =
        options.material || options.density ? material : WithDesignIndex(material, opened.design.refractiveIndex);
    // The shade is chosen again with the material that may carry the design's index. The earlier
    // choice in RunSweepCommand served only to check --shade early.
    const std::optional<SweepShade> shade = ChooseSweepShade(options.shade, own, "--shade", options.opticsSize);
    // With hardware_concurrency reporting 0, one thread is used.
    const unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    const bool showProgress = StderrIsTerminal();
    // An empty SweepProgress is passed when stderr is not a terminal, so no bar is drawn.
    WriteMap(options, format,
             RunDesignSweep(opened.design, opened.title, x, y, shade, threads,
                            showProgress ? SweepProgress(DrawProgressBar) : SweepProgress()));
}

void RunSweepCommand(const SweepOptions& options) {
    // Everything the user typed is checked before the plug-in is asked anything.
    const MapFormat format = MapFormatFor(options.output);
    const MaterialChoice material = ChooseMaterial(options.material, options.density);
    // Checked here even for design files, so a bad --shade is refused before any design or plug-in
    // is opened.
    const std::optional<SweepShade> shade = ChooseSweepShade(options.shade, material, "--shade", options.opticsSize);
    if (IsDesignFile(options.stone.plugin)) return RunDesignSweepCommand(options, format, material);
    // --tier is refused for a plug-in.
    if (!options.stone.tiers.empty()) throw InputError("--tier applies to a design file (.asc)");
    const Stone base = OpenStone(options.stone);
    // The axes are parsed against the plug-in's parameter list, which is why the stone must be
    // opened first.
    const SweepAxis x = ParseSweepAxis(base.GetCutting(), options.x);
    const SweepAxis y = ParseSweepAxis(base.GetCutting(), options.y);
    // Both axes naming the same parameter is refused, compared by id, so a key and a short name
    // for one parameter are caught too.
    if (x.parameter.id == y.parameter.id) {
        throw InputError(fmt::format("--x and --y both sweep '{}'", x.parameter.name));
    }

    const unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    const bool showProgress = StderrIsTerminal();
    const exporter::SweepMap map =
        RunSweep(base, x, y, shade, threads, showProgress ? SweepProgress(DrawProgressBar) : SweepProgress());

    WriteMap(options, format, map);
}

}  // namespace

void AddSweepCommand(CLI::App& app) {
    auto options = std::make_shared<SweepOptions>();
    CLI::App* command = app.add_subcommand(
        "sweep", "Map where the plug-in accepts the stone over two parameters, to an .svg chart or a .csv table");
    AddStoneOrDesignOptions(*command, options->stone);
    command->add_option("--x", options->x,
                        "KEY=FROM:TO:N, the horizontal axis: N values from FROM to TO; for a design, "
                        "'tier NAME:angle=FROM:TO:N' or 'tier NAME:distance=FROM:TO:N', the later tiers re-met")
        ->required();
    command->add_option("--y", options->y, "KEY=FROM:TO:N, the vertical axis")->required();
    command->add_option("-o,--output", options->output, "the .svg or .csv file to write")->required();
    command->add_option("--shade", options->shade,
                        "shade accepted sets by a measure or a light figure: " + SweepShadeNames());
    command->add_option("--optics-size", options->opticsSize,
                        "face-up image size in pixels of each cell's light trace (default 64)");
    // The material option is kept so that --density can exclude it: giving both is refused at
    // parse time.
    CLI::Option* materialOption =
        command->add_option("--material", options->material, "gem material for --shade carats and the light figures (default diamond)");
    command->add_option("--density", options->density, "density in g/cm3 for --shade carats, instead of --material")
        ->excludes(materialOption);
    command->add_option("--threads", options->threads, "worker threads (default: one per core)")
        ->check(CLI::Range(1u, 1024u));
    command->callback([options] { RunSweepCommand(*options); });
}

namespace {
const bool kRegistered = RegisterCommand(70, AddSweepCommand);
}

}  // namespace cutting::host::cli
