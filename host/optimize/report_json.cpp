/*
 * Serialises an OptimizeReport into a single JSON object: outcome, merit, varied parameters, every
 * catalogue figure, constraints, the --set line and search statistics. Parameter values go through
 * ToUserUnit, and non-finite numbers become null because JSON has no NaN or infinity. Each indexed
 * read is bounds-checked, so a report cut short, with after or violations empty, still serialises
 * with nulls in those places.
 */
#include "report_json.hpp"

#include "core/units.hpp"
#include "figure_catalogue.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace cutting::host::optimize {

namespace {

// NaN merits of rejected or unconfirmed starts, and NaN figures that were not traced, become null
// here.
nlohmann::json Number(double value) { return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr); }

// A parameter with no short name is keyed by its numeric id, e.g. "7".
std::string Key(const ParameterInfo& p) { return p.shortName.empty() ? std::to_string(p.id) : p.shortName; }

}  // namespace

std::string_view OutcomeName(OptimizeOutcome outcome) {
    switch (outcome) {
        case OptimizeOutcome::Found: return "found";
        case OptimizeOutcome::Infeasible: return "infeasible";
        case OptimizeOutcome::RejectedStart: return "rejected-start";
        case OptimizeOutcome::NoAcceptedSet: return "no-accepted-set";
    }
    // Reached only for a value outside the four enumerators, which is then reported as "found".
    return "found";
}

nlohmann::json ReportJson(const OptimizeReport& report) {
    nlohmann::json json;
    json["outcome"] = OutcomeName(report.outcome);
    json["cancelled"] = report.cancelled;
    json["merit"] = {
        {"name", report.merit.name},
        {"goal", report.merit.direction == Direction::Maximize ? "maximize" : "minimize"},
        {"before", Number(report.meritBefore)},
        {"after", Number(report.meritAfter)},
    };
    nlohmann::json parameters = nlohmann::json::object();
    // Entries are keyed by Key, so two parameters sharing a key end up as one entry, the later
    // one.
    for (std::size_t i = 0; i < report.varied.size(); ++i) {
        const VariedParameter& v = report.varied[i];
        const Unit unit = v.parameter.unit;
        // Bounds and before are written as they are, while after may be null: it is empty on early
        // returns such as RejectedStart and NoAcceptedSet.
        parameters[Key(v.parameter)] = {
            {"name", v.parameter.name},
            {"unit", UnitSymbol(unit)},
            {"low", ToUserUnit(v.low, unit)},
            {"high", ToUserUnit(v.high, unit)},
            {"before", ToUserUnit(report.before[i], unit)},
            {"after", i < report.after.size() ? Number(ToUserUnit(report.after[i], unit)) : nlohmann::json(nullptr)},
        };
    }
    json["parameters"] = parameters;
    nlohmann::json figures = nlohmann::json::object();
    // Every catalogue figure gets an entry with both sides. An evaluation with fewer figures, like
    // the default one left by an early return, gives null.
    const auto catalogue = FigureCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const auto at = [&](const Evaluation& e) { return i < e.figures.size() ? Number(e.figures[i]) : nlohmann::json(nullptr); };
        figures[std::string(catalogue[i].name)] = {
            {"unit", catalogue[i].unit},
            {"before", at(report.beforeEvaluation)},
            {"after", at(report.afterEvaluation)},
        };
    }
    json["figures"] = figures;
    nlohmann::json constraints = nlohmann::json::array();
    for (std::size_t i = 0; i < report.constraints.size(); ++i) {
        const Constraint& c = report.constraints[i];
        // Violations are clipped at 0 for output, and met is true only for a value of 0 or below.
        // For example, a raw violation of -0.2 writes violation 0 and met true.
        const double violation = i < report.violations.size() ? report.violations[i] : std::numeric_limits<double>::quiet_NaN();
        constraints.push_back({
            {"constraint", c.text},
            {"after", i < report.violations.size() ? Number(report.afterEvaluation.figures[c.figure]) : nlohmann::json(nullptr)},
            {"violation", Number(std::max(0.0, violation))},
            {"met", violation <= 0.0},
        });
    }
    json["constraints"] = constraints;
    json["set"] = report.setLine;
    json["start_accepted"] = report.startAccepted;
    json["start_moved"] = report.startMoved;
    const double seconds = report.search.seconds;
    // evaluations counts distinct evaluated sets from the search cache, and evaluations_per_second
    // is null when no time was measured, avoiding a division by zero. tilts is written as a count,
    // not the list.
    json["search"] = {
        {"algorithm", report.search.algorithm},
        {"starts", report.starts},
        {"starts_run", report.search.startsRun},
        {"seed", report.seed},
        {"threads", report.threads},
        {"evaluations", report.search.evaluations},
        {"seconds", seconds},
        {"evaluations_per_second", seconds > 0 ? Number(static_cast<double>(report.search.evaluations) / seconds)
                                               : nlohmann::json(nullptr)},
        {"optics_size", report.searchSettings.size},
        {"confirm_size", report.confirmSettings.size},
        {"tilts", report.searchSettings.tilts.size()},
    };
    return json;
}

}  // namespace cutting::host::optimize
