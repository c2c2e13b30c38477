// What a search aims at and what it must hold to: the merit, a figure (or
// the mean of several) to raise or lower, and constraints such as
// "weight>=1.5ct" on any figure of the catalogue.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::optimize {

enum class Direction { Maximize, Minimize };

struct Merit {
    std::string name;  // "brightness" or a figure's name
    Direction direction = Direction::Maximize;
    std::vector<std::size_t> figures;  // catalogue indices; the merit is their mean
};

// The name of the default merit: the mean of iso, cos and sc2.
inline constexpr std::string_view kBrightness = "brightness";

// --maximize FIGURE or --minimize FIGURE (not both); brightness maximised
// when neither is given. Throws InputError for an unknown figure.
Merit ChooseMerit(const std::optional<std::string>& maximize, const std::optional<std::string>& minimize);

// The merit's value from catalogue-ordered figures; NaN when one is missing.
double MeritValue(const Merit& merit, const std::vector<double>& figures);

struct Constraint {
    std::size_t figure = 0;  // catalogue index
    bool atLeast = false;    // ">=": the figure must not fall below the bound
    double bound = 0.0;      // in the figure's unit
    std::string text;        // as typed
};

// "weight>=1.5ct", "bow-tie <= 5", "depth<=65%": a figure, <= or >= (< and >
// read the same), a number and optionally the figure's unit. Throws
// InputError naming what is wrong: the syntax, the figure, the number or a
// unit that does not fit.
Constraint ParseConstraint(std::string_view text);

// How far `value` lies on the wrong side of the bound, in the figure's unit;
// zero or negative when the constraint holds, +infinity for a missing value.
double Violation(const Constraint& constraint, double value);

// Whether any light figure (or fire) is named by the merit or a constraint.
bool NeedsLight(const Merit& merit, const std::vector<Constraint>& constraints);
bool NeedsFire(const Merit& merit, const std::vector<Constraint>& constraints);
// Whether a look figure (look-fire, look-scintillation, ...) is named: seconds an evaluation.
bool NeedsLook(const Merit& merit, const std::vector<Constraint>& constraints);

}  // namespace cutting::host::optimize
