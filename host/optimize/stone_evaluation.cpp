/*
 * Evaluates a stone or solid into one figure per catalogue entry, with NaN where a figure is not
 * measured, and builds the tilt series that light figures are averaged over. Measure fills figures
 * from the solid's proportions. When light is on, it also traces every tilt and, with look on,
 * measures fire and scintillation at each tilt. EvaluateStone rethrows PluginCallError and turns
 * other exceptions into an unaccepted evaluation; EvaluateSolid does so for every std::exception.
 */
#include "stone_evaluation.hpp"

#include "core/errors.hpp"
#include "evaluate/stone_solid.hpp"
#include "figure_catalogue.hpp"
#include "look/look_render.hpp"
#include "look/scintillation.hpp"
#include "optics/light_trace.hpp"
#include "solid/proportions.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cutting::host::optimize {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An optional "deg" suffix is dropped and the rest must parse entirely as a finite number:
// "12.5deg" gives 12.5, while "12 deg" throws because of the space.
double ParseDegrees(std::string_view whole, std::string_view text) {
    if (text.ends_with("deg")) text.remove_suffix(3);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        throw InputError(fmt::format("tilts '{}': '{}' is not a number of degrees", whole, text));
    }
    return value;
}

}  // namespace

// The upright tilt comes first, then -steps to +steps about X and about Y, skipping 0. A limit of
// 10 with a step of 5 gives 9 tilts. A step larger than the limit gives the upright tilt alone.
std::vector<optics::Tilt> TiltSeries(double limitDeg, double stepDeg) {
    if (!(limitDeg >= 0.0 && limitDeg <= 80.0)) {
        throw InputError(fmt::format("the tilt limit {} deg is not from 0 to 80", limitDeg));
    }
    std::vector<optics::Tilt> tilts{optics::Tilt{0.0, optics::TiltAxis::X}};
    if (limitDeg == 0.0) return tilts;
    if (!(stepDeg > 0.0)) throw InputError(fmt::format("the tilt step {} deg is not positive", stepDeg));
    // The 1e-9 keeps a quotient just below a whole number from losing a step: 0.3 / 0.1 is
    // 2.9999999999999996.
    const int steps = static_cast<int>(std::floor(limitDeg / stepDeg + 1e-9));
    // At most 40 per side, so at most 161 tilts in all.
    if (steps > 40) throw InputError(fmt::format("{} tilts on each side are too many; take a larger step", steps));
    for (optics::TiltAxis axis : {optics::TiltAxis::X, optics::TiltAxis::Y}) {
        for (int i = -steps; i <= steps; ++i) {
            if (i != 0) tilts.push_back({i * stepDeg, axis});
        }
    }
    return tilts;
}

std::vector<optics::Tilt> ParseTiltSeries(std::string_view text) {
    const std::size_t colon = text.find(':');
    // Without a colon the step is 1 degree.
    if (colon == std::string_view::npos) return TiltSeries(ParseDegrees(text, text), 1.0);
    return TiltSeries(ParseDegrees(text, text.substr(0, colon)), ParseDegrees(text, text.substr(colon + 1)));
}

namespace {

// The figures of a solid, filled into `evaluation`; throws what tracing throws.
void Measure(const solid::Solid& solid, const EvaluationSettings& settings, Evaluation& evaluation) {
    const auto catalogue = FigureCatalogue();
    const solid::Proportions measures = solid::MeasureProportions(solid, settings.density);
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        // Figures from the proportions are filled whether or not light is traced.
        if (catalogue[i].fromMeasures) evaluation.figures[i] = catalogue[i].fromMeasures(measures).value_or(kNaN);
    }
    if (!settings.light) return;
    std::vector<double> sums(catalogue.size(), 0.0);
    std::vector<int> counts(catalogue.size(), 0);
    optics::LightRequest request;
    request.index = settings.index;
    request.size = settings.size;
    request.headHalfAngleDeg = settings.headHalfAngleDeg;
    request.threads = settings.threads;
    request.fire = settings.fire;
    request.views = false;
    // The trace shares the search's stop flag. A trace cut short is thrown below as an error, so
    // the evaluation is unaccepted rather than partial.
    request.cancel = settings.stop;
    if (settings.roulette) request.limits.rouletteWeight = optics::kRouletteWeight;
    const std::vector<optics::LightFigures> rows = optics::TraceTilts(solid, request, settings.tilts);
    if (settings.stop != nullptr && settings.stop->load()) throw std::runtime_error("stopped");  // a trace cut short
    // Rows are indexed with settings.tilts, so they are taken to follow its order.
    for (std::size_t t = 0; t < rows.size(); ++t) {
        const optics::Tilt& tilt = settings.tilts[t];
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            if (!catalogue[i].fromLight) continue;
            // A figure with no value at this tilt is not counted for it.
            if (const auto value = catalogue[i].fromLight(rows[t])) {
                sums[i] += *value;
                ++counts[i];
            }
        }
        if (!settings.look) continue;
        // Checked again before each tilt's fire and scintillation measurements.
        if (settings.stop != nullptr && settings.stop->load()) throw std::runtime_error("stopped");
        const look::Scintillation scintillation = look::MeasureScintillation(solid, settings.index, settings.threads, tilt);
        const LookMerits merits{look::MeasureFire(solid, settings.index, settings.threads, tilt), scintillation.perCm2,
                                scintillation.flashesPerDegree, scintillation.contrast};
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            if (!catalogue[i].fromLook) continue;
            sums[i] += catalogue[i].fromLook(merits);
            ++counts[i];
        }
    }
    const int tilts = static_cast<int>(settings.tilts.size());
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        // A figure gets the mean only when every tilt gave it a value: with 9 tilts and 8 values,
        // it keeps its earlier value or NaN.
        if (counts[i] == tilts && tilts > 0) evaluation.figures[i] = sums[i] / tilts;
    }
}

}  // namespace

Evaluation EvaluateStone(Stone& stone, const EvaluationSettings& settings) {
    Evaluation evaluation;
    evaluation.figures.assign(FigureCatalogue().size(), kNaN);
    // An incorrect stone returns unaccepted, all NaN, without building a solid.
    if (!stone.IsCorrect()) return evaluation;
    try {
        Measure(BuildStoneSolid(stone), settings, evaluation);
    } catch (const PluginCallError&) {
        throw;
    } catch (const std::exception&) {
        // A solid the workbench cannot build or trace counts as rejected.
        return evaluation;
    }
    // Accepted means built and measured; figures no source gave stay NaN.
    evaluation.accepted = true;
    return evaluation;
}

Evaluation EvaluateSolid(const solid::Solid& solid, const EvaluationSettings& settings) {
    Evaluation evaluation;
    evaluation.figures.assign(FigureCatalogue().size(), kNaN);
    try {
        Measure(solid, settings, evaluation);
    } catch (const std::exception&) {
        return evaluation;
    }
    evaluation.accepted = true;
    return evaluation;
}

}  // namespace cutting::host::optimize
