// optimize PLUGIN [--vary KEY[=LOW:HIGH],...] [--maximize FIGURE | --minimize FIGURE]
//          [--constraint 'weight>=1.5ct']... [--starts N] [--seed S] [--threads N] [-o report.svg]:
// searches the cutting's parameters for the best merit within the
// constraints, the plug-in's verdict being the boundary, and reports the
// start and the result.
#include "commands.hpp"
#include "core/errors.hpp"
#include "core/units.hpp"
#include "cutting_summary.hpp"
#include "designs/design_error.hpp"
#include "designs/design_text.hpp"
#include "designs/gem_binary.hpp"
#include "evaluate/design_index.hpp"
#include "evaluate/material_choice.hpp"
#include "export/export_error.hpp"
#include "export/export_file.hpp"
#include "optimize/design_optimize.hpp"
#include "optimize/figure_catalogue.hpp"
#include "optimize/optimize_run.hpp"
#include "optimize/report_json.hpp"
#include "optimize/report_svg.hpp"
#include "stone_options.hpp"
#include "solid/materials.hpp"
#include "stone_solid_source.hpp"
#include "terminal_progress.hpp"
#include "text_table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>


namespace cutting::host::cli {

namespace {

using namespace optimize;

// Registers the "optimize" subcommand and runs the parameter search. RunOptimizeCommand sends
// design files to RunDesignOptimize. That function reads the file's bytes, opens the design, picks
// a material, searches its tier angles through OptimizeDesign, and can write the re-angled design.
// Plug-ins go through OpenStone and RunOptimize, and can write an SVG report of the start and the
// result. Both paths build their OptimizeRequest with RequestFrom. They draw a progress bar on
// stderr only when --quiet is absent and stderr is a terminal, then print the report as tables or
// JSON. The outcome of the search decides the exit: each failure prints a message and then throws
// Exit{kExitNegative}. An infeasible result still prints the report and writes any output first.
struct OptimizeOptions {
    StoneOptions stone;
    std::vector<std::string> vary;
    std::optional<std::string> maximize, minimize;
    std::vector<std::string> constraints;
    // "LIMIT:STEP" in degrees, passed as text for the optimiser to parse. "30:10" averages over 13
    // tilts about both axes.
    std::string tilts = "30:10";
    int starts = 4;
    std::uint64_t seed = 1;
    // Zero means one thread per hardware thread, resolved in RequestFrom.
    unsigned threads = 0;
    // Zero leaves the evaluation budget to the optimiser's default.
    int evaluations = 0;
    int opticsSize = 96;
    int confirmSize = 512;
    std::optional<std::string> material;
    std::optional<std::string> retarget;
    std::optional<double> ri, dispersion;
    std::string output;
    bool quiet = false;
    bool force = false;
    bool json = false;
    bool coarse = false;
};

// When a parameter has no short name, its numeric id serves as the key in the tables.
std::string Key(const ParameterInfo& p) { return p.shortName.empty() ? std::to_string(p.id) : p.shortName; }

std::string Figure(double value, std::string_view unit, int decimals = 2) {
    if (!std::isfinite(value)) return "-";
    return unit.empty() ? fmt::format("{:.{}f}", value, decimals) : fmt::format("{:.{}f} {}", value, decimals, unit);
}

// The unit comes from the merit's first figure, so a merit must name at least one figure.
std::string MeritUnit(const Merit& merit) { return std::string(FigureCatalogue()[merit.figures.front()].unit); }

// The remaining time is extrapolated linearly: a quarter done after 10 s gives "~30 s left". Below
// 2% the estimate divides by a tiny fraction and swings wildly, so it is left out. At 100% nothing
// remains. "\r" rewrites the same line, and "\033[K" clears what a longer previous line left
// behind. The flush makes each update appear immediately.
void DrawProgress(const SearchProgress& p, std::string_view unit) {
    constexpr int kWidth = 24;
    const double fraction = std::clamp(p.fractionDone, 0.0, 1.0);
    // The conversion truncates, so 0.5 fills 12 of the 24 cells and the bar shows full only at
    // 1.0.
    const int filled = static_cast<int>(fraction * kWidth);
    std::string left = "";
    if (fraction > 0.02 && fraction < 1.0) {
        left = fmt::format("  ~{:.0f} s left", p.seconds * (1.0 - fraction) / fraction);
    }
    fmt::print(stderr, "\r[{}{}] {} evaluations  best {}{}\033[K", std::string(static_cast<std::size_t>(filled), '#'),
               std::string(static_cast<std::size_t>(kWidth - filled), '.'), p.evaluations,
               p.bestMerit ? fmt::format("{:.3f}{}{}", *p.bestMerit, unit.empty() ? "" : " ", unit) : std::string("-"), left);
    std::fflush(stderr);
}

void PrintReport(const OptimizeReport& report, const std::string& headline) {
    const Merit& merit = report.merit;
    const std::string unit = MeritUnit(merit);
    fmt::print("{}\n", headline);
    // The built-in brightness merit is shown with how it is formed. Any other merit is shown by
    // its name.
    const std::string what = merit.name == std::string(kBrightness) ? "brightness (mean of iso, cos and sc2)" : merit.name;
    // The tilt count is mentioned only when the search evaluates light figures. Measures such as
    // weight do not depend on the tilts.
    const std::string over = report.searchSettings.light ? fmt::format(" over {} tilts", report.searchSettings.tilts.size()) : "";
    fmt::print("{} {}{}: {} -> {}\n", merit.direction == Direction::Maximize ? "Maximised" : "Minimised", what, over,
               Figure(report.meritBefore, unit, 3), Figure(report.meritAfter, unit, 3));
    if (report.startMoved) fmt::print("  (the search began at the nearest set within the bounds that the plug-in accepts)\n");

    TextTable parameters({"parameter", "before", "after", "searched within"});
    // The varied, before and after vectors are parallel, so before[i] and after[i] are values of
    // varied[i], formatted in that parameter's user unit.
    for (std::size_t i = 0; i < report.varied.size(); ++i) {
        const VariedParameter& v = report.varied[i];
        const Unit u = v.parameter.unit;
        parameters.AddRow({Key(v.parameter), FormatInUserUnit(report.before[i], u), FormatInUserUnit(report.after[i], u),
                           FormatInUserUnit(v.low, u) + " .. " + FormatInUserUnit(v.high, u)});
    }
    fmt::print("\n{}", parameters.Render(2, {1, 2}));

    TextTable figures({"figure", "before", "after", "change"});
    const auto catalogue = FigureCatalogue();
    // Figure i of each evaluation is catalogue entry i. A figure is skipped only when it is
    // missing both before and after. Carats get four decimals because a 0.01 ct change matters.
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const double b = report.beforeEvaluation.figures.at(i), a = report.afterEvaluation.figures.at(i);
        if (!std::isfinite(b) && !std::isfinite(a)) continue;
        const int decimals = catalogue[i].unit == "ct" ? 4 : 2;
        figures.AddRow({std::string(catalogue[i].name), Figure(b, catalogue[i].unit, decimals),
                        Figure(a, catalogue[i].unit, decimals),
                        std::isfinite(a) && std::isfinite(b) ? fmt::format("{:+.{}f}", a - b, decimals) : "-"});
    }
    fmt::print("\n{}", figures.Render(2, {1, 2, 3}));

    if (!report.constraints.empty()) {
        TextTable constraints({"constraint", "result", "met"});
        for (std::size_t i = 0; i < report.constraints.size(); ++i) {
            const Constraint& c = report.constraints[i];
            constraints.AddRow({c.text, Figure(report.afterEvaluation.figures.at(c.figure), catalogue[c.figure].unit),
                                report.violations[i] <= 0.0 ? "yes" : "no"});
        }
        fmt::print("\n{}", constraints.Render(2, {1}));
    }
    const SearchResult& s = report.search;
    // The rate is guarded, so a search that took no measurable time prints 0.0 per second instead
    // of dividing by zero.
    fmt::print("\nSearch: {}, {} starts (seed {}) on {} thread{}, {} evaluations at {} px in {:.1f} s ({:.1f} per second); "
               "figures at {} px\n",
               s.algorithm, report.starts, report.seed, report.threads, report.threads == 1 ? "" : "s", s.evaluations,
               report.searchSettings.size, s.seconds, s.seconds > 0 ? static_cast<double>(s.evaluations) / s.seconds : 0.0,
               report.confirmSettings.size);
    fmt::print("Result: {}\n", report.setLine);
}

// Only constraints whose violation is positive are listed, separated by "; ", for example
// "weight>=1.5ct is 1.42 ct". An empty result means every constraint is met, and the plug-in path
// tests exactly that.
std::string Violations(const OptimizeReport& report) {
    std::string text;
    const auto catalogue = FigureCatalogue();
    for (std::size_t i = 0; i < report.constraints.size(); ++i) {
        if (report.violations[i] <= 0.0) continue;
        const Constraint& c = report.constraints[i];
        text += fmt::format("{}{} is {}", text.empty() ? "" : "; ", c.text,
                            Figure(report.afterEvaluation.figures.at(c.figure), catalogue[c.figure].unit));
    }
    return text;
}

OptimizeRequest RequestFrom(const OptimizeOptions& options, const MaterialChoice& material) {
    OptimizeRequest request;
    request.fixedEdits = options.stone.settings;
    request.vary = options.vary;
    request.maximize = options.maximize;
    request.minimize = options.minimize;
    request.constraints = options.constraints;
    request.tilts = options.tilts;
    request.starts = options.starts;
    request.seed = options.seed;
    // hardware_concurrency may return 0 when unknown, and the max with 1 still gives a single
    // worker.
    request.threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    request.evaluationsPerStart = options.evaluations;
    request.searchSize = options.opticsSize;
    request.confirmSize = options.confirmSize;
    request.coarseToFine = options.coarse;
    request.force = options.force;
    // The dereference requires the chosen material to carry a refractive index, which the optical
    // material choice is expected to supply.
    request.index = *material.index;
    request.density = material.density;
    return request;
}

// Whether a design written to `path` is the binary .gem (else GemCad text).
bool IsBinaryDesignName(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Converting to unsigned char first keeps tolower defined for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".gem";
}

// A design's tier angles searched: in its own material unless one is named
// (--retarget names the material to re-angle the design for).
void RunDesignOptimize(const OptimizeOptions& options) {
    // For a design, -o receives the re-angled design, so an .svg name is refused here before any
    // search time is spent.
    if (!options.output.empty() && !IsDesignFile(options.output))
        throw InputError(
            fmt::format("for a design, -o writes the re-angled design: '{}' must be an .asc or .gem file", options.output));
    // --retarget already names the material. Also giving --material or --ri would leave two
    // answers to the same question.
    if (options.retarget && (options.material || options.ri))
        throw InputError("--retarget names the material: give it alone, without --material or --ri");
    const std::filesystem::path path(options.stone.plugin);
    std::string text;
    {
        // The file is read in binary mode, whole, into a string, so the same bytes can be parsed
        // as either a binary .gem or GemCad text.
        std::ifstream in(path, std::ios::binary);
        if (!in) throw InputError(fmt::format("cannot read the design '{}'", options.stone.plugin));
        std::ostringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    designs::OpenedDesign opened;
    try {
        opened = designs::OpenDesignBytes(text, options.stone.plugin, path.stem().string(),
                                         {options.stone.tiers, !options.stone.noMeet});
    } catch (const designs::DesignError& e) {
        const std::string what = e.what();
        // rfind(path, 0) == 0 tests whether the message starts with the path. The path is prefixed
        // only when it is not already there, so it never appears twice.
        throw InputError(what.rfind(options.stone.plugin, 0) == 0 ? what : options.stone.plugin + ": " + what);
    }
    // --retarget takes precedence as the material's name. Both options are never present together
    // after the check above.
    const std::optional<std::string> named = options.retarget ? options.retarget : options.material;
    MaterialChoice material = ChooseOpticalMaterial(named, std::nullopt, options.ri, options.dispersion);
    // With no name and no --ri, the search keeps the design's own refractive index instead of the
    // diamond default.
    if (!named && !options.ri) material = WithDesignIndex(material, opened.design.refractiveIndex);

    OptimizeRequest request = RequestFrom(options, material);
    // RequestFrom copied the plug-in settings; for a design, the fixed edits are the tier options
    // instead.
    request.fixedEdits = options.stone.tiers;
    const bool showProgress = !options.quiet && StderrIsTerminal();
    // The merit is resolved early only to learn the unit the progress bar shows beside the best
    // value.
    const std::string unit = MeritUnit(ChooseMerit(options.maximize, options.minimize));
    const SearchProgressFn progress = [&unit](const SearchProgress& p) { DrawProgress(p, unit); };
    // An empty SearchProgressFn tells the search not to report progress.
    DesignOptimizeResult result = OptimizeDesign(opened.design, request, showProgress ? progress : SearchProgressFn());
    // This overwrites the progress line with nothing, so the report starts on a clean line.
    if (showProgress) fmt::print(stderr, "\r\033[K");
    const OptimizeReport& report = result.report;
    if (report.outcome == OptimizeOutcome::NoAcceptedSet) {
        fmt::print(stderr, "cutting-host: no angles within the bounds keep every tier of the design cutting\n");
        throw Exit{kExitNegative};
    }
    // The written design records the index used by the search at the sodium D line, so a
    // retargeted design carries its new material.
    result.design.refractiveIndex = solid::RefractiveIndex(request.index, solid::kSodiumD);
    if (!options.output.empty()) {
        try {
            // The file is written atomically, so a failed write leaves any existing file at that
            // path intact.
            exporter::WriteFileAtomically(options.output, IsBinaryDesignName(options.output)
                                                              ? designs::WriteGem(result.design)
                                                              : designs::WriteGemCad(result.design));
        } catch (const designs::DesignError& error) {
            throw InputError(error.what());
        } catch (const exporter::ExportError& error) {
            throw InputError(error.what());
        }
    }
    if (options.json) {
        nlohmann::json json{{"design", {{"path", options.stone.plugin}, {"title", opened.title}}}};
        json.update(ReportJson(report));
        json["material"] = material.name;
        fmt::print("{}\n", json.dump(2));
    } else {
        PrintReport(report, fmt::format("{} (GemCad design) from {}, in {}", opened.title, options.stone.plugin, material.name));
        if (!options.output.empty()) fmt::print("Wrote {}\n", options.output);
    }
    // Infeasibility is reported after the output, so the least violating angles are still printed
    // and saved before the negative exit.
    if (report.outcome == OptimizeOutcome::Infeasible) {
        fmt::print(stderr, "cutting-host: the constraints cannot all be met; the least violating angles found: {} ({})\n",
                   report.setLine, Violations(report));
        throw Exit{kExitNegative};
    }
}

void RunOptimizeCommand(const OptimizeOptions& options) {
    // Design files take a separate path, and none of the plug-in checks below apply to them.
    if (IsDesignFile(options.stone.plugin)) return RunDesignOptimize(options);
    // Tier edits and retargeting have no meaning for a plug-in, so giving either is an input error
    // rather than being ignored.
    if (!options.stone.tiers.empty() || options.retarget)
        throw InputError("--tier and --retarget apply to a design file (.asc)");
    if (!options.output.empty()) {
        // The extension is compared case-insensitively, so "Report.SVG" is accepted.
        std::string extension = std::filesystem::path(options.output).extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension != ".svg") throw InputError(fmt::format("the report '{}' must be an .svg file", options.output));
    }
    const MaterialChoice material = ChooseOpticalMaterial(options.material, std::nullopt, options.ri, options.dispersion);
    const Stone stone = OpenStone(options.stone);

    const OptimizeRequest request = RequestFrom(options, material);

    const bool showProgress = !options.quiet && StderrIsTerminal();
    const std::string unit = MeritUnit(ChooseMerit(options.maximize, options.minimize));
    const SearchProgressFn progress = [&unit](const SearchProgress& p) { DrawProgress(p, unit); };
    const OptimizeReport report = RunOptimize(stone, request, showProgress ? progress : SearchProgressFn());
    if (showProgress) fmt::print(stderr, "\r\033[K");

    // Without --force, a rejected start ends the run. The message points to the flag that lets the
    // search move to an accepted set.
    if (report.outcome == OptimizeOutcome::RejectedStart) {
        fmt::print(stderr, "cutting-host: the plug-in rejects the start; --force searches from the nearest set it accepts\n");
        throw Exit{kExitNegative};
    }
    if (report.outcome == OptimizeOutcome::NoAcceptedSet) {
        fmt::print(stderr, "cutting-host: no parameter set the plug-in accepts was found within the bounds\n");
        throw Exit{kExitNegative};
    }
    if (!options.output.empty()) {
        // The picture of the start is drawn only when the plug-in accepted the start. Otherwise
        // the report receives nullopt for it.
        const auto before = report.startAccepted
                                ? FaceUpView(stone, report.varied, report.before, report.confirmSettings)
                                : std::nullopt;
        const auto after = FaceUpView(stone, report.varied, report.after, report.confirmSettings);
        try {
            exporter::WriteFileAtomically(options.output,
                                          DrawReportSvg(report, stone.GetCutting().name, before, after));
        } catch (const exporter::ExportError& error) {
            throw InputError(error.what());
        }
    }
    if (options.json) {
        nlohmann::json json = CuttingIdentityJson(stone.GetPlugin(), stone.GetCutting());
        json.update(ReportJson(report));
        json["material"] = material.name;
        fmt::print("{}\n", json.dump(2));
    } else {
        PrintReport(report, CuttingHeadline(stone.GetPlugin(), stone.GetCutting()));
        if (!options.output.empty()) fmt::print("Wrote {}\n", options.output);
    }
    // The search ran at the smaller optics size and the confirmation at the larger one. A
    // constraint can pass at the former and fail at the latter. That is only a note, and the exit
    // stays normal.
    if (report.outcome == OptimizeOutcome::Found && !Violations(report).empty()) {
        fmt::print(stderr, "cutting-host: note: at {} px the result misses a constraint the search met at {} px: {}\n",
                   report.confirmSettings.size, report.searchSettings.size, Violations(report));
    }
    if (report.outcome == OptimizeOutcome::Infeasible) {
        fmt::print(stderr, "cutting-host: the constraints cannot all be met; the least violating set found: {} ({})\n",
                   report.setLine, Violations(report));
        throw Exit{kExitNegative};
    }
}

}  // namespace

void AddOptimizeCommand(CLI::App& app) {
    auto options = std::make_shared<OptimizeOptions>();
    CLI::App* command = app.add_subcommand(
        "optimize",
        "Search the cutting's parameters for the best light figures (or any figure) within constraints; "
        "sets the plug-in rejects are out of bounds");
    AddStoneOrDesignOptions(*command, options->stone);
    command
        ->add_option("--vary", options->vary,
                     "KEY[=LOW:HIGH],...: the parameters to change, with optional bounds (table=50%:65%); default: "
                     "every parameter not derived from others except the diameter, the ratio, the girdle and the culet "
                     "offsets. For a design: TIER[=LOW:HIGH] tier angles in degrees (P1=39:43), by default every "
                     "tier but the table, culet and girdle, the later tiers re-met after each change")
        ->delimiter(',');
    CLI::Option* maximize = command->add_option(
        "--maximize", options->maximize,
        "FIGURE to raise: brightness (the mean of iso, cos and sc2; the default), a light figure (iso, cos, sc2, "
        "table-iso, table-cos, table-sc2, leakage, head, dropped, bow-tie, fire) or a measure (weight, depth, ...)");
    // excludes makes --minimize and --maximize mutually exclusive. With neither, the optimiser
    // uses its default merit.
    command->add_option("--minimize", options->minimize, "FIGURE to lower")->excludes(maximize);
    command
        ->add_option("--constraint", options->constraints,
                     "FIGURE<=VALUE or FIGURE>=VALUE with the figure's unit, e.g. 'weight>=1.5ct', 'depth<=65%'")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command->add_option("--tilts", options->tilts,
                        "LIMIT:STEP in degrees: light figures are the mean over the tilts -LIMIT..LIMIT about both "
                        "axes (default 30:10, 13 tilts); 0 for face-up only")
        ->capture_default_str();
    command->add_option("--starts", options->starts, "number of search starts (default 4)")->capture_default_str();
    command->add_option("--seed", options->seed, "seed of the starts after the first (default 1)")->capture_default_str();
    command->add_option("--threads", options->threads, "worker threads (default: one per core)")
        ->check(CLI::Range(1u, 1024u));
    command->add_option("--evaluations", options->evaluations,
                        "evaluations each start may take (default: 40 per varied parameter, at least 60)")
        ->check(CLI::Range(1, 100000));
    command->add_option("--optics-size", options->opticsSize, "pixels of the search's face-up traces (default 96)")
        ->capture_default_str();
    command->add_option("--confirm-size", options->confirmSize,
                        "pixels of the traces that confirm the start and the result (default 512)")
        ->capture_default_str();
    command->add_option("--material", options->material,
                        "gem material: diamond (default; a design's own index for a design), sapphire, ...");
    command->add_option("--retarget", options->retarget,
                        "MATERIAL: for a design, re-angle its pavilion and crown tiers for this material (the same "
                        "search, tiers, meets and outline kept)");
    CLI::Option* riOption = command->add_option("--ri", options->ri, "refractive index at 589.3 nm, for another material");
    // needs makes --dispersion valid only together with --ri, because it qualifies a material
    // given by index.
    command->add_option("--dispersion", options->dispersion, "B-G dispersion, with --ri")->needs(riOption);
    command->add_option("-o,--output", options->output,
                        "an .svg picture of the start and the result; for a design, the re-angled design (.asc)");
    command->add_flag("--coarse", options->coarse,
                      "search at half of --optics-size first, then refine the best at --optics-size: about twice "
                      "as fast, but where the merit is flat it may settle on another optimum");
    command->add_flag("--quiet", options->quiet, "no progress bar");
    command->add_flag("--force", options->force, "search even from a start the plug-in rejects");
    command->add_flag("--json", options->json, "print JSON");
    // The callback runs after parsing has filled the shared options.
    command->callback([options] { RunOptimizeCommand(*options); });
}

namespace {
// The command registers during static initialisation, with 75 passed to the registry.
const bool kRegistered = RegisterCommand(75, AddOptimizeCommand);
}

}  // namespace cutting::host::cli
