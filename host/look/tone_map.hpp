// From the look tracer's light to a picture, as a camera makes one:
//
//   1. exposure: the light is divided by the rig's white level, times
//      2^ev, so that the rig's white (the ISO sky, the tent's roof) is
//      linear 1;
//   2. linear sRGB (IEC 61966-2-1) from XYZ; colours outside the gamut are
//      clipped at 0;
//   3. a highlight shoulder on each channel: linear up to 0.8, then
//      0.8 + 0.2·(1 − e^(−(x − 0.8)/0.2)), which keeps the slope at 0.8
//      and approaches 1, so a bright flash turns white as on film instead of
//      clipping in one channel;
//   4. the sRGB transfer curve, to 8 bits.
#pragma once

#include "look_trace.hpp"
#include "render/rgb_image.hpp"

#include <array>

namespace cutting::host::look {

// The tone curve of step 3 on one linear value.
double Shoulder(double linear);

// A displayed colour from XYZ after the exposure `scale` (steps 2–4).
render::Rgb DisplayColour(Xyz xyz, double scale);

// The picture of a look image, its exposure 2^ev above the rig's.
render::RgbImage ToneMap(const LookImage& image, double ev = 0.0);

// Linear HDR RGB per pixel (after the exposure of step 1), for a Radiance
// .hdr file.
std::vector<float> LinearRgb(const LookImage& image, double ev = 0.0);

}  // namespace cutting::host::look
