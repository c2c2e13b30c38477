/*
 * Turns a shade name into a SweepShade: a label, a unit and a function that reads one figure from
 * a solid. Weight and depth come from the proportions measured at the material's density. Light
 * figures trace the solid face-up on one thread and pick the figure by its position in the optics
 * report's list. Look figures call the fire or scintillation measures. Names that need optics
 * check the material's index first, and an unknown name throws an InputError listing every
 * accepted name.
 */
#include "evaluate/sweep_shade.hpp"

#include "core/errors.hpp"
#include "look/look_render.hpp"
#include "look/scintillation.hpp"
#include "optics/light_trace.hpp"
#include "solid/proportions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace cutting::host {

namespace {

// The light figures a sweep can shade by, as the optics report names them.
constexpr std::string_view kLightShades[] = {"iso", "cos", "sc2", "bow-tie", "leakage"};

// The look renderer's figures (some seconds a cell), as optics --look names them.
struct LookShade {
    std::string_view name;
    std::string_view label;
    std::string_view unit;
};
constexpr LookShade kLookShades[] = {{"look-fire", "look fire", "C*ab"},
                                     {"look-scintillation", "scintillation", "flashes/deg/cm2"},
                                     {"look-flashes", "flashes", "flashes/deg"},
                                     {"look-contrast", "contrast", "L* std. dev."}};

// Throws before any closure reads *material.index, so the dereferences after each call run only
// with an index present.
void NeedIndex(const MaterialChoice& material, const std::string& name) {
    if (!material.index) {
        throw InputError(
            fmt::format("shading by {} needs a material with a refractive index, not {}", name, material.name));
    }
}

// Fire gets its own settings, with the trace size capped from above at look::kFireSize. The other
// three figures share one scintillation measurement and differ only in which field the closure
// returns.
SweepShade ChooseLookShade(const LookShade& shade, const solid::IndexFormula& index, int opticsSize) {
    SweepShade chosen{std::string(shade.label), std::string(shade.unit), {}};
    if (shade.name == "look-fire") {
        const look::FireSettings settings{std::min(opticsSize, look::kFireSize), look::kFireSamples};
        chosen.read = [index, settings](const solid::Solid& s) { return look::MeasureFire(s, index, 1, {}, settings); };
        return chosen;
    }
    // The closure keeps a string_view into the static kLookShades table, so it stays valid for
    // every later call. Any name other than the first two returns the contrast.
    chosen.read = [index, name = shade.name](const solid::Solid& s) {
        const look::Scintillation figures = look::MeasureScintillation(s, index, 1);
        return name == "look-scintillation" ? figures.perCm2
               : name == "look-flashes"     ? figures.flashesPerDegree
                                            : figures.contrast;
    };
    return chosen;
}

}  // namespace

bool IsLookShade(std::string_view name) {
    return std::any_of(std::begin(kLookShades), std::end(kLookShades),
                       [name](const LookShade& shade) { return shade.name == name; });
}

// The order follows the checks in ChooseSweepShade: the two proportion measures, then the light
// figures, then the look figures.
std::string SweepShadeNames() {
    std::string names = "carats, depth-pct";
    for (std::string_view shade : kLightShades) names += ", " + std::string(shade);
    for (const LookShade& shade : kLookShades) names += ", " + std::string(shade.name);
    return names;
}

std::optional<SweepShade> ChooseSweepShade(const std::optional<std::string>& name, const MaterialChoice& material,
                                           std::string_view option, int opticsSize) {
    if (!name) return std::nullopt;
    // The density is captured by value, so the closures do not refer to `material` after this call
    // returns.
    const double density = material.density;
    if (*name == "carats") {
        return SweepShade{"carats", "ct", [density](const solid::Solid& s) {
                              return solid::MeasureProportions(s, density).carats;
                          }};
    }
    if (*name == "depth-pct") {
        return SweepShade{"total depth", "% of width", [density](const solid::Solid& s) {
                              return solid::MeasureProportions(s, density).totalDepthPct;
                          }};
    }
    for (std::string_view shade : kLightShades) {
        if (*name != shade) continue;
        // The size check applies only to light figures; look figures take opticsSize unchecked,
        // and fire only clamps it from above.
        if (opticsSize < 16 || opticsSize > 4096) {
            throw InputError(fmt::format("optics size {} is outside 16...4096 pixels", opticsSize));
        }
        NeedIndex(material, *name);
        optics::LightRequest request;
        request.index = *material.index;
        request.size = opticsSize;
        request.fire = false;
        request.threads = 1;
        // The figure's position among the named ones, and its label and unit.
        const std::vector<optics::NamedFigure> named = optics::NamedFigures({});
        // NamedFigures on empty figures is called once here, only to learn the position, label and
        // unit. The closure later indexes that same position in the list built from a real trace,
        // so both lists must keep one order. Every name in kLightShades must appear in the list,
        // because the found iterator is used as is.
        const auto at = std::find_if(named.begin(), named.end(),
                                     [shade](const optics::NamedFigure& f) { return f.name == shade; });
        const auto position = static_cast<std::size_t>(at - named.begin());
        return SweepShade{std::string(at->label), std::string(at->unit), [request, position](const solid::Solid& s) {
                              return *optics::NamedFigures(optics::TraceLight(s, request).figures)[position].value;
                          }};
    }
    for (const LookShade& shade : kLookShades) {
        if (*name != shade.name) continue;
        NeedIndex(material, *name);
        return ChooseLookShade(shade, *material.index, opticsSize);
    }
    // Reached when no table matches. `option` names the choice in the message, e.g. "unknown
    // --shade 'foo': use carats, depth-pct, ...".
    throw InputError(fmt::format("unknown {} '{}': use {}", option, *name, SweepShadeNames()));
}

}  // namespace cutting::host
