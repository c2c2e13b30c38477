/*
 * Runs one whole optimisation, from a request as typed to a filled OptimizeReport. Everything
 * typed is parsed and checked first, throwing InputError before any evaluation. Then the bounds
 * are found, the start is moved to an accepted point inside them, and a SearchProblem goes to
 * RunSearch. The chosen candidate is rounded through RoundedSettings, so the reported values are
 * exactly what the --set line reproduces, and both start and result are evaluated again with the
 * confirming settings. The shared stop flag is checked between stages; once it is set, the
 * search's own figures are reported unconfirmed.
 */
#include "optimize_run.hpp"

#include "core/errors.hpp"
#include "figure_catalogue.hpp"
#include "result_settings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace cutting::host::optimize {

namespace {

// The smallest trace of a coarse search.
constexpr int kCoarsestSize = 32;

// Both sizes share the inclusive range 16 to 4096, and the message names the flag. For example
// CheckSize("--optics-size", 8) throws "--optics-size 8 is not from 16 to 4096 pixels".
void CheckSize(const char* what, int size) {
    if (size < 16 || size > 4096) throw InputError(fmt::format("{} {} is not from 16 to 4096 pixels", what, size));
}

// Works on a copy of the base, so the base is never altered. A set that cannot be written gives a
// not-accepted Evaluation with a NaN for every catalogue figure, sized like a real one, so
// indexing by figure stays in range.
Evaluation EvaluateValues(const Stone& base, const std::vector<VariedParameter>& varied,
                          const std::vector<double>& values, const EvaluationSettings& settings) {
    Stone stone(base);
    if (!WriteValues(stone, varied, values)) {
        return Evaluation{false, std::vector<double>(FigureCatalogue().size(), std::numeric_limits<double>::quiet_NaN())};
    }
    return EvaluateStone(stone, settings);
}

}  // namespace

OptimizeReport RunOptimize(const Stone& start, const OptimizeRequest& request, const SearchProgressFn& progress) {
    OptimizeReport report;
    // Everything typed is read before the plug-in is asked anything.
    report.merit = ChooseMerit(request.maximize, request.minimize);
    for (const std::string& text : request.constraints) report.constraints.push_back(ParseConstraint(text));
    const std::vector<optics::Tilt> tilts = ParseTiltSeries(request.tilts);
    // With no --vary, the cutting's default set is used. An empty list from either branch is
    // refused just below, since the search needs at least one dimension.
    report.varied = request.vary.empty() ? DefaultVaried(start.GetCutting())
                                         : ParseVaried(start.GetCutting(), request.vary);
    if (report.varied.empty()) {
        throw InputError("the cutting has no parameter to vary by default; name them with --vary");
    }
    // Checked here because RunStarts would silently raise a count below 1 to 1.
    if (request.starts < 1 || request.starts > 1000) {
        throw InputError(fmt::format("--starts {} is not from 1 to 1000", request.starts));
    }
    CheckSize("--optics-size", request.searchSize);
    CheckSize("--confirm-size", request.confirmSize);

    report.starts = request.starts;
    report.seed = request.seed;
    // A thread count of 0 is taken as 1.
    report.threads = std::max(1u, request.threads);
    report.searchSettings.index = request.index;
    report.searchSettings.density = request.density;
    report.searchSettings.size = request.searchSize;
    report.searchSettings.tilts = tilts;
    // Only the traces the merit or a constraint reads are switched on, so the search skips work no
    // figure uses. The confirming settings below always trace light.
    report.searchSettings.light = NeedsLight(report.merit, report.constraints);
    report.searchSettings.fire = NeedsFire(report.merit, report.constraints);
    report.searchSettings.look = NeedsLook(report.merit, report.constraints);
    // Each search evaluation starts with one thread. RunStarts spreads the threads over the
    // starts, and StartRun::At gives an evaluation more threads only when fewer starts are
    // running.
    report.searchSettings.threads = 1;
    // Confirming copies the search settings, so index, density and tilts match; only size, light
    // and thread count differ.
    report.confirmSettings = report.searchSettings;
    report.confirmSettings.size = request.confirmSize;
    report.confirmSettings.light = true;
    report.confirmSettings.threads = report.threads;

    // Read before any clamping, so the report shows the start's own values even when the search
    // begins elsewhere.
    report.before = ReadValues(start, report.varied);
    report.startAccepted = start.IsCorrect();
    // With force, a rejected start still goes on. startAccepted stays false, and its before
    // figures become NaN further down.
    if (!report.startAccepted && !request.force) {
        report.outcome = OptimizeOutcome::RejectedStart;
        return report;
    }
    // This must come before the clamp below, which reads each varied parameter's low and high. The
    // stop flag is checked right after because finding bounds can take a while.
    FindBounds(start, report.varied, request.stop);
    if (request.stop != nullptr && request.stop->load()) {  // cancelled before the search began
        report.cancelled = true;
        report.outcome = OptimizeOutcome::NoAcceptedSet;
        return report;
    }

    std::vector<double> from = report.before;
    // Keeps the start inside the search box. For example, a value of 36 with bounds 30 to 35
    // starts the search at 35.
    for (std::size_t i = 0; i < from.size(); ++i) {
        from[i] = std::clamp(from[i], report.varied[i].low, report.varied[i].high);
    }
    Stone probe(start);
    // If the clamped set cannot be written or is rejected, a random search for the nearest
    // accepted set takes its place. When none is found, NoAcceptedSet is returned without
    // searching.
    if (!(WriteValues(probe, report.varied, from) && probe.IsCorrect())) {
        const auto nearest = NearestAccepted(start, report.varied, from, request.seed);
        if (!nearest) {
            report.outcome = OptimizeOutcome::NoAcceptedSet;
            return report;
        }
        from = *nearest;
    }
    // True when either the clamp or the nearest-accepted search changed any value.
    report.startMoved = from != report.before;

    // Giving the start stone makes the search build and evaluate plug-in stones itself; the
    // trailing evaluator is left empty and is only used when the stone pointer is null.
    SearchProblem problem{&start, report.varied, from, report.merit, report.constraints, {}};
    SearchSettings settings;
    settings.starts = request.starts;
    settings.seed = request.seed;
    settings.threads = report.threads;
    settings.evaluationsPerStart = request.evaluationsPerStart;
    settings.evaluation = report.searchSettings;
    settings.evaluation.stop = request.stop;
    // Applies only when light is traced and the search side is at least 64. The coarse stage then
    // traces at half the side, e.g. 96 becomes 48, so it never drops below kCoarsestSize.
    if (request.coarseToFine && report.searchSettings.light && request.searchSize >= 2 * kCoarsestSize) {
        // Far from the optimum a quarter of the pixels tells the way.
        settings.coarse = settings.evaluation;
        settings.coarse->size = request.searchSize / 2;
    }
    settings.stop = request.stop;
    // A failure captured on a search thread is rethrown by RunSearch and leaves RunOptimize as is.
    report.search = RunSearch(problem, settings, progress);
    report.cancelled = report.search.stopped;

    // A feasible best wins, and otherwise the least violating set is reported as Infeasible.
    // RunStarts clears leastInfeasible whenever a best exists, so the two never compete.
    const std::optional<Candidate>& chosen = report.search.best ? report.search.best : report.search.leastInfeasible;
    if (!chosen) {
        report.outcome = OptimizeOutcome::NoAcceptedSet;
        return report;
    }
    report.outcome = report.search.best ? OptimizeOutcome::Found : OptimizeOutcome::Infeasible;
    // after holds the values parsed back from the rounded edits, not the search's raw values, so
    // confirmation evaluates exactly what the printed line sets.
    const ResultSettings rounded = RoundedSettings(start, report.varied, chosen->values);
    report.after = rounded.values;
    report.resultEdits = rounded.edits;
    report.setLine = SetLine(request.fixedEdits, rounded.edits);

    // Fills the report from the chosen candidate at search size when confirmation cannot finish.
    // The before side gets NaN figures and merit, and cancelled is set even when reached from a
    // stop between confirming traces. Its after figures belong to the search's unrounded values,
    // not to report.after.
    const auto unconfirmed = [&report, &chosen] {
        // No time for the confirming traces: the search's own figures stand.
        report.cancelled = true;
        report.beforeEvaluation = {};
        report.beforeEvaluation.figures.assign(FigureCatalogue().size(), std::numeric_limits<double>::quiet_NaN());
        report.afterEvaluation = chosen->evaluation;
        report.meritBefore = std::numeric_limits<double>::quiet_NaN();
        report.meritAfter = chosen->merit;
        report.violations = chosen->violations;
        return report;
    };
    const auto stopped = [&request] { return request.stop != nullptr && request.stop->load(); };
    // Here cancelled can only come from the search itself having stopped.
    if (report.cancelled) return unconfirmed();

    // The confirming traces stop between rows when the search is cancelled.
    report.confirmSettings.stop = request.stop;
    // Only an accepted start is traced. A start forced through while rejected keeps NaN figures,
    // so its picture and JSON show missing values.
    if (report.startAccepted) {
        Stone stone(start);
        report.beforeEvaluation = EvaluateStone(stone, report.confirmSettings);
    } else {
        report.beforeEvaluation.figures.assign(FigureCatalogue().size(), std::numeric_limits<double>::quiet_NaN());
    }
    // Checked after each confirming trace: a trace stopped between rows would give partial
    // figures, so they are dropped in favour of the search's.
    if (stopped()) return unconfirmed();
    report.afterEvaluation = EvaluateValues(start, report.varied, report.after, report.confirmSettings);
    if (stopped()) return unconfirmed();
    // A start rejected at the confirming size gets a NaN merit, which the JSON writes as null and
    // the SVG as "-".
    report.meritBefore = report.beforeEvaluation.accepted ? MeritValue(report.merit, report.beforeEvaluation.figures)
                                                          : std::numeric_limits<double>::quiet_NaN();
    report.meritAfter = MeritValue(report.merit, report.afterEvaluation.figures);
    // One entry per constraint, in order; a positive value means the constraint is not met, as
    // StartRun::Judge also treats it.
    for (const Constraint& c : report.constraints) {
        report.violations.push_back(Violation(c, report.afterEvaluation.figures[c.figure]));
    }
    return report;
}

}  // namespace cutting::host::optimize
