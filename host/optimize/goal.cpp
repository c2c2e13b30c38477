/*
 * Parses what a search aims at and the limits it must keep, and reports which kinds of trace those
 * need. Merits and constraints name figures by catalogue index, so MeritValue and Violation read a
 * catalogue-ordered figure vector. NeedsLight, NeedsFire and NeedsLook inspect the sources of the
 * named figures.
 */
#include "goal.hpp"

#include "core/errors.hpp"
#include "figure_catalogue.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace cutting::host::optimize {

namespace {

// Strips only spaces and tabs, at both ends.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// "brightness" maps to the mean of iso, cos and sc2. Any other name must be a catalogue figure,
// and the error for an unknown one lists brightness along with the figures.
Merit MeritNamed(const std::string& name, Direction direction) {
    if (name == kBrightness) {
        return {std::string(kBrightness), direction, {FindFigure("iso"), FindFigure("cos"), FindFigure("sc2")}};
    }
    try {
        return {name, direction, {FindFigure(name)}};
    } catch (const InputError&) {
        throw InputError(fmt::format("unknown figure '{}' to optimise; valid: {}, {}", name, kBrightness, FigureNames()));
    }
}

// Units typed after a bound, and the figure units they stand for.
bool UnitFits(std::string_view typed, std::string_view unit) {
    // An empty unit always fits; beyond the exact unit, only a few alternate spellings are
    // accepted, such as mm^3 for mm3.
    if (typed.empty() || typed == unit) return true;
    if (unit == "deg") return typed == "°";
    if (unit == "mm3") return typed == "mm^3";
    if (unit == "mm2") return typed == "mm^2";
    if (unit == "points") return typed == "pt";
    return false;
}

bool Uses(const Merit& merit, const std::vector<Constraint>& constraints, bool (*test)(FigureSource)) {
    const auto figures = FigureCatalogue();
    for (std::size_t i : merit.figures) {
        if (test(figures[i].source)) return true;
    }
    for (const Constraint& c : constraints) {
        if (test(figures[c.figure].source)) return true;
    }
    return false;
}

}  // namespace

Merit ChooseMerit(const std::optional<std::string>& maximize, const std::optional<std::string>& minimize) {
    if (maximize && minimize) throw InputError("give --maximize or --minimize, not both");
    if (minimize) return MeritNamed(*minimize, Direction::Minimize);
    return MeritNamed(maximize.value_or(std::string(kBrightness)), Direction::Maximize);
}

// Takes the mean of the merit's figures: iso 40, cos 50, sc2 60 gives 50. A NaN figure makes the
// result NaN, an empty list gives NaN, and at() throws on an index past the vector.
double MeritValue(const Merit& merit, const std::vector<double>& figures) {
    double sum = 0.0;
    for (std::size_t i : merit.figures) sum += figures.at(i);
    return merit.figures.empty() ? std::numeric_limits<double>::quiet_NaN()
                                 : sum / static_cast<double>(merit.figures.size());
}

Constraint ParseConstraint(std::string_view text) {
    // Example: "weight>=1.5ct" finds '>' at 6, giving atLeast, the name "weight", a skipped '=',
    // the bound 1.5 and the unit "ct"; the first < or > splits the text.
    const std::size_t op = text.find_first_of("<>");
    if (op == std::string_view::npos) {
        throw InputError(fmt::format("constraint '{}' is not FIGURE<=VALUE or FIGURE>=VALUE", text));
    }
    Constraint constraint;
    constraint.text = std::string(text);
    constraint.atLeast = text[op] == '>';
    const std::string_view name = Trim(text.substr(0, op));
    std::size_t valueStart = op + 1;
    if (valueStart < text.size() && text[valueStart] == '=') ++valueStart;
    if (name.empty()) throw InputError(fmt::format("constraint '{}' names no figure", text));
    try {
        constraint.figure = FindFigure(name);
    } catch (const InputError&) {
        throw InputError(fmt::format("constraint '{}': unknown figure '{}'; valid figures: {}", text, name,
                                     FigureNames()));
    }
    const std::string_view valueText = Trim(text.substr(valueStart));
    const auto [end, error] =
        std::from_chars(valueText.data(), valueText.data() + valueText.size(), constraint.bound);
    if (error != std::errc{} || !std::isfinite(constraint.bound)) {
        throw InputError(fmt::format("constraint '{}': '{}' is not a number", text, valueText));
    }
    // Whatever follows the number, trimmed, is the unit; it must be empty or fit the figure's
    // unit.
    const std::string_view unit = Trim(valueText.substr(static_cast<std::size_t>(end - valueText.data())));
    const FigureDefinition& figure = FigureCatalogue()[constraint.figure];
    if (!UnitFits(unit, figure.unit)) {
        throw InputError(fmt::format("constraint '{}': {} is in {}, not '{}'", text, figure.name,
                                     figure.unit.empty() ? "no unit" : figure.unit, unit));
    }
    return constraint;
}

// Example: weight>=1.5 gives 0.1 for 1.4 and -0.1 for 1.6; a missing figure counts as infinitely
// far off.
double Violation(const Constraint& constraint, double value) {
    if (std::isnan(value)) return std::numeric_limits<double>::infinity();
    return constraint.atLeast ? constraint.bound - value : value - constraint.bound;
}

// Any source other than Measure counts, so fire and look figures also call for a light trace.
bool NeedsLight(const Merit& merit, const std::vector<Constraint>& constraints) {
    return Uses(merit, constraints, [](FigureSource s) { return s != FigureSource::Measure; });
}

bool NeedsFire(const Merit& merit, const std::vector<Constraint>& constraints) {
    return Uses(merit, constraints, [](FigureSource s) { return s == FigureSource::Fire; });
}

bool NeedsLook(const Merit& merit, const std::vector<Constraint>& constraints) {
    return Uses(merit, constraints, [](FigureSource s) { return s == FigureSource::Look; });
}

}  // namespace cutting::host::optimize
