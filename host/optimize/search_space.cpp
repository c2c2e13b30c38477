/*
 * Turns --vary texts, or a default choice of the cutting's parameters, into varied parameters with
 * bounds, and moves their values in and out of a stone. ParseVaried and DefaultVaried build the
 * list. FindBounds then probes each parameter whose bounds were not typed: it samples the unit's
 * natural range on copies of the start stone and narrows each edge by bisection. WriteValues and
 * ReadValues work in varied order, which is the order of the search's value vectors.
 */
#include "search_space.hpp"

#include "core/errors.hpp"
#include "core/parameter_edit.hpp"
#include "core/units.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace cutting::host::optimize {

namespace {

// Parameters computed from others: writing one solves back for stored ones.
constexpr std::array<std::string_view, 8> kDerivedKeys{
    "second-diameter", "total-height-mm", "total-height-pct", "total-height-mm-keep-pct",
    "total-height-pct-keep-mm", "crown-height", "pavilion-height", "star-facets"};

// Matched by short name, so a derived parameter whose short name is not among the eight keys is
// treated as stored.
bool IsDerived(const ParameterInfo& p) {
    return std::find(kDerivedKeys.begin(), kDerivedKeys.end(), p.shortName) != kDerivedKeys.end();
}

// The stone's size and shape, and the choices a designer makes for the
// cutter rather than for the light: the girdle's thickness and where the
// culet sits. A search changes them only when told to.
bool IsLeftToTheDesigner(const ParameterInfo& p) {
    // Matched by id, not by short name.
    return p.id == ParameterDiameter || p.id == ParameterRatio || p.id == ParameterGirdle ||
           p.id == ParameterCuletOffsetX || p.id == ParameterCuletOffsetY;
}

// Ranges are in the plug-in's units, so angles are in radians. Millimetres run from 0 to four
// times the start, at least 1: a start of 2 gives 0 to 8.
std::pair<double, double> NaturalRange(const ParameterInfo& p, double start) {
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    switch (p.unit) {
        case Unit::Angle: return {0.5 * kDegree, 89.5 * kDegree};
        case Unit::Fraction: return {-1.0, 1.0};
        case Unit::Millimetre: return {0.0, std::max(4.0 * std::abs(start), 1.0)};
        case Unit::Ratio: return {0.2, 5.0};
        case Unit::Plain: break;
    }
    // Plain values get the start plus or minus 1 + |start|: a start of 3 gives -1 to 7.
    const double reach = 1.0 + std::abs(start);
    return {start - reach, start + reach};
}

// A value counts only if the write is taken, reads back within a relative 1e-9 and leaves the
// stone correct, so a value the plug-in clamps or rounds counts as rejected. The stone keeps the
// write even on failure, so callers reset it before each probe.
bool Accepts(Stone& stone, ParameterId id, double value) {
    if (!stone.Set(id, value)) return false;
    const auto back = stone.Get(id);
    if (!back || std::abs(*back - value) > 1e-9 * std::max(1.0, std::abs(value))) return false;
    return stone.IsCorrect();
}

// Moves from an accepted value towards a rejected one, keeping the last accepted.
double RefineEdge(Stone& stone, const Stone& start, ParameterId id, double accepted, double rejected) {
    // Thirty halvings shrink the gap of 1/200 of the range by about 1e9. Resetting to `start` each
    // time keeps earlier probes from carrying over.
    for (int i = 0; i < 30; ++i) {
        const double middle = 0.5 * (accepted + rejected);
        stone = start;
        (Accepts(stone, id, middle) ? accepted : rejected) = middle;
    }
    return accepted;
}

}  // namespace

std::vector<VariedParameter> ParseVaried(const Cutting& cutting, const std::vector<std::string>& texts) {
    std::vector<VariedParameter> varied;
    for (const std::string& text : texts) {
        const std::size_t equals = text.find('=');
        VariedParameter v;
        // The key is everything before the first '=', or the whole text when there is none.
        v.parameter = ResolveParameterKey(cutting, std::string_view(text).substr(0, equals));
        if (equals != std::string::npos) {
            const std::string_view range = std::string_view(text).substr(equals + 1);
            const std::size_t colon = range.find(':');
            // Exactly one colon: "50%:65%" passes, while "50%" and "1:2:3" throw.
            if (colon == std::string_view::npos || range.find(':', colon + 1) != std::string_view::npos) {
                throw InputError(fmt::format("--vary '{}': the bounds must be LOW:HIGH", text));
            }
            v.low = ParseValue(range.substr(0, colon), v.parameter.unit);
            v.high = ParseValue(range.substr(colon + 1), v.parameter.unit);
            // Written negated so that a NaN bound is rejected too.
            if (!(v.low < v.high)) {
                throw InputError(fmt::format("--vary '{}': the low bound {} is not below the high bound {}", text,
                                             FormatInUserUnit(v.low, v.parameter.unit),
                                             FormatInUserUnit(v.high, v.parameter.unit)));
            }
            v.boundsTyped = true;
        }
        // Compared by id, so two different keys that resolve to one parameter are caught.
        for (const VariedParameter& earlier : varied) {
            if (earlier.parameter.id == v.parameter.id) {
                throw InputError(fmt::format("--vary names '{}' twice", v.parameter.name));
            }
        }
        varied.push_back(std::move(v));
    }
    return varied;
}

std::vector<VariedParameter> DefaultVaried(const Cutting& cutting) {
    std::vector<VariedParameter> varied;
    for (const ParameterInfo& p : cutting.parameters) {
        if (IsLeftToTheDesigner(p) || IsDerived(p)) continue;
        // Zero bounds with boundsTyped false leave the bounds for FindBounds to fill.
        varied.push_back({p, 0.0, 0.0, false});
    }
    return varied;
}

void FindBounds(const Stone& start, std::vector<VariedParameter>& varied, const std::atomic<bool>* stop) {
    constexpr int kSamples = 200;
    // A scratch stone, reset from `start` before every probe.
    Stone stone(start);
    for (VariedParameter& v : varied) {
        if (v.boundsTyped) continue;
        const ParameterId id = v.parameter.id;
        // A parameter the stone cannot read is centred on 0.
        const double current = start.Get(id).value_or(0.0);
        const std::pair<double, double> range = NaturalRange(v.parameter, current);
        const double from = range.first, to = range.second;
        int firstAccepted = -1, lastAccepted = -1;
        const auto sample = [&](int i) { return from + (to - from) * i / kSamples; };
        // 201 samples, both ends included.
        for (int i = 0; i <= kSamples; ++i) {
            // Returning here leaves this parameter's bounds, and those of every later untyped one,
            // as they were.
            if (stop != nullptr && stop->load()) return;
            stone = start;
            if (!Accepts(stone, id, sample(i))) continue;
            if (firstAccepted < 0) firstAccepted = i;
            lastAccepted = i;
        }
        if (firstAccepted < 0) {
            v.low = std::min(from, current);
            v.high = std::max(to, current);
            continue;
        }
        // An edge is bisected only when a rejected neighbour sample exists; at either end of the
        // range the sample itself is the bound. Only the outermost accepted samples count, so
        // rejected gaps between them stay inside the bounds.
        v.low = firstAccepted > 0 ? RefineEdge(stone, start, id, sample(firstAccepted), sample(firstAccepted - 1))
                                  : sample(firstAccepted);
        v.high = lastAccepted < kSamples
                     ? RefineEdge(stone, start, id, sample(lastAccepted), sample(lastAccepted + 1))
                     : sample(lastAccepted);
        // Widened so the start value always lies within the bounds.
        v.low = std::min(v.low, current);
        v.high = std::max(v.high, current);
        if (!(v.low < v.high)) {
            // Only the start itself is accepted: allow a small span around it.
            const double reach = 1e-3 * std::max(1.0, std::abs(current));
            v.low = current - reach;
            v.high = current + reach;
        }
    }
}

// `values` needs one entry per varied parameter. On a refused write, the writes before it stay on
// the stone.
bool WriteValues(Stone& stone, const std::vector<VariedParameter>& varied, const std::vector<double>& values) {
    for (std::size_t i = 0; i < varied.size(); ++i) {
        if (!stone.Set(varied[i].parameter.id, values[i])) return false;
    }
    return true;
}

std::vector<double> ReadValues(const Stone& stone, const std::vector<VariedParameter>& varied) {
    std::vector<double> values;
    // A value the stone cannot read is read as 0.
    for (const VariedParameter& v : varied) values.push_back(stone.Get(v.parameter.id).value_or(0.0));
    return values;
}

}  // namespace cutting::host::optimize
