#include "evaluate/sweep_shade.hpp"

#include "core/errors.hpp"
#include "optics/light_trace.hpp"
#include "solid/proportions.hpp"

#include <fmt/format.h>

namespace cutting::host {

namespace {

using LightFigure = double (*)(const optics::LightFigures&);

struct LightShade {
    const char* name;
    const char* label;
    const char* unit;
    LightFigure read;
};

constexpr LightShade kLightShades[] = {
    {"iso", "brightness ISO", "%", [](const optics::LightFigures& f) { return f.iso; }},
    {"cos", "brightness COS", "%", [](const optics::LightFigures& f) { return f.cos; }},
    {"sc2", "brightness SC2", "%", [](const optics::LightFigures& f) { return f.sc2; }},
    {"bow-tie", "bow-tie", "points", [](const optics::LightFigures& f) { return f.bowTie; }},
    {"leakage", "leakage", "%", [](const optics::LightFigures& f) { return f.leakage; }},
};

}  // namespace

std::string SweepShadeNames() {
    std::string names = "carats, depth-pct";
    for (const LightShade& shade : kLightShades) names += std::string(", ") + shade.name;
    return names;
}

std::optional<SweepShade> ChooseSweepShade(const std::optional<std::string>& name, const MaterialChoice& material,
                                           std::string_view option, int opticsSize) {
    if (!name) return std::nullopt;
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
    for (const LightShade& shade : kLightShades) {
        if (*name != shade.name) continue;
        if (opticsSize < 16 || opticsSize > 4096) {
            throw InputError(fmt::format("optics size {} is outside 16...4096 pixels", opticsSize));
        }
        if (!material.index) {
            throw InputError(fmt::format("shading by {} needs a material with a refractive index, not {}", *name,
                                         material.name));
        }
        optics::LightRequest request;
        request.index = *material.index;
        request.size = opticsSize;
        request.fire = false;
        request.threads = 1;
        const LightFigure read = shade.read;
        return SweepShade{shade.label, shade.unit, [request, read](const solid::Solid& s) {
                              return read(optics::TraceLight(s, request).figures);
                          }};
    }
    throw InputError(fmt::format("unknown {} '{}': use {}", option, *name, SweepShadeNames()));
}

}  // namespace cutting::host
