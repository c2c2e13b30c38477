/*
 * Optimises library designs for a material and stores the results beside the originals.
 * RetargetDesign looks for a plug-in rebuild line in the footnotes. With one, RetargetPluginStone
 * reloads the plug-in, rebuilds the stone from its recorded edits and optimises its parameters;
 * otherwise RetargetFacetDesign runs the design optimiser on the facets. Both write the result in
 * the original's format and keep the original, with a footnote, when the confirmed result is worse
 * than the start. RetargetLibrary skips designs already retargeted for the material, calls the
 * given Retargeter on the rest, and stores a result or records a skip for each.
 */
#include "library_retarget.hpp"

#include "core/errors.hpp"
#include "core/stone_setup.hpp"
#include "designs/design_error.hpp"
#include "designs/design_text.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/gem_binary.hpp"
#include "designs/gemcad.hpp"
#include "evaluate/material_choice.hpp"
#include "evaluate/stone_solid.hpp"
#include "library_error.hpp"
#include "optimize/design_optimize.hpp"
#include "optimize/optimize_run.hpp"
#include "optimize/report_json.hpp"
#include "report/plugin_stone_design.hpp"
#include "solid/materials.hpp"

#include <fmt/format.h>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

namespace cutting::host::library {

namespace {

// The parsed rebuild line: plug-in name, cutting number, and the remaining words as edits.
struct Rebuild {
    std::string plugin;
    int cutting = 0;
    std::vector<std::string> edits;
};

// "Lirento.so cutting 1: --set a=1 --set b=2", over one or more footnotes.
std::optional<Rebuild> RebuildOf(const designs::Design& design) {
    std::string line;
    // Footnotes are joined with spaces so a line split over several footnotes still matches.
    for (const std::string& footnote : design.footnotes) line += (line.empty() ? "" : " ") + footnote;
    // The line must open the joined text: "Lirento.so cutting 1: --set a=1 --set b=2" gives plugin
    // "Lirento.so", cutting 1 and edits ["a=1", "b=2"].
    static const std::regex head(R"(^(\S+) cutting (\d+):)");
    std::smatch match;
    if (!std::regex_search(line, match, head)) return std::nullopt;
    Rebuild rebuild;
    rebuild.plugin = match[1].str();
    rebuild.cutting = std::stoi(match[2].str());
    std::istringstream rest(match.suffix().str());
    for (std::string word; rest >> word;) {
        // Each "--set" is dropped; every other whitespace-separated word is kept as an edit.
        if (word == "--set") continue;
        rebuild.edits.push_back(word);
    }
    return rebuild;
}

optimize::OptimizeRequest RequestFor(const RetargetSettings& settings) {
    optimize::OptimizeRequest request;
    request.tilts = settings.tilts;
    request.starts = settings.starts;
    request.evaluationsPerStart = settings.evaluations;
    request.searchSize = settings.searchSize;
    request.confirmSize = settings.confirmSize;
    // Index and density both come from the material name alone.
    const MaterialChoice material = ChooseOpticalMaterial(settings.material, std::nullopt, std::nullopt, std::nullopt);
    request.index = *material.index;
    request.density = material.density;
    return request;
}

// The design file as the original was: binary for a .gem, else text.
std::string DesignFile(const designs::Design& design, const std::string& format) {
    return format == "gem" ? designs::WriteGem(design) : designs::WriteGemCad(design);
}

Retarget RetargetOf(const DesignEntry& entry, const RetargetSettings& settings, const optimize::OptimizeReport& report,
                    const nlohmann::json& result, const designs::Design& design) {
    Retarget retarget;
    retarget.designId = entry.id;
    retarget.material = settings.material;
    retarget.goal = report.merit.name;
    retarget.before = report.meritBefore;
    retarget.after = report.meritAfter;
    retarget.resultJson = result.dump();
    // Any format but "gem" is written as GemCad text and labelled "asc".
    retarget.fileFormat = entry.format == "gem" ? "gem" : "asc";
    retarget.file = DesignFile(design, retarget.fileFormat);
    return retarget;
}

// Whether the confirmed result is worse than the confirmed start (the search's
// smaller traces can mislead it where the merit is flat): the original is
// then kept as the retarget, at its own merit.
bool WorseThanStart(const optimize::OptimizeReport& report) {
    // Worse depends on direction: when maximising, after < before; when minimising, after >
    // before. Equal merits are not worse, so the optimised design is kept.
    return report.merit.direction == optimize::Direction::Maximize ? report.meritAfter < report.meritBefore
                                                                   : report.meritAfter > report.meritBefore;
}

designs::Design KeptAsItWas(designs::Design design, const optimize::OptimizeReport& report,
                            const RetargetSettings& settings) {
    // The footnote gives the starting merit to two decimals, so 71.236 shows as "71.24".
    design.footnotes.push_back(fmt::format("cutting-host: kept as it was for the {} in {}: the search found no better ({:.2f})",
                                           report.merit.name, settings.material, report.meritBefore));
    return design;
}

bool Found(const optimize::OptimizeReport& report) {
    // Both merits must also be finite, so a NaN or infinite merit counts as nothing found.
    return report.outcome == optimize::OptimizeOutcome::Found && std::isfinite(report.meritBefore) &&
           std::isfinite(report.meritAfter);
}

}  // namespace

RetargetResult RetargetPluginStone(const DesignEntry& entry, const std::string& bytes,
                                   const RetargetSettings& settings) {
    // The design is read outside the try, so a DesignError here reaches the caller;
    // RetargetLibrary turns it into a skip.
    const designs::Design design = designs::ReadDesignBytes(bytes, entry.summary.title);
    const std::optional<Rebuild> rebuild = RebuildOf(design);
    // This is a skip reason, not an error: the design is left to the facet path.
    if (!rebuild) return {std::nullopt, "a design of facets alone: it needs the design optimiser"};
    try {
        std::shared_ptr<const Plugin> plugin = Plugin::Load(rebuild->plugin);
        Cutting cutting = DescribeChosenCutting(*plugin, rebuild->cutting);
        // The stone is rebuilt with the recorded edits, and request.fixedEdits repeats them for
        // the optimiser.
        const Stone stone = MakeEditedStone(std::move(plugin), std::move(cutting), rebuild->edits);
        optimize::OptimizeRequest request = RequestFor(settings);
        request.fixedEdits = rebuild->edits;
        optimize::OptimizeReport report = optimize::RunOptimize(stone, request);
        if (!Found(report)) return {std::nullopt, "the optimiser found no accepted set"};
        // For a worse result, meritAfter is reset to meritBefore, so the stored gain is zero and
        // the original design is stored with a footnote. The plugin and cutting fields are not
        // added to this result.
        if (WorseThanStart(report)) {
            report.meritAfter = report.meritBefore;
            designs::Design kept = KeptAsItWas(design, report, settings);
            kept.refractiveIndex = solid::RefractiveIndex(request.index, solid::kSodiumD);
            return {RetargetOf(entry, settings, report, optimize::ReportJson(report), kept), ""};
        }
        nlohmann::json result = optimize::ReportJson(report);
        result["plugin"] = rebuild->plugin;
        result["cutting"] = rebuild->cutting;

        // The optimised stone written as its design was, on the design's gear.
        std::vector<std::string> edits = rebuild->edits;
        // The optimiser's edits are appended after the recorded ones, and the stone is rebuilt
        // from both.
        edits.insert(edits.end(), report.resultEdits.begin(), report.resultEdits.end());
        Stone optimised = MakeEditedStone(stone.SharedPlugin(), stone.GetCutting(), edits);
        const solid::Solid solid = BuildStoneSolid(optimised);
        // The gear's sign is dropped and 0 falls back to 96, so gear -80 gives 80.
        const int gear = design.gear != 0 ? std::abs(design.gear) : 96;
        const double index = solid::RefractiveIndex(request.index, solid::kSodiumD);
        designs::Design file =
            ::cutting::host::report::PluginStoneDesign(optimised, solid, designs::AnalyseFacets(solid, gear), index);
        file.footnotes.push_back(fmt::format("cutting-host: re-optimised for the {} in {}: {:.2f} -> {:.2f}",
                                             report.merit.name, settings.material, report.meritBefore,
                                             report.meritAfter));
        return {RetargetOf(entry, settings, report, result, file), ""};
    } catch (const designs::DesignError& error) {
        return {std::nullopt, error.what()};
    } catch (const LoadError& error) {
        return {std::nullopt, error.what()};
    } catch (const InputError& error) {
        return {std::nullopt, error.what()};
    }
}

RetargetResult RetargetFacetDesign(const DesignEntry& entry, const std::string& bytes,
                                   const RetargetSettings& settings) {
    try {
        const designs::OpenedDesign opened = designs::OpenDesignBytes(bytes, entry.summary.title, entry.summary.title);
        const optimize::OptimizeRequest request = RequestFor(settings);
        optimize::DesignOptimizeResult optimised = optimize::OptimizeDesign(opened.design, request);
        // Found also fails on non-finite merits, which this message reports the same way.
        if (!Found(optimised.report)) return {std::nullopt, "no angles within the bounds keep every tier cutting"};
        if (WorseThanStart(optimised.report)) {
            optimised.report.meritAfter = optimised.report.meritBefore;
            optimised.design = KeptAsItWas(opened.design, optimised.report, settings);
        }
        // Set on both branches, so the stored file records the target material's index at the
        // sodium D line.
        optimised.design.refractiveIndex = solid::RefractiveIndex(request.index, solid::kSodiumD);
        const nlohmann::json result = optimize::ReportJson(optimised.report);
        return {RetargetOf(entry, settings, optimised.report, result, optimised.design), ""};
    } catch (const InputError& error) {
        return {std::nullopt, error.what()};
    }
}

RetargetResult RetargetDesign(const DesignEntry& entry, const std::string& bytes, const RetargetSettings& settings) {
    // This read only chooses the branch; RetargetPluginStone reads the bytes again.
    if (RebuildOf(designs::ReadDesignBytes(bytes, entry.summary.title))) return RetargetPluginStone(entry, bytes, settings);
    return RetargetFacetDesign(entry, bytes, settings);
}

// The material lookup runs only to validate, and its result is discarded; any std::exception
// becomes a LibraryError.
void CheckRetargetSettings(const RetargetSettings& settings) {
    try {
        ChooseOpticalMaterial(settings.material, std::nullopt, std::nullopt, std::nullopt);
    } catch (const std::exception& error) {
        throw LibraryError(error.what());
    }
}

RetargetReport RetargetLibrary(Library& library, const RetargetSettings& settings, const Retargeter& retargeter,
                               const RunControl& control) {
    // Validating first makes an unknown material fail before any design is touched.
    CheckRetargetSettings(settings);
    const std::vector<DesignEntry> designs = library.Designs();
    std::set<std::int64_t> done;
    // Designs with a stored retarget for this material count as done, so a rerun resumes where a
    // stopped one ended.
    for (const Retarget& r : library.Retargets(settings.material)) done.insert(r.designId);
    RetargetReport report;
    report.designs = designs.size();
    control.Report(0, designs.size());
    for (std::size_t i = 0; i < designs.size(); ++i) {
        if (control.Stopped()) {
            report.stopped = true;
            break;
        }
        const DesignEntry& design = designs[i];
        if (done.contains(design.id)) {
            ++report.done;
        } else {
            RetargetResult result;
            // Only DesignError is caught here; any other exception from the retargeter or the
            // library ends the run, with earlier results already stored.
            try {
                result = retargeter(design, library.Bytes(design.id), settings);
            } catch (const designs::DesignError& error) {
                result.skipped = error.what();
            }
            // Skips are not stored, so a rerun tries them again. The reason is empty if the
            // retargeter gave none.
            if (result.retarget) {
                library.StoreRetarget(*result.retarget);
                ++report.optimised;
            } else {
                ++report.skipped;
                report.skips.emplace_back(design.summary.title, result.skipped);
            }
        }
        // Progress counts every design visited, including those already done.
        control.Report(i + 1, designs.size());
    }
    return report;
}

}  // namespace cutting::host::library
