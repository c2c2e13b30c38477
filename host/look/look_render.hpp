// The look view of a solid at one tilt: the traced light, its picture and
// its figures. The one entry point the render command and the server share.
#pragma once

#include "look_figures.hpp"
#include "look_trace.hpp"
#include "optics/optical_stone.hpp"
#include "render/rgb_image.hpp"
#include "solid/solid.hpp"

namespace cutting::host::look {

struct LookResult {
    LookImage image;
    LookFigures figures;
    render::RgbImage picture;
};

// Throws SolidError when the solid is not closed and outward.
LookResult RenderLook(const solid::Solid& solid, const LookRequest& request, optics::Tilt tilt, double ev = 0.0);

// Fire as the stone moves a little: the mean of the look view's fire at the
// tilt and at kFireRockDeg either side of it (about both axes for the
// untilted stone), under the spotlit room, 128 × 128 pixels, 16 samples a
// pixel, polarised. One view alone is a lottery of where the few lamps
// fall; a stone is seen moving.
inline constexpr int kFireSize = 128;
inline constexpr int kFireSamples = 16;
inline constexpr double kFireRockDeg = 10.0;
struct FireSettings {
    int size = kFireSize;
    int samples = kFireSamples;
};
double MeasureFire(const solid::Solid& solid, const solid::IndexFormula& index, unsigned threads,
                   optics::Tilt tilt = {}, FireSettings settings = {});

// A one-line summary of the figures, for captions and tables.
std::string FigureLine(const LookFigures& figures);

}  // namespace cutting::host::look
