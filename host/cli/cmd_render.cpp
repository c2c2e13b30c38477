// render STONE -o face-up.png [--view light|colour|angle|leak] [--sky iso|cos|sc2]
//        [--tilt A --tilt-axis x|y | --tilts FROM:TO:STEP]: the stone seen
// face-up as a PNG picture with its figures in a caption; a tilt series as
// a contact sheet.
#include "commands.hpp"
#include "core/errors.hpp"
#include "interrupt.hpp"
#include "export/export_error.hpp"
#include "export/export_file.hpp"
#include "light_options.hpp"
#include "optics/tilt_series.hpp"
#include "render/captioned_picture.hpp"
#include "render/face_up_views.hpp"
#include "render/png_file.hpp"
#include "solid/face_table.hpp"
#include "stone_solid_source.hpp"
#include "terminal_progress.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cutting::host::cli {

namespace {

struct RenderOptions {
    StoneOptions stone;
    LightOptions light;
    std::string output;
    std::string view = "light";
    std::string sky = "iso";
    bool force = false;
};

optics::SkyModel SkyNamed(const std::string& name) {
    if (name == "iso") return optics::SkyModel::Iso;
    if (name == "cos") return optics::SkyModel::Cos;
    if (name == "sc2") return optics::SkyModel::Sc2;
    throw InputError(fmt::format("unknown --sky '{}': use iso, cos or sc2", name));
}

std::string Percent(const std::optional<double>& value) { return value ? fmt::format("{:.1f}%", *value) : "-"; }

std::vector<std::string> FigureLines(const optics::LightFigures& f) {
    return {fmt::format("ISO {}  COS {}  SC2 {}   table ISO {}  COS {}  SC2 {}", Percent(f.iso), Percent(f.cos),
                        Percent(f.sc2), Percent(f.tableIso), Percent(f.tableCos), Percent(f.tableSc2)),
            fmt::format("leakage {}  head {}  dropped {}  bow-tie {:.1f} pt  fire {}", Percent(f.leakage),
                        Percent(f.head), Percent(f.dropped), f.bowTie, Percent(f.fire))};
}

std::string Legend(render::View view, optics::SkyModel sky) {
    switch (view) {
        case render::View::Light:
            return fmt::format("light: returned radiance under the {} sky", optics::SkyModelName(sky));
        case render::View::Colour: return "colour: 650, 550, 475 nm as R, G, B under the spotlight sky";
        case render::View::Angle: return "angle: green below 45 deg, red 45-75 deg, blue above 75 deg and head, black leakage";
        case render::View::Leak: return "leak: light lost below the horizon in red";
    }
    return "";
}

void RunRender(const RenderOptions& options) {
    std::string extension = std::filesystem::path(options.output).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".png") throw InputError(fmt::format("render writes .png pictures, not '{}'", options.output));
    const auto view = render::ViewNamed(options.view);
    if (!view) throw InputError(fmt::format("unknown --view '{}': use {}", options.view, render::kViewNames));
    const optics::SkyModel sky = SkyNamed(options.sky);
    LightPlan plan = PlanLight(options.light);
    const StoneSolid stone = OpenStoneSolid(options.stone, options.force, "nothing written (--force renders it anyway)");
    if (stone.design) UseDesignIndex(plan, options.light, stone.design->refractiveIndex);

    optics::LightRequest request = plan.request;
    request.colour = *view == render::View::Colour;
    std::vector<render::Tile> tiles;
    std::vector<optics::LightFigures> figures;
    double index = 0.0;
    const bool showProgress = plan.tilts.size() > 1 && StderrIsTerminal();
    for (const optics::Tilt& tilt : plan.tilts) {
        if (showProgress) DrawProgressBar(tiles.size(), plan.tilts.size());
        request.tilt = tilt;
        try {
            const optics::LightResult light = optics::TraceLight(stone.solid, request);
            ExitIfInterrupted();
            index = light.indexUsed;
            figures.push_back(light.figures);
            tiles.push_back({render::RenderView(light, *view, sky), optics::TiltLabel(tilt)});
        } catch (const solid::SolidError& error) {
            throw InputError(stone.name + ": " + error.what());
        }
    }
    if (showProgress) DrawProgressBar(tiles.size(), plan.tilts.size());
    std::vector<std::string> lines{fmt::format("{}  -  {}, n = {:.4f}", stone.name, plan.material.name, index),
                                   Legend(*view, sky)};
    render::RgbImage picture;
    if (plan.series) {
        const optics::LightFigures mean = optics::MeanFigures(figures);
        lines.push_back(fmt::format("mean of {} tilts:", figures.size()));
        for (std::string& line : FigureLines(mean)) lines.push_back(std::move(line));
        const int columns = static_cast<int>(std::min<std::size_t>(tiles.size(), 7));
        picture = render::ContactSheet(tiles, columns, lines);
    } else {
        for (std::string& line : FigureLines(figures.front())) lines.push_back(std::move(line));
        picture = render::WithCaption(tiles.front().image, lines);
    }
    try {
        exporter::WriteFileAtomically(options.output, render::EncodePng(picture));
    } catch (const exporter::ExportError& error) {
        throw InputError(error.what());
    }
    fmt::print("{}: wrote {} ({} view, {} x {} pixels)\n", stone.name, options.output, render::ViewName(*view),
               picture.width, picture.height);
}

}  // namespace

void AddRenderCommand(CLI::App& app) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* command =
        app.add_subcommand("render", "Picture the stone face-up as light traced through it, to a .png file");
    AddStoneOrDesignOptions(*command, options->stone);
    AddLightOptions(*command, options->light, 512);
    command->add_option("-o,--output", options->output, "the .png file to write")->required();
    command->add_option("--view", options->view, "light (default), colour, angle or leak");
    command->add_option("--sky", options->sky, "the dome sky of the light and leak views: iso (default), cos or sc2");
    command->add_flag("--force", options->force, "render even a parameter set the plug-in rejects");
    command->callback([options] { RunRender(*options); });
}

namespace {
const bool kRegistered = RegisterCommand(57, AddRenderCommand);
}

}  // namespace cutting::host::cli
