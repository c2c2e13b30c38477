/*
 * Wraps one stone for the Python bindings and answers each query through the same report, optics,
 * render, design and optimise functions the command line uses. The stone is either a plug-in's
 * stone built from its edits (stone_) or a design opened from file bytes (design_). Each
 * construction path shown fills only one of the two, along with the solid_ built from it, and most
 * methods branch on which is set. Solid() guards every geometry-based call and throws when the
 * plug-in rejected its parameters. Argument checks throw InputError, so Python sees one error type
 * for bad input.
 */
#include "py_stone.hpp"

#include "core/errors.hpp"
#include "core/stone_setup.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/gem_binary.hpp"
#include "designs/gemcad.hpp"
#include "evaluate/design_index.hpp"
#include "evaluate/material_choice.hpp"
#include "evaluate/stone_solid.hpp"
#include "library/design_reading.hpp"
#include "library/library_rank.hpp"
#include "optics/light_trace.hpp"
#include "optics/tilt_series.hpp"
#include "optimize/design_optimize.hpp"
#include "optimize/optimize_run.hpp"
#include "optimize/report_json.hpp"
#include "render/face_up_views.hpp"
#include "report/light_figures_json.hpp"
#include "report/measures_json.hpp"
#include "report/parameters_json.hpp"
#include "report/plugin_stone_design.hpp"
#include "solid/materials.hpp"
#include "solid/proportions.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <filesystem>
#include <thread>

namespace cutting::host::python {

namespace {

// Picks the material for light work. When no material is named and the stone is a design, the
// design's own refractive index replaces the default's index, so an opened design is traced in its
// drawn material. A named material always wins over the design's index.
MaterialChoice LightMaterial(const std::optional<std::string>& material, const std::optional<designs::OpenedDesign>& design) {
    MaterialChoice chosen = ChooseOpticalMaterial(material, std::nullopt, std::nullopt, std::nullopt);
    if (!material && design) chosen = WithDesignIndex(std::move(chosen), design->design.refractiveIndex);
    return chosen;
}

// Turns the Python tilt arguments into the list of tilts to trace. A range string goes through the
// ranking planner, so it is parsed the same way as for ranking. Otherwise one tilt is built: with
// tilt=None and tilt_axis='x', the result is a single 0 deg tilt about x.
std::vector<optics::Tilt> TiltsOf(const LightArguments& arguments) {
    if (arguments.tilts) {
        // tilt and tilts are exclusive. On this path tilt_axis is never checked.
        if (arguments.tilt) throw InputError("give either tilt or tilts, not both");
        library::RankSettings settings;
        settings.tilts = *arguments.tilts;
        try {
            return library::PlanRank(settings).tilts;
        } catch (const std::exception& error) {
            // Planner failures are re-raised as InputError, keeping the planner's message, so a
            // bad range reaches Python as an argument error.
            throw InputError(error.what());
        }
    }
    optics::Tilt tilt;
    // Only lowercase "x" or "y" is accepted; "X" throws.
    if (arguments.tiltAxis != "x" && arguments.tiltAxis != "y") {
        throw InputError(fmt::format("unknown tilt_axis '{}': use x or y", arguments.tiltAxis));
    }
    tilt.axis = arguments.tiltAxis == "y" ? optics::TiltAxis::Y : optics::TiltAxis::X;
    tilt.degrees = arguments.tilt.value_or(0.0);
    // The bound is inclusive: 89 and -89 pass, while 89.5 throws.
    if (std::abs(tilt.degrees) > 89.0) throw InputError(fmt::format("tilt {} deg is outside -89...89 deg", tilt.degrees));
    return {tilt};
}

optics::LightRequest RequestOf(const LightArguments& arguments, const MaterialChoice& material) {
    // Bounds are inclusive: 16 and 4096 pass, while 15 throws before any tracing starts.
    if (arguments.size < 16 || arguments.size > 4096) {
        throw InputError(fmt::format("size {} is outside 16...4096 pixels", arguments.size));
    }
    optics::LightRequest request;
    // Precondition: the material carries an index. Both callers pass a choice made by
    // ChooseOpticalMaterial, possibly with WithDesignIndex applied.
    request.index = *material.index;
    request.size = arguments.size;
    request.fire = arguments.fire;
    // hardware_concurrency may report 0 when unknown, so at least one thread is requested.
    request.threads = std::max(1u, std::thread::hardware_concurrency());
    request.limits.rouletteWeight = optics::kRouletteWeight;  // converged, as optics traces
    return request;
}

}  // namespace

// Loads the plug-in, resolves the chosen cutting and applies the settings in order. The solid is
// built only when the edited stone reports itself correct. A rejected stone keeps a default solid,
// and any call through Solid() then throws.
PyStone::PyStone(const std::string& plugin, const std::vector<std::string>& settings, int cutting)
    : settings_(settings) {
    std::shared_ptr<const Plugin> loaded = Plugin::Load(plugin);
    Cutting chosen = DescribeChosenCutting(*loaded, cutting);
    name_ = chosen.name;
    stone_ = MakeEditedStone(std::move(loaded), std::move(chosen), settings);
    accepted_ = stone_->IsCorrect();
    if (accepted_) solid_ = BuildStoneSolid(*stone_);
}

// Uses the private default constructor, so accepted_ stays true and stone_ stays empty. The
// source's file stem is passed to the opener with the text: "a/b/round.asc" gives "round". The
// stone's name is taken from the opened design's title.
PyStone PyStone::FromDesignText(const std::string& text, const std::string& source,
                                const designs::DesignEdits& edits) {
    PyStone stone;
    stone.design_ = designs::OpenDesignBytes(text, source, std::filesystem::path(source).stem().string(), edits);
    stone.name_ = stone.design_->title;
    // The opened design arrives with its solid already built.
    stone.solid_ = stone.design_->built.solid;
    return stone;
}

void PyStone::RequireAccepted() const {
    if (!accepted_) throw InputError(fmt::format("{}: the plug-in rejects this parameter set", name_));
}

const solid::Solid& PyStone::Solid() const {
    // Checked before handing out solid_, which is default-constructed for a rejected plug-in
    // stone.
    RequireAccepted();
    return solid_;
}

nlohmann::json PyStone::Parameters() const {
    // A design has no plug-in parameters, so it reports an empty JSON array instead of failing.
    if (!stone_) return nlohmann::json::array();
    return report::ParametersJson(*stone_);
}

nlohmann::json PyStone::Measures(const std::optional<std::string>& material) const {
    // The chosen material's density feeds the weight in the proportions. The choice itself is
    // passed on so the report can name it.
    const MaterialChoice chosen = ChooseMaterial(material, std::nullopt);
    return report::MeasuresJson(solid::MeasureProportions(Solid(), chosen.density), chosen);
}

nlohmann::json PyStone::Light(const LightArguments& arguments) const {
    const MaterialChoice material = LightMaterial(arguments.material, design_);
    optics::LightRequest request = RequestOf(arguments, material);
    // Only figures are needed, so the trace does not keep per-pixel views.
    request.views = false;
    // Produces one row of figures per tilt. Solid() throws here for a rejected plug-in stone.
    const std::vector<optics::LightFigures> rows = optics::TraceTilts(Solid(), request, TiltsOf(arguments));
    // A single tilt reports its own figures, and a range reports the mean over its tilts.
    const optics::LightFigures mean = optics::MeanFigures(rows);
    nlohmann::json json = report::LightFiguresJson(mean);
    // Pixel counts are added on top of the shared figures report.
    json["uncounted"] = mean.uncounted;
    json["outline_pixels"] = mean.outlinePixels;
    json["table_pixels"] = mean.tablePixels;
    // As optics without --look: the look figures cost seconds a tilt.
    for (const char* figure : {"look-fire", "look-scintillation", "look-flashes", "look-contrast"}) json[figure] = nullptr;
    return json;
}

std::vector<std::uint8_t> PyStone::Picture(const std::string& viewName, const LightArguments& arguments,
                                           const std::string& skyName) const {
    const std::optional<render::View> view = render::ViewNamed(viewName);
    if (!view) throw InputError(fmt::format("unknown view '{}': use {}", viewName, render::kViewNames));
    // iso is the default. The sky names are matched exactly; any other name throws.
    optics::SkyModel sky = optics::SkyModel::Iso;
    if (skyName == "cos") {
        sky = optics::SkyModel::Cos;
    } else if (skyName == "sc2") {
        sky = optics::SkyModel::Sc2;
    } else if (skyName != "iso") {
        throw InputError(fmt::format("unknown sky '{}': use iso, cos or sc2", skyName));
    }
    const MaterialChoice material = LightMaterial(arguments.material, design_);
    optics::LightRequest request = RequestOf(arguments, material);
    const std::vector<optics::Tilt> tilts = TiltsOf(arguments);
    // Only one tilt is allowed, either tilt or a tilts range that yields a single tilt.
    if (tilts.size() != 1) throw InputError("a picture is of one tilt: give tilt, not tilts");
    request.tilt = tilts.front();
    // The colour view needs the spotlight traces, and fire follows it: set for colour and cleared
    // for every other view, whatever the fire argument says.
    request.colour = *view == render::View::Colour;
    request.fire = request.colour;
    // The returned pixels are size × size × 3 bytes, drawn from the trace's kept views.
    return render::RenderView(optics::TraceLight(Solid(), request), *view, sky).pixels;
}

std::string PyStone::DesignText(int gear) const {
    // An opened design is written back as it stands, and gear is unused.
    if (design_) return designs::WriteGemCad(design_->design);
    // For a plug-in stone, the solid's facets are analysed at the given gear and a design is
    // assembled with the stone's parameters. Solid() throws for a rejected stone before *stone_ is
    // read.
    const designs::FacetAnalysis analysis = designs::AnalyseFacets(Solid(), gear);
    return designs::WriteGemCad(report::PluginStoneDesign(*stone_, solid_, analysis, 2.41726));
}

std::string PyStone::DesignGem(int gear) const {
    // Follows the same two branches as DesignText but uses the binary writer.
    if (design_) return designs::WriteGem(design_->design);
    const designs::FacetAnalysis analysis = designs::AnalyseFacets(Solid(), gear);
    return designs::WriteGem(report::PluginStoneDesign(*stone_, solid_, analysis, 2.41726));
}

namespace {

// The search's settings, as the Python calls give them, on every core.
optimize::OptimizeRequest SearchRequest(const std::vector<std::string>& vary, const std::optional<std::string>& maximize,
                                        const std::string& tilts, int starts, int evaluations, int searchSize,
                                        int confirmSize) {
    optimize::OptimizeRequest request;
    request.vary = vary;
    request.maximize = maximize;
    request.tilts = tilts;
    request.starts = starts;
    request.evaluationsPerStart = evaluations;
    request.searchSize = searchSize;
    request.confirmSize = confirmSize;
    // Uses every reported core, and at least one.
    request.threads = std::max(1u, std::thread::hardware_concurrency());
    return request;
}

}  // namespace

nlohmann::json PyStone::Optimize(const std::vector<std::string>& vary, const std::optional<std::string>& maximize,
                                 const std::optional<std::string>& material, const std::string& tilts, int starts,
                                 int evaluations, int searchSize, int confirmSize) const {
    // A design stone has no plug-in stone, so the call goes to OptimizeDesign. Only the report is
    // returned, and the re-angled stone is dropped.
    if (!stone_) return OptimizeDesign(vary, maximize, material, tilts, starts, evaluations, searchSize, confirmSize).first;
    optimize::OptimizeRequest request = SearchRequest(vary, maximize, tilts, starts, evaluations, searchSize, confirmSize);
    // The user's edits stay fixed while the named parameters vary.
    request.fixedEdits = settings_;
    // This plug-in path uses the named or default optical material, never a design's index.
    const MaterialChoice chosen = ChooseOpticalMaterial(material, std::nullopt, std::nullopt, std::nullopt);
    request.index = *chosen.index;
    request.density = chosen.density;
    return optimize::ReportJson(optimize::RunOptimize(*stone_, request));
}

std::pair<nlohmann::json, PyStone> PyStone::OptimizeDesign(const std::vector<std::string>& vary,
                                                           const std::optional<std::string>& maximize,
                                                           const std::optional<std::string>& material,
                                                           const std::string& tilts, int starts, int evaluations,
                                                           int searchSize, int confirmSize) const {
    // Only design stones reach the tier-angle search.
    if (!design_) throw InputError(fmt::format("{}: not a design; its parameters are optimised instead", name_));
    optimize::OptimizeRequest request = SearchRequest(vary, maximize, tilts, starts, evaluations, searchSize, confirmSize);
    // The design's own index is used unless a material is named.
    const MaterialChoice chosen = LightMaterial(material, design_);
    request.index = *chosen.index;
    request.density = chosen.density;
    optimize::DesignOptimizeResult result = optimize::OptimizeDesign(design_->design, request);
    // No angle set kept every tier cutting, so this is reported as an input error instead of a
    // report outcome.
    if (result.report.outcome == optimize::OptimizeOutcome::NoAcceptedSet)
        throw InputError(fmt::format("{}: no angles within the bounds keep every tier of the design cutting", name_));
    // The re-angled design carries the searched index at the sodium D line, so the reopened design
    // traces in the same material.
    result.design.refractiveIndex = solid::RefractiveIndex(request.index, solid::kSodiumD);
    nlohmann::json report = optimize::ReportJson(result.report);
    report["material"] = chosen.name;
    PyStone optimised;
    // The result is written as GemCad text and reopened, so the returned stone is built like one
    // from FromDesignText. The current name is passed as both source and default name.
    optimised.design_ = designs::OpenDesignBytes(designs::WriteGemCad(result.design), name_, name_);
    optimised.name_ = optimised.design_->title;
    optimised.solid_ = optimised.design_->built.solid;
    return {report, optimised};
}

}  // namespace cutting::host::python
