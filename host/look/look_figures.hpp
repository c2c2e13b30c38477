// What a look image says about the stone, over its face-up outline (the
// pixels' shares of samples that meet the stone, so an edge pixel counts
// for the part of it the stone covers):
//
//   brightness   mean luminance of the light returned, % of the rig's
//                white level;
//   fire         mean CIELAB chroma C*ab of each pixel's returned light,
//                against a white as bright as the rig's lamps: 0 for light
//                without colour, whatever its brightness;
//   tone         L* of the mean returned colour, against the rig's white;
//   saturation   C*ab of the mean returned colour, against the same white;
//   windowing    % of the outline through which the background (what lies
//                below the horizon) is seen;
//   extinction   % of the outline that is dark: pixels whose returned light
//                has L* below 25 against the rig's white, windows excluded.
#pragma once

#include "look_trace.hpp"

namespace cutting::host::look {

struct LookFigures {
    double brightness = 0.0;  // %
    double fire = 0.0;        // C*ab
    double tone = 0.0;        // L*
    double saturation = 0.0;  // C*ab
    double windowing = 0.0;   // %
    double extinction = 0.0;  // %
    double area = 0.0;        // covered pixels, counted by their share
};

inline constexpr double kDarkLightness = 25.0;

// `lampLevel`: the radiance of the rig's brightest light, the white of
// fire's chroma.
LookFigures MeasureLook(const LookImage& image, double lampLevel);

// The radiance of the rig's brightest light.
double LampLevel(const Lighting& lighting);

}  // namespace cutting::host::look
