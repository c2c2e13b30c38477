/*
 * Prepares the stone at a tilt, traces it, and derives figures and a tone-mapped picture from that
 * one traced image; fire instead averages the fire figure over several rocked views.
 */
#include "look_render.hpp"

#include "tone_map.hpp"

#include <fmt/format.h>

namespace cutting::host::look {

LookResult RenderLook(const solid::Solid& solid, const LookRequest& request, optics::Tilt tilt, double ev) {
    const optics::OpticalStone stone = optics::PrepareStone(solid, tilt);
    LookResult result;
    result.image = TraceLook(stone, request);
    result.figures = MeasureLook(result.image, LampLevel(request.lighting));
    result.picture = ToneMap(result.image, ev);
    return result;
}

double MeasureFire(const solid::Solid& solid, const solid::IndexFormula& index, unsigned threads, optics::Tilt tilt,
                   FireSettings settings) {
    LookRequest request;
    request.index = index;
    request.lighting = Lighting::Builtin(Rig::Room);
    request.size = settings.size;
    request.samples = settings.samples;
    request.threads = threads;
    // Three views about the tilt's own axis, plus two about the other axis for an untilted stone:
    // tilt 0 about X gives 0°, −10°, +10° about X and −10°, +10° about Y.
    std::vector<optics::Tilt> views{tilt, {tilt.degrees - kFireRockDeg, tilt.axis}, {tilt.degrees + kFireRockDeg, tilt.axis}};
    if (tilt.degrees == 0.0) {
        const optics::TiltAxis other = tilt.axis == optics::TiltAxis::X ? optics::TiltAxis::Y : optics::TiltAxis::X;
        views.push_back({-kFireRockDeg, other});
        views.push_back({kFireRockDeg, other});
    }
    double sum = 0.0;
    for (const optics::Tilt& view : views) {
        // Every view reuses the same request and seed, so the views differ only by tilt.
        const optics::OpticalStone stone = optics::PrepareStone(solid, view);
        sum += MeasureLook(TraceLook(stone, request), LampLevel(request.lighting)).fire;
    }
    // A plain mean over the three or five views.
    return sum / static_cast<double>(views.size());
}

std::string FigureLine(const LookFigures& f) {
    return fmt::format("brightness {:.1f}%  fire {:.2f}  tone L* {:.1f}  saturation C* {:.1f}  windowing {:.1f}%  "
                       "extinction {:.1f}%",
                       f.brightness, f.fire, f.tone, f.saturation, f.windowing, f.extinction);
}

}  // namespace cutting::host::look
