// Light through one stone at one tilt: the dome trace that gives the six
// brightness figures, leakage, head, dropped and bow-tie, and the spotlight
// traces at 650 nm and 475 nm that give fire (and, with 550 nm, the colour
// view). The one entry point the optics, render, sweep and optimise
// commands and the server share.
//
// Nothing is kept per pixel beyond what a figure or a picture needs: the
// figures come from running sums, the pictures from one-byte levels
// (LightViews), and fire holds one float a pixel while it is traced.
#pragma once

#include "light_figures.hpp"
#include "light_views.hpp"
#include "mirror_symmetry.hpp"
#include "optical_stone.hpp"
#include "trace_cancel.hpp"
#include "solid/materials.hpp"
#include "solid/solid.hpp"

#include <optional>
#include <span>
#include <vector>

namespace cutting::host::optics {

inline constexpr double kRedUm = 0.650;
inline constexpr double kGreenUm = 0.550;
inline constexpr double kBlueUm = 0.475;

struct LightRequest {
    solid::IndexFormula index = solid::ConstantIndex(2.41726);
    double wavelengthUm = solid::kSodiumD;  // of the dome trace
    int size = 512;
    double headHalfAngleDeg = 10.0;
    TraceLimits limits;   // converged by default
    Tilt tilt;
    unsigned threads = 1;
    bool fire = true;     // trace 650 nm and 475 nm under the spotlights
    bool colour = false;  // and 550 nm, for the colour view (traces fire's two as well)
    bool views = true;    // keep the pictures' levels
    bool symmetry = true; // trace only the fundamental region of a stone with mirrors
    bool general = false; // test every polygon even for a convex stone
    // Raised by another thread: the trace stops within a row and its result
    // is incomplete (trace_cancel.hpp).
    const TraceCancel* cancel = nullptr;
};

struct LightResult {
    LightFigures figures;
    std::optional<LightViews> views;  // with request.views
    int size = 0;
    double indexUsed = 0.0;           // n of the dome trace
    bool convex = false;
    MirrorSymmetry mirrors;           // those the dome trace used
    long long segments = 0;           // internal segments the dome trace followed
};

// Throws SolidError when the solid is not closed and outward.
LightResult TraceLight(const solid::Solid& solid, const LightRequest& request);

// The figures of the stone at each of `tilts` in turn (request.tilt is not
// read). A stone that is its own mirror image about y = 0, tilted by −θ
// about x, is the mirror image of the stone tilted by θ (and likewise about
// x = 0 for tilts about y): under the dome, which has the same mirrors, both
// give the same figures, so a tilt whose partner is already traced takes
// its figures. Not with fire or colour (the spotlights have no mirrors) nor
// without request.symmetry. Stops, with fewer rows than tilts, once
// request.cancel is raised.
std::vector<LightFigures> TraceTilts(const solid::Solid& solid, LightRequest request, std::span<const Tilt> tilts);

}  // namespace cutting::host::optics
