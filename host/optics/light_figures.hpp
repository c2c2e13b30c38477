// The figures a face-up trace gives: brightness under the three skies over
// the whole outline and over the table, where the light went, the bow-tie
// and fire.
#pragma once

#include "face_up_image.hpp"
#include "optical_stone.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cutting::host::optics {

struct LightFigures {
    // Mean returned radiance over the outline, %.
    double iso = 0.0;
    double cos = 0.0;
    double sc2 = 0.0;
    // The same over the pixels whose first hit is the table; none without one.
    std::optional<double> tableIso;
    std::optional<double> tableCos;
    std::optional<double> tableSc2;
    // Shares of the light, %: below the horizon, into the head, left
    // unfollowed by the weight cut-off and the depth limit, reflected off non-crown facets at the first
    // hit (not counted as returned).
    double leakage = 0.0;
    double head = 0.0;
    double dropped = 0.0;
    double uncounted = 0.0;
    // The contrast of two strips through the centre, percentage points: the
    // ISO darkness (1 − returned) in the strip across the width (within 1/8
    // of the length of the short axis) less that in the strip along the
    // length (within 1/8 of the width of the long axis), each without the
    // rectangle where they cross. Positive: a bow-tie; negative: the ends
    // are darker than the band across the width; 0 for a stone with 4-fold
    // symmetry.
    double bowTie = 0.0;
    // Mean |I(650 nm) − I(475 nm)| under the spotlight sky, %; none when not traced.
    std::optional<double> fire;
    std::size_t outlinePixels = 0;
    std::size_t tablePixels = 0;
};

// The figures by name, in the order reports print them: "iso", "cos",
// "sc2", "table-iso", "table-cos", "table-sc2", "leakage", "head",
// "dropped", "bow-tie", "fire".
struct NamedFigure {
    std::string_view name;
    std::string_view label;  // "brightness ISO"
    std::string_view unit;   // "%" or "points"
    std::optional<double> value;
};
std::vector<NamedFigure> NamedFigures(const LightFigures& figures);

// The mean of each figure over a series (an optional figure is kept only
// when every member has it); pixel counts are summed.
LightFigures MeanFigures(std::span<const LightFigures> series);

// The figures of a face-up image with every pixel kept (as TraceLight
// finds them from its running sums).
LightFigures FiguresOf(const FaceUpImage& dome, const OpticalStone& stone);

// Fire from two spotlight traces of one stone at two wavelengths, %.
double FireOf(const FaceUpImage& red, const FaceUpImage& blue);

}  // namespace cutting::host::optics
