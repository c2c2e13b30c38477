// Scintillation and contrast: what the stone shows as it moves a little
// under the spotlit room (the `room` rig), seen by the look tracer's paths.
//
// The stone is seen at small steps of tilt, `steps` either side of its
// tilt, `stepDeg` apart, about its tilt's axis (about both axes for the
// untilted stone). Every view takes the same points over the same frame
// (the largest of the series), `samples` jittered points in each of
// `grid` × `grid` cells, at the index at 589.3 nm, polarised, and every
// point takes the same random numbers in every view, so two neighbouring
// views differ only where the movement changes the light.
//
// Each point is followed along one light path (the look tracer's, choosing
// reflection or transmission at every facet with the Fresnel
// probabilities). Facets are flat and the camera looks straight down, so all
// the points that take the same facets in the same order (a route) leave in
// one direction: a route is one of the stone's virtual images of the room.
//
//   lit route  a route whose points leave into a lamp (radiance at least
//              kFlashLevel times the rig's white level);
//   flash      a lit route bright and large enough to be seen: at least
//              kFlashShare of the outline's points take it;
//   appears    a flash of one view that is not a flash of the view before
//              it; it vanishes when it is not one of the view after it;
//   flashes per degree
//              (appearing + vanishing flashes) / 2 per degree of tilt: the
//              rate at which flashes are born (and die) as the stone moves;
//   scintillation
//              flashes per degree per cm² of the face-up outline;
//   contrast   the standard deviation of L* (against the rig's white,
//              clipped to 0…100) over the outline, in blocks of
//              kContrastBlock × kContrastBlock cells (each block's light the
//              mean over its points, each point's light at most the rig's
//              white: a lamp is white, as in the picture, however small),
//              weighted by the points, averaged over
//              the views: how strongly the face-up pattern parts light from
//              dark.
//
// Flashes are counted by route, not by pixel, so their count does not grow
// with the grid; a fixed seed gives fixed figures.
#pragma once

#include "optics/optical_stone.hpp"
#include "solid/materials.hpp"
#include "solid/solid.hpp"

#include <cstdint>

namespace cutting::host::look {

inline constexpr double kScintillationStepDeg = 0.25;
inline constexpr int kScintillationSteps = 20;  // either side: ±5°
inline constexpr int kScintillationGrid = 96;
inline constexpr int kScintillationSamples = 4;
inline constexpr double kFlashLevel = 4.0;     // × the rig's white level: only a lamp
inline constexpr double kFlashShare = 5e-4;    // of the outline's points
inline constexpr int kContrastBlock = 2;       // cells a side

struct ScintillationSettings {
    int grid = kScintillationGrid;
    int samples = kScintillationSamples;  // a cell
    double stepDeg = kScintillationStepDeg;
    int steps = kScintillationSteps;
    double flashShare = kFlashShare;
    std::uint64_t seed = 0x5c1e7eedULL;   // the random numbers of every view
};

struct Scintillation {
    double flashesPerDegree = 0.0;  // over the whole face-up
    double perCm2 = 0.0;            // flashes per degree per cm² of outline: the figure
    double contrast = 0.0;          // standard deviation of L*
    double areaMm2 = 0.0;           // the face-up outline at the tilt
    double flashes = 0.0;           // flashes a view, on average
};

// Throws SolidError when the solid is not closed and outward,
// std::invalid_argument for settings without a step, a cell or a sample.
Scintillation MeasureScintillation(const solid::Solid& solid, const solid::IndexFormula& index, unsigned threads,
                                   optics::Tilt tilt = {}, ScintillationSettings settings = {});

}  // namespace cutting::host::look
