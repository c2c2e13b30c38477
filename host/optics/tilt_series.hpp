// Tilts for a series of face-up views: FROM:TO:STEP in degrees, about the
// x axis, the y axis or both (the untilted view once).
#pragma once

#include "optical_stone.hpp"

#include <string>
#include <vector>

namespace cutting::host::optics {

enum class TiltAxes { X, Y, Both };

// Every tilt from `from` to `to` (both included, within 1e-9) in steps of
// `step`; about both axes, 0 appears once. Throws std::invalid_argument for
// a step that is not positive or a series of more than 1000 tilts.
std::vector<Tilt> TiltSeries(double from, double to, double step, TiltAxes axes);

// "10 deg x", "-20 deg y", "0 deg"
std::string TiltLabel(const Tilt& tilt);

}  // namespace cutting::host::optics
