// render STONE -o face-up.png [--view light|colour|angle|leak|look] [--sky iso|cos|sc2]
//        [--tilt A --tilt-axis x|y | --tilts FROM:TO:STEP]
//        [--lighting RIG --samples N --unpolarised --colour C --exposure EV]
//        [--rock DEG --frames N --frame-ms MS -o movie.webp]:
// the stone seen face-up as a PNG picture with its figures in a caption; a
// tilt series as a contact sheet. The look view may also go to a linear
// Radiance .hdr file, or rock about both axes in an animated WebP movie.
#include "commands.hpp"
#include "core/errors.hpp"
#include "interrupt.hpp"
#include "export/export_error.hpp"
#include "export/export_file.hpp"
#include "light_options.hpp"
#include "look/hdr_image.hpp"
#include "look/look_movie.hpp"
#include "look/look_render.hpp"
#include "look/tone_map.hpp"
#if CUTTING_HAVE_WEBP
#include "look/webp_movie.hpp"
#endif
#include "look_options.hpp"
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
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::cli {

namespace {

// Filled by the options declared in AddRenderCommand and read by RunRender. When rock is present,
// the movie path is taken whatever the other settings are.
struct RenderOptions {
    StoneOptions stone;
    LightOptions light;
    LookOptions look;
    std::string output;
    std::string view = "light";
    std::string sky = "iso";
    bool force = false;
    std::optional<double> rock;  // degrees: a movie
    int frames = 24;
    int frameMs = 80;
    // Set by the --view option's each callback, so RunLookMovie can tell an explicit --view, even
    // "light", from the default.
    bool viewGiven = false;
};

// The match is exact and case-sensitive: "ISO" is refused with an InputError.
optics::SkyModel SkyNamed(const std::string& name) {
    if (name == "iso") return optics::SkyModel::Iso;
    if (name == "cos") return optics::SkyModel::Cos;
    if (name == "sc2") return optics::SkyModel::Sc2;
    throw InputError(fmt::format("unknown --sky '{}': use iso, cos or sc2", name));
}

// A missing figure prints "-". For example, 41.26 prints as "41.3%".
std::string Percent(const std::optional<double>& value) { return value ? fmt::format("{:.1f}%", *value) : "-"; }

// Two caption lines. Every figure goes through Percent except the bow-tie, which is printed in
// points with one decimal.
std::vector<std::string> FigureLines(const optics::LightFigures& f) {
    return {fmt::format("ISO {}  COS {}  SC2 {}   table ISO {}  COS {}  SC2 {}", Percent(f.iso), Percent(f.cos),
                        Percent(f.sc2), Percent(f.tableIso), Percent(f.tableCos), Percent(f.tableSc2)),
            fmt::format("leakage {}  head {}  dropped {}  bow-tie {:.1f} pt  fire {}", Percent(f.leakage),
                        Percent(f.head), Percent(f.dropped), f.bowTie, Percent(f.fire))};
}

// One caption line per view. The trailing empty return is reached only by a value outside the four
// views.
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

// The body colour part is added only when an absorption is set. For example: "look: under the X
// lighting, 16 samples a pixel, unpolarised, body colour Y".
std::string LookLegend(const look::LookRequest& request) {
    return fmt::format("look: under the {} lighting, {} samples a pixel, {}{}", request.lighting.Name(),
                       request.samples, request.polarised ? "polarised" : "unpolarised",
                       request.absorption.None() ? "" : ", body colour " + request.absorption.name);
}

// Export failures are turned into InputError so they are reported like any other input mistake.
void WriteOutput(const std::string& path, const std::string& bytes) {
    try {
        exporter::WriteFileAtomically(path, bytes);
    } catch (const exporter::ExportError& error) {
        throw InputError(error.what());
    }
}

// The extension arrives already lowercased from RunRender. It is checked before the stone is
// opened, so a wrong file name costs no tracing.
void RunLookRender(const RenderOptions& options, const std::string& extension) {
    if (extension != ".png" && extension != ".hdr") {
        throw InputError(fmt::format("the look view writes .png or .hdr pictures, not '{}'", options.output));
    }
    // A local copy is needed because options is const and UseColourMaterial changes the light
    // options it is given.
    LightOptions lightOptions = options.light;
    UseColourMaterial(lightOptions, options.look);
    LightPlan plan = PlanLight(lightOptions);
    // The look request is planned before any design index is known. The traced copy below is the
    // one that receives the design's index.
    const look::LookRequest request = PlanLook(options.look, plan.request);
    const StoneSolid stone = OpenStoneSolid(options.stone, options.force, "nothing written (--force renders it anyway)");
    look::LookRequest traced = request;
    // For a design file, the design's own refractive index replaces the planned one through
    // UseDesignIndex, and only traced takes it over.
    if (stone.design) {
        UseDesignIndex(plan, lightOptions, stone.design->refractiveIndex);
        traced.index = plan.request.index;
    }
    std::vector<render::Tile> tiles;
    std::vector<look::LookResult> results;
    // The bar is shown only for more than one tilt on a terminal. It is drawn before each tilt
    // with the count done so far and once after the loop: for 3 tilts, 0/3, 1/3, 2/3, then 3/3.
    const bool showProgress = plan.tilts.size() > 1 && StderrIsTerminal();
    for (const optics::Tilt& tilt : plan.tilts) {
        if (showProgress) DrawProgressBar(tiles.size(), plan.tilts.size());
        try {
            // A SolidError from the trace is reported as an InputError prefixed with the stone's
            // name.
            results.push_back(look::RenderLook(stone.solid, traced, tilt, options.look.exposure));
        } catch (const solid::SolidError& error) {
            throw InputError(stone.name + ": " + error.what());
        }
        tiles.push_back({results.back().picture, optics::TiltLabel(tilt)});
    }
    if (showProgress) DrawProgressBar(tiles.size(), plan.tilts.size());
    // The .hdr path writes only the first result's linear image, size by size pixels, with the
    // exposure passed to LinearRgb. A series is refused here because only a .png can hold the
    // contact sheet.
    if (extension == ".hdr") {
        if (plan.series) throw InputError("a tilt series is a contact sheet: write it to a .png file");
        const look::LookImage& image = results.front().image;
        WriteOutput(options.output,
                    look::EncodeRadianceHdr({image.size, image.size, look::LinearRgb(image, options.look.exposure)}));
        fmt::print("{}: wrote {} (look view, linear, {} x {} pixels)\n", stone.name, options.output, image.size,
                   image.size);
        return;
    }
    // The first caption line gives the index evaluated at solid::kSodiumD, to four decimals.
    std::vector<std::string> lines{fmt::format("{}  -  {}, n = {:.4f}", stone.name, plan.material.name,
                                               solid::RefractiveIndex(traced.index, solid::kSodiumD)),
                                   LookLegend(traced)};
    render::RgbImage picture;
    if (plan.series) {
        look::LookFigures mean;
        for (const look::LookResult& r : results) {
            // Each tilt weighs 1/count. With 4 tilts, each adds a quarter of its figures to the
            // mean.
            const double w = 1.0 / static_cast<double>(results.size());
            mean.brightness += w * r.figures.brightness;
            mean.fire += w * r.figures.fire;
            mean.tone += w * r.figures.tone;
            mean.saturation += w * r.figures.saturation;
            mean.windowing += w * r.figures.windowing;
            mean.extinction += w * r.figures.extinction;
        }
        lines.push_back(fmt::format("mean of {} tilts:", results.size()));
        lines.push_back(look::FigureLine(mean));
        // The sheet has at most 7 columns: 10 tiles give 7 columns, 3 tiles give 3.
        const int columns = static_cast<int>(std::min<std::size_t>(tiles.size(), 7));
        picture = render::ContactSheet(tiles, columns, lines);
    } else {
        lines.push_back(look::FigureLine(results.front().figures));
        picture = render::WithCaption(tiles.front().image, lines);
    }
    WriteOutput(options.output, render::EncodePng(picture));
    fmt::print("{}: wrote {} (look view, {} x {} pixels)\n", stone.name, options.output, picture.width,
               picture.height);
}

// Every argument is checked before any light is planned or the stone opened: view, extension, rock
// range, frame count, then frame time. For example, --rock 0 is refused and --rock 45 is accepted.
void RunLookMovie(const RenderOptions& options, const std::string& extension) {
    if (options.viewGiven && options.view != "look") {
        throw InputError(fmt::format("--rock makes a movie of the look view, not of the {} view", options.view));
    }
    if (extension != ".webp") throw InputError(fmt::format("--rock writes an animated .webp movie, not '{}'", options.output));
    if (!(*options.rock > 0.0 && *options.rock <= 45.0)) {
        throw InputError(fmt::format("--rock {} is outside 0...45 degrees", *options.rock));
    }
    // The lower bound comes from look::kMinRockingFrames and the upper bound is 720.
    if (options.frames < look::kMinRockingFrames || options.frames > 720) {
        throw InputError(fmt::format("--frames {} is outside 6...720", options.frames));
    }
    if (options.frameMs < 10 || options.frameMs > 10000) {
        throw InputError(fmt::format("--frame-ms {} is outside 10...10000", options.frameMs));
    }
#if CUTTING_HAVE_WEBP
    LightOptions lightOptions = options.light;
    UseColourMaterial(lightOptions, options.look);
    LightPlan plan = PlanLight(lightOptions);
    // Only a single untilted view is allowed, because RockingTilts supplies all the tilts. Any
    // --tilt or --tilts is refused.
    if (plan.series || plan.tilts.size() != 1 || plan.tilts.front().degrees != 0.0) {
        throw InputError("--rock rocks the stone about its face-up position: leave out --tilt and --tilts");
    }
    look::LookRequest request = PlanLook(options.look, plan.request);
    const StoneSolid stone = OpenStoneSolid(options.stone, options.force, "nothing written (--force renders it anyway)");
    if (stone.design) {
        UseDesignIndex(plan, lightOptions, stone.design->refractiveIndex);
        request.index = plan.request.index;
    }
    // The frame tilts come from the rocking amplitude and the frame count.
    const std::vector<optics::Tilt> tilts = look::RockingTilts(*options.rock, options.frames);
    const bool showProgress = StderrIsTerminal();
    std::vector<render::RgbImage> frames;
    try {
        // RenderLookFrames calls this with frames done and total. Checking for an interrupt first
        // lets Ctrl+C end the run between frames. The bar is drawn only on a terminal.
        frames = look::RenderLookFrames(stone.solid, request, tilts, options.look.exposure, [&](int done, int total) {
            ExitIfInterrupted();
            if (showProgress) DrawProgressBar(static_cast<std::size_t>(done), static_cast<std::size_t>(total));
        });
    } catch (const solid::SolidError& error) {
        throw InputError(stone.name + ": " + error.what());
    }
    WriteOutput(options.output, look::EncodeAnimatedWebp(frames, options.frameMs));
    fmt::print("{}: wrote {} (look view rocking {} deg about x and y, {} frames of {} x {} pixels)\n", stone.name,
               options.output, *options.rock, frames.size(), request.size, request.size);
#else
    // Without libwebp this is reached only after the argument checks above, so argument mistakes
    // are still reported first.
    throw InputError("this build of cutting-host writes no movies (it was built without libwebp)");
#endif
}

// Dispatch by output and options. --rock always makes a movie. A .webp file without --rock is
// refused. The look view has its own renderer. The four traced views need a .png file.
void RunRender(const RenderOptions& options) {
    // Lowercasing lets "Out.PNG" count as ".png". A name with no extension gives "" and fails
    // every extension check.
    std::string extension = std::filesystem::path(options.output).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (options.rock) {
        RunLookMovie(options, extension);
        return;
    }
    if (extension == ".webp") throw InputError("a .webp file is a movie: give --rock DEG (and --frames N)");
    if (options.view == "look") {
        RunLookRender(options, extension);
        return;
    }
    if (extension != ".png") throw InputError(fmt::format("render writes .png pictures, not '{}'", options.output));
    // ViewNamed yields an empty optional for an unknown name, which is refused next.
    const auto view = render::ViewNamed(options.view);
    if (!view) throw InputError(fmt::format("unknown --view '{}': use {} or look", options.view, render::kViewNames));
    const optics::SkyModel sky = SkyNamed(options.sky);
    LightPlan plan = PlanLight(options.light);
    const StoneSolid stone = OpenStoneSolid(options.stone, options.force, "nothing written (--force renders it anyway)");
    if (stone.design) UseDesignIndex(plan, options.light, stone.design->refractiveIndex);

    optics::LightRequest request = plan.request;
    // Colour tracing is switched on only for the colour view.
    request.colour = *view == render::View::Colour;
    std::vector<render::Tile> tiles;
    std::vector<optics::LightFigures> figures;
    // Holds the index used by the last traced tilt, which is the one the caption shows.
    double index = 0.0;
    const bool showProgress = plan.tilts.size() > 1 && StderrIsTerminal();
    for (const optics::Tilt& tilt : plan.tilts) {
        if (showProgress) DrawProgressBar(tiles.size(), plan.tilts.size());
        request.tilt = tilt;
        try {
            const optics::LightResult light = optics::TraceLight(stone.solid, request);
            // Checked after each tilt's trace, so Ctrl+C stops a series between tilts.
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
    // The same conversion as WriteOutput, done inline.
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
    AddLookOptions(*command, options->look);
    command->add_option("-o,--output", options->output, "the .png file to write (the look view: or a linear .hdr; with --rock: a .webp movie)")
        ->required();
    command
        ->add_option("--view", options->view,
                     "light (default), colour, angle, leak, or look: the stone as a camera sees it, in colour")
        ->each([options](const std::string&) { options->viewGiven = true; });
    command->add_option("--rock", options->rock,
                        "a movie of the look view rocking this many degrees about x, then y (0...45), to a .webp file");
    command->add_option("--frames", options->frames, "the movie's frames, 6...720 (default 24)");
    command->add_option("--frame-ms", options->frameMs, "how long each frame shows, in ms (default 80)");
    command->add_option("--sky", options->sky, "the dome sky of the light and leak views: iso (default), cos or sc2");
    command->add_flag("--force", options->force, "render even a parameter set the plug-in rejects");
    command->callback([options] { RunRender(*options); });
}

namespace {
const bool kRegistered = RegisterCommand(57, AddRenderCommand);
}

}  // namespace cutting::host::cli
