// The plain reference tracer over a whole face-up image: one vertical ray
// through the centre of each of size × size pixels spanning the stone's
// frame, [-halfFrame, halfFrame] mm in x and y, and the shares of the light
// over the pixels inside the outline.
#pragma once

#include "optics/optical_stone.hpp"
#include "optics/pixel_trace.hpp"
#include "optics/sky.hpp"

#include <cstddef>

namespace reference {

// Means over the pixels inside the outline, as fractions of the light.
struct ImageShares {
    double iso = 0.0, cos = 0.0, sc2 = 0.0;
    double leak = 0.0, head = 0.0, dropped = 0.0, uncounted = 0.0;
    double low = 0.0, mid = 0.0, high = 0.0;  // returned ISO by elevation: below 45°, 45–75°, above 75°
    std::size_t inside = 0;                   // pixels inside the outline
};

ImageShares TraceImageShares(const cutting::host::optics::OpticalStone& stone, int size, double index,
                             const cutting::host::optics::Sky& sky, const cutting::host::optics::TraceLimits& limits);

}  // namespace reference
