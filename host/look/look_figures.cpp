/*
 * Turns a look image's per-pixel stone light, coverage and window shares into the summary figures,
 * and gives the lamp radiance that serves as fire's white.
 */
#include "look_figures.hpp"

#include <algorithm>

namespace cutting::host::look {

// The 3.0 and 60.0 match the radiances given to the tent and room lamps. The other rigs have
// nothing brighter than their white level.
double LampLevel(const Lighting& lighting) {
    switch (lighting.rig()) {
        case Rig::Tent: return 3.0;
        case Rig::Room: return 60.0;
        default: return lighting.WhiteLevel();
    }
}

LookFigures MeasureLook(const LookImage& image, double lampLevel) {
    LookFigures f;
    Xyz total;
    double chroma = 0.0, window = 0.0, dark = 0.0;
    for (std::size_t i = 0; i < image.stone.size(); ++i) {
        const double share = image.coverage[i];
        // The negated test skips uncovered pixels and NaN shares. stone[i] holds light weighted by
        // coverage, so dividing by share gives the pixel's own mean colour. That mean feeds chroma
        // and darkness, while the weighted sum feeds the overall mean.
        if (!(share > 0.0)) continue;
        f.area += share;
        const Xyz mean = (1.0 / share) * image.stone[i];  // the stone's light in this pixel
        total = total + image.stone[i];
        chroma += share * ToLab(mean, lampLevel).Chroma();
        window += image.window[i];
        const double windowShare = image.window[i] / share;
        // A pixel counts as dark only when less than half of its covered part shows background.
        // For example, share 0.8 with window 0.3 gives 0.375, so that pixel can count.
        if (windowShare < 0.5 && ToLab(mean, image.whiteLevel).l < kDarkLightness) dark += share;
    }
    // An image without any stone returns all-zero figures.
    if (f.area <= 0.0) return f;
    const Xyz mean = (1.0 / f.area) * total;
    const Lab lab = ToLab(mean, image.whiteLevel);
    f.brightness = 100.0 * mean.y / image.whiteLevel;
    f.fire = chroma / f.area;
    f.tone = lab.l;
    f.saturation = lab.Chroma();
    f.windowing = 100.0 * window / f.area;
    f.extinction = 100.0 * dark / f.area;
    return f;
}

}  // namespace cutting::host::look
