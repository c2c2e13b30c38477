/*
 * Builds the tilts of a face-up series, one or two per step depending on the axes, and the label
 * that names each tilt.
 */
#include "tilt_series.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace cutting::host::optics {

// Example: -10 to 10 by 10 about both axes gives -10 x, -10 y, 0 x, 10 x, 10 y; a `to` below
// `from` gives an empty vector.
std::vector<Tilt> TiltSeries(double from, double to, double step, TiltAxes axes) {
    if (!(step > 0.0) || !std::isfinite(from) || !std::isfinite(to)) {
        throw std::invalid_argument("a tilt series needs finite ends and a positive step");
    }
    if ((to - from) / step > 1000.0) throw std::invalid_argument("a tilt series of more than 1000 tilts");
    std::vector<Tilt> tilts;
    for (long i = 0;; ++i) {
        const double degrees = from + static_cast<double>(i) * step;
        if (degrees > to + 1e-9) break;
        // Angles within 1e-9 of zero become exactly 0, so the Both test and TiltLabel both see the
        // untilted view.
        const double angle = std::abs(degrees) < 1e-9 ? 0.0 : degrees;
        if (axes != TiltAxes::Y) tilts.push_back({angle, TiltAxis::X});
        if (axes == TiltAxes::Y || (axes == TiltAxes::Both && angle != 0.0)) tilts.push_back({angle, TiltAxis::Y});
    }
    return tilts;
}

std::string TiltLabel(const Tilt& tilt) {
    char text[48];
    if (tilt.degrees == 0.0) return "0 deg";
    std::snprintf(text, sizeof text, "%g deg %s", tilt.degrees, tilt.axis == TiltAxis::X ? "x" : "y");
    return text;
}

}  // namespace cutting::host::optics
