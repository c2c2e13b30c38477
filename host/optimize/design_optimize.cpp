/*
 * Treats a design's tier angles as the varied parameters of the shared search. DesignVaried reads
 * the tiers to vary and their bounds in degrees and stores the bounds in radians. Trials rebuilds
 * a copy of the design with those angles applied as tier edits, along a meet plan made once from
 * the original. OptimizeDesign checks the request, moves the start to an accepted set when it has
 * to, searches, and rounds the winner's angles. Unless the search was stopped, it then
 * re-evaluates the original and the result at the confirm size.
 */
#include "design_optimize.hpp"

#include "core/errors.hpp"
#include "designs/design_error.hpp"
#include "designs/design_solid.hpp"
#include "designs/gemcad.hpp"
#include "designs/meet_points.hpp"
#include "designs/tier_edit.hpp"
#include "figure_catalogue.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace cutting::host::optimize {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns the first facet line with exactly this name; later lines of the same tier are never
// looked at, so that line's angle stands for the whole tier.
const designs::FacetLine* FirstLine(const designs::Design& design, const std::string& name) {
    for (const designs::FacetLine& line : design.facets)
        if (line.name == name) return &line;
    return nullptr;
}

// The tier's angle from the girdle plane (a varied tier exists).
double StartAngleDeg(const designs::Design& design, const std::string& name) {
    const designs::FacetLine* line = FirstLine(design, name);
    return line ? std::fabs(line->angleDeg) : 0.0;
}

// Only angles strictly between 0 and 90 degrees, with the sign ignored, can be varied; 0 and 90
// mark the table, the culet and the girdle.
bool Varies(double angleDeg) {
    const double a = std::fabs(angleDeg);
    return a > 0.0 && a < 90.0;
}

std::string TierList(const designs::Design& design) {
    std::string list;
    for (const std::string& name : DefaultDesignTiers(design)) list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? "none" : list;
}

// Reads a bound through the tier-edit parser, so it accepts whatever an angle edit accepts; a
// DesignError is rethrown as an InputError.
double AngleOf(const std::string& name, std::string_view text) {
    try {
        return designs::ParseTierEdit(name + ":angle=" + std::string(text)).value;
    } catch (const designs::DesignError& e) {
        throw InputError(e.what());
    }
}

// With no texts given, every default tier is varied. Bounds that are not typed are the start angle
// 6 degrees either way, clamped to 1..89: a start of 41 gives 35..47, and a start of 86 gives
// 80..89. Typed bounds replace both ends as parsed.
std::vector<VariedParameter> DesignVaried(const designs::Design& design, const std::vector<std::string>& texts) {
    const std::vector<std::string> names = texts.empty() ? DefaultDesignTiers(design) : texts;
    if (names.empty()) throw InputError("the design has no named tier to vary but its table and girdle");
    std::vector<VariedParameter> varied;
    for (const std::string& text : names) {
        const std::size_t equals = text.find('=');
        // Without an '=', find returns npos and substr takes the whole text as the name.
        const std::string name = text.substr(0, equals);
        const designs::FacetLine* line = FirstLine(design, name);
        if (!line) throw InputError(fmt::format("--vary: the design has no tier '{}' (tiers to vary: {})", name, TierList(design)));
        if (!Varies(line->angleDeg))
            throw InputError(fmt::format("--vary: tier '{}' lies at {} degrees (table or girdle) and is not varied", name,
                                         designs::FormatNumber(std::fabs(line->angleDeg), 4, 0)));
        for (const VariedParameter& v : varied)
            if (v.parameter.shortName == name) throw InputError(fmt::format("--vary: tier '{}' is named twice", name));
        VariedParameter v;
        v.parameter.name = "tier " + name + " angle";
        v.parameter.shortName = name;
        v.parameter.unit = Unit::Angle;
        const double start = std::fabs(line->angleDeg);
        double low = std::max(1.0, start - kDesignAngleReachDeg);
        double high = std::min(89.0, start + kDesignAngleReachDeg);
        if (equals != std::string::npos) {
            const std::string bounds = text.substr(equals + 1);
            const std::size_t colon = bounds.find(':');
            if (colon == std::string::npos)
                throw InputError(fmt::format("--vary '{}': expected TIER or TIER=LOW:HIGH (degrees)", text));
            low = AngleOf(name, bounds.substr(0, colon));
            high = AngleOf(name, bounds.substr(colon + 1));
            if (!(low < high)) throw InputError(fmt::format("--vary '{}': the low bound is not below the high one", text));
            v.boundsTyped = true;
        }
        v.low = low * kRadiansPerDegree;
        v.high = high * kRadiansPerDegree;
        varied.push_back(v);
    }
    return varied;
}

// The design with the varied tiers at `values` (radians) and the later
// tiers re-met; nullopt when a tier loses its meet point or cuts nothing.
struct Trials {
    // Holds references to the caller's design and varied list, so a Trials must not outlive them;
    // plan and unitMm are set once, before any trial.
    const designs::Design& design;
    const std::vector<VariedParameter>& varied;
    designs::MeetPlan plan;
    double unitMm = 1.0;

    // Makes one angle edit per varied tier, in the order of `varied`, converting radians back to
    // degrees. `decimals` sets how the text is written: 0.7 rad at 2 decimals reads 40.11deg.
    std::vector<designs::TierEdit> Edits(const std::vector<double>& values, int decimals) const {
        std::vector<designs::TierEdit> edits;
        for (std::size_t i = 0; i < varied.size(); ++i) {
            designs::TierEdit edit;
            edit.tier = varied[i].parameter.shortName;
            edit.field = designs::TierEdit::Field::Angle;
            edit.value = values[i] / kRadiansPerDegree;
            edit.text = fmt::format("{}:angle={}deg", edit.tier, designs::FormatNumber(edit.value, decimals, 0));
            edits.push_back(std::move(edit));
        }
        return edits;
    }

    // Writes the edits with 17 decimals so the text keeps the full double. It re-meets later tiers
    // along the stored plan and pins unitMm so every trial keeps the original's scale. Any solid
    // note, or a DesignError, leaves the set unaccepted.
    std::optional<designs::Design> Make(const std::vector<double>& values) const {
        designs::Design trial = design;
        try {
            designs::ApplyTierEdits(trial, Edits(values, 17), true, unitMm, &plan);
            trial.unitMm = unitMm;
            if (!designs::BuildDesignSolid(trial).notes.empty()) return std::nullopt;
        } catch (const designs::DesignError&) {
            return std::nullopt;
        }
        return trial;
    }

    Evaluation Evaluate(const std::vector<double>& values, const EvaluationSettings& settings) const {
        const std::optional<designs::Design> trial = Make(values);
        // A trial that cannot be built yields a rejected evaluation with one NaN per catalogue
        // figure, so the figure indices still line up.
        if (!trial) return Evaluation{false, std::vector<double>(FigureCatalogue().size(), kNaN)};
        return EvaluateSolid(designs::BuildDesignSolid(*trial).solid, settings);
    }
};

void CheckSize(const char* what, int size) {
    if (size < 16 || size > 4096) throw InputError(fmt::format("{} {} is not from 16 to 4096 pixels", what, size));
}

}  // namespace

std::vector<std::string> DefaultDesignTiers(const designs::Design& design) {
    std::vector<std::string> names;
    for (const designs::FacetLine& line : design.facets) {
        if (line.name.empty() || !Varies(line.angleDeg)) continue;
        if (std::find(names.begin(), names.end(), line.name) == names.end()) names.push_back(line.name);
    }
    return names;
}

DesignOptimizeResult OptimizeDesign(const designs::Design& design, const OptimizeRequest& request,
                                    const SearchProgressFn& progress) {
    DesignOptimizeResult result;
    OptimizeReport& report = result.report;
    // All parsing and range checks run before the meet plan or any trace, so a bad request costs
    // no tracing.
    report.merit = ChooseMerit(request.maximize, request.minimize);
    for (const std::string& text : request.constraints) report.constraints.push_back(ParseConstraint(text));
    const std::vector<optics::Tilt> tilts = ParseTiltSeries(request.tilts);
    report.varied = DesignVaried(design, request.vary);
    if (request.starts < 1 || request.starts > 1000) throw InputError(fmt::format("--starts {} is not from 1 to 1000", request.starts));
    CheckSize("--optics-size", request.searchSize);
    CheckSize("--confirm-size", request.confirmSize);

    report.starts = request.starts;
    report.seed = request.seed;
    report.threads = std::max(1u, request.threads);
    report.searchSettings.index = request.index;
    report.searchSettings.density = request.density;
    report.searchSettings.size = request.searchSize;
    report.searchSettings.tilts = tilts;
    report.searchSettings.light = NeedsLight(report.merit, report.constraints);
    report.searchSettings.fire = NeedsFire(report.merit, report.constraints);
    report.searchSettings.look = NeedsLook(report.merit, report.constraints);
    // Each search evaluation traces on one thread while report.threads goes to RunSearch. The
    // confirm traces instead get every thread, the confirm size, and light figures always.
    report.searchSettings.threads = 1;
    report.confirmSettings = report.searchSettings;
    report.confirmSettings.size = request.confirmSize;
    report.confirmSettings.light = true;
    report.confirmSettings.threads = report.threads;

    Trials trials{design, report.varied, {}, 1.0};
    try {
        trials.plan = designs::PlanMeets(design);
        // Uses the design's own unit when it has one, else the unit its built solid chose; every
        // trial then reuses that value.
        trials.unitMm = design.unitMm ? *design.unitMm : designs::BuildDesignSolid(design).unitMm;
    } catch (const designs::DesignError& e) {
        throw InputError(e.what());
    }
    for (const VariedParameter& v : report.varied)
        report.before.push_back(StartAngleDeg(design, v.parameter.shortName) * kRadiansPerDegree);
    std::vector<double> from = report.before;
    // The start is the design's angles clamped into the bounds, so typed bounds that exclude an
    // angle move it. If that set is not accepted, NearestAccepted searches from request.seed; when
    // it finds nothing, no search is run.
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = std::clamp(from[i], report.varied[i].low, report.varied[i].high);
    const auto accepts = [&trials](const std::vector<double>& values) { return trials.Make(values).has_value(); };
    if (!accepts(from)) {
        const auto nearest = NearestAccepted(accepts, report.varied, from, request.seed);
        if (!nearest) {
            report.outcome = OptimizeOutcome::NoAcceptedSet;
            return result;
        }
        from = *nearest;
    }
    // True when the clamp or the nearest-accepted step changed any angle.
    report.startMoved = from != report.before;

    SearchProblem problem{nullptr, report.varied, from, report.merit, report.constraints,
                          {accepts, [&trials](const std::vector<double>& values, const EvaluationSettings& settings) {
                               return trials.Evaluate(values, settings);
                           }}};
    SearchSettings settings;
    settings.starts = request.starts;
    settings.seed = request.seed;
    settings.threads = report.threads;
    settings.evaluationsPerStart = request.evaluationsPerStart;
    settings.evaluation = report.searchSettings;
    settings.evaluation.stop = request.stop;
    settings.stop = request.stop;
    report.search = RunSearch(problem, settings, progress);
    report.cancelled = report.search.stopped;
    // A feasible best wins; otherwise the least infeasible candidate is reported, with the outcome
    // Infeasible.
    const std::optional<Candidate>& chosen = report.search.best ? report.search.best : report.search.leastInfeasible;
    if (!chosen) {
        report.outcome = OptimizeOutcome::NoAcceptedSet;
        return result;
    }
    report.outcome = report.search.best ? OptimizeOutcome::Found : OptimizeOutcome::Infeasible;

    // Angles to a hundredth of a degree, as a faceting machine sets them,
    // where that still cuts every tier.
    int decimals = 2;
    std::vector<double> after = chosen->values;
    // Tries 2, then 4, then 17 decimals and keeps the first rounding that is still accepted:
    // 40.8731 degrees becomes 40.87 unless that set is rejected, then 40.8731.
    for (const int d : {2, 4, 17}) {
        std::vector<double> rounded;
        for (const designs::TierEdit& edit : trials.Edits(chosen->values, d))
            rounded.push_back(designs::ParseTierEdit(edit.text).value * kRadiansPerDegree);
        if (accepts(rounded)) {
            after = rounded;
            decimals = d;
            break;
        }
    }
    report.after = after;
    std::string changes;
    // Edits are written at the accepted decimals; `changes` pairs each tier's start angle, to two
    // places, with its new angle.
    for (const designs::TierEdit& edit : trials.Edits(after, decimals)) {
        report.resultEdits.push_back(edit.text);
        changes += fmt::format("{}{}: {} -> {} deg", changes.empty() ? "" : ", ", edit.tier,
                               designs::FormatNumber(StartAngleDeg(design, edit.tier), 2, 0),
                               designs::FormatNumber(edit.value, decimals, 0));
    }
    // The fixed edits come first on the set line, then the result's, each as a --tier option.
    std::vector<std::string> line = request.fixedEdits;
    line.insert(line.end(), report.resultEdits.begin(), report.resultEdits.end());
    for (const std::string& edit : line) report.setLine += (report.setLine.empty() ? "--tier " : " --tier ") + edit;

    result.design = trials.Make(after).value_or(design);
    result.design.footnotes.push_back(fmt::format("cutting-host: re-angled for the {} at n = {}: {}; later tiers re-met",
                                                  report.merit.name,
                                                  designs::FormatNumber(solid::RefractiveIndex(request.index, solid::kSodiumD), 4, 0),
                                                  changes));

    // A stopped search skips the confirm traces. The before figures are all NaN, and the after
    // figures, merit and violations come from the search's own evaluation at the search size.
    if (report.cancelled) {
        report.beforeEvaluation.figures.assign(FigureCatalogue().size(), kNaN);
        report.afterEvaluation = chosen->evaluation;
        report.meritBefore = kNaN;
        report.meritAfter = chosen->merit;
        report.violations = chosen->violations;
        return result;
    }
    // Both confirm traces use the same settings, so before and after compare at one size, one tilt
    // list and one thread count; an unaccepted original reports a NaN merit.
    report.beforeEvaluation = EvaluateSolid(designs::BuildDesignSolid(design).solid, report.confirmSettings);
    report.afterEvaluation = trials.Evaluate(after, report.confirmSettings);
    report.meritBefore = report.beforeEvaluation.accepted ? MeritValue(report.merit, report.beforeEvaluation.figures) : kNaN;
    report.meritAfter = MeritValue(report.merit, report.afterEvaluation.figures);
    for (const Constraint& c : report.constraints)
        report.violations.push_back(Violation(c, report.afterEvaluation.figures[c.figure]));
    return result;
}

}  // namespace cutting::host::optimize
