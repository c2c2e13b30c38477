// A plain tracer for checking the fast one: every ray, inside or outside,
// meets every facet polygon; branches are followed by recursion. Slow and
// obviously following the scene's rules.
#pragma once

#include "optics/optical_stone.hpp"
#include "optics/pixel_light.hpp"
#include "optics/pixel_trace.hpp"
#include "optics/sky.hpp"
#include "solid/solid.hpp"

namespace reference {

// The pixel light of the vertical ray at (x, y) in the room's frame of the
// stone prepared by PrepareStone (the same framing as the fast tracer).
cutting::host::optics::PixelLight TracePixel(const cutting::host::optics::OpticalStone& stone, double x, double y,
                                             double index, const cutting::host::optics::Sky& sky,
                                             const cutting::host::optics::TraceLimits& limits);

}  // namespace reference
