// The look view of a stone rocking: the tilts of the movie's frames and the
// frames themselves.
//
// The stone rocks about x and then about y: over the first half of the
// frames the tilt about x runs 0 → +DEG → 0 → −DEG → back towards 0 along
// a sine, over the second half the tilt about y does the same. Frame 0 is
// the untilted stone, so it is the still at 0°; a movie played in a loop
// joins up.
#pragma once

#include "look_trace.hpp"
#include "optics/optical_stone.hpp"
#include "render/rgb_image.hpp"
#include "solid/solid.hpp"

#include <functional>
#include <vector>

namespace cutting::host::look {

// Each half needs three frames at least, or its tilts would all be 0°.
inline constexpr int kMinRockingFrames = 6;

// Throws std::invalid_argument for fewer than kMinRockingFrames frames or a rock outside
// (0°, 45°].
std::vector<optics::Tilt> RockingTilts(double rockDeg, int frames);

// The tone-mapped picture of every tilt, in order; `progress(done, total)`
// after each frame. Throws SolidError when the solid is not closed and
// outward.
std::vector<render::RgbImage> RenderLookFrames(const solid::Solid& solid, const LookRequest& request,
                                               const std::vector<optics::Tilt>& tilts, double ev = 0.0,
                                               const std::function<void(int, int)>& progress = {});

}  // namespace cutting::host::look
