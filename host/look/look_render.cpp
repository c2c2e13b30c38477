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

double MeasureFire(const solid::Solid& solid, const solid::IndexFormula& index, unsigned threads, optics::Tilt tilt) {
    LookRequest request;
    request.index = index;
    request.lighting = Lighting::Builtin(Rig::Room);
    request.size = kFireSize;
    request.samples = kFireSamples;
    request.threads = threads;
    const optics::OpticalStone stone = optics::PrepareStone(solid, tilt);
    return MeasureLook(TraceLook(stone, request), LampLevel(request.lighting)).fire;
}

std::string FigureLine(const LookFigures& f) {
    return fmt::format("brightness {:.1f}%  fire {:.2f}  tone L* {:.1f}  saturation C* {:.1f}  windowing {:.1f}%  "
                       "extinction {:.1f}%",
                       f.brightness, f.fire, f.tone, f.saturation, f.windowing, f.extinction);
}

}  // namespace cutting::host::look
