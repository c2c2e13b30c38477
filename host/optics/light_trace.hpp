// Light through one stone at one tilt: the dome trace that gives the six
// brightness figures, leakage, head and bow-tie, and the spotlight traces at
// 650 nm and 475 nm that give fire (and, with 550 nm, the colour view).
// The one entry point the optics, render, sweep and optimise commands and
// the server share.
#pragma once

#include "face_up_image.hpp"
#include "light_figures.hpp"
#include "optical_stone.hpp"
#include "solid/materials.hpp"
#include "solid/solid.hpp"

#include <optional>

namespace cutting::host::optics {

inline constexpr double kRedUm = 0.650;
inline constexpr double kGreenUm = 0.550;
inline constexpr double kBlueUm = 0.475;

struct LightRequest {
    solid::IndexFormula index = solid::ConstantIndex(2.41726);
    double wavelengthUm = solid::kSodiumD;  // of the dome trace
    int size = 512;
    double headHalfAngleDeg = 10.0;
    TraceLimits limits;
    Tilt tilt;
    unsigned threads = 1;
    bool fire = true;     // trace 650 nm and 475 nm under the spotlights
    bool colour = false;  // and 550 nm, for the colour view
    bool general = false; // test every polygon even for a convex stone
};

struct LightResult {
    LightFigures figures;
    FaceUpImage dome;
    std::optional<FaceUpImage> red, green, blue;  // spotlight traces
    double indexUsed = 0.0;                       // n of the dome trace
    bool convex = false;
};

// Throws SolidError when the solid is not closed and outward.
LightResult TraceLight(const solid::Solid& solid, const LightRequest& request);

}  // namespace cutting::host::optics
