// The light tree of one pixel: a ray from far above, straight down through
// the pixel's centre, split at every facet into its reflected and refracted
// parts, both followed until they leave for the sky or are dropped.
//
// Stages: find the first facet the ray meets; book its external reflection
// (crown-side facets only); follow the refracted part inside, facet by
// facet, booking what leaves; drop a branch whose weight falls below the
// cut-off or that would start segment depth + 1 inside the stone.
#pragma once

#include "exit_guesses.hpp"
#include "optical_stone.hpp"
#include "pixel_light.hpp"
#include "sky.hpp"

#include <array>
#include <cstdint>

namespace cutting::host::optics {

// By default light is followed until it has (nearly) all left the stone:
// the depth limit is only a safety net for closed loops of total internal
// reflection. The field's usual convention counts the eye ray among ten
// rays, which is a depth of 9.
inline constexpr int kMaxDepth = 1000;

struct TraceLimits {
    int depth = kMaxDepth;     // internal segments followed
    double minWeight = 0.001;  // a branch lighter than this (of the pixel's light) is dropped
    // Russian roulette (convex stones; 0: off): an internal branch lighter
    // than this goes on with probability weight / rouletteWeight, carrying
    // rouletteWeight, and ends otherwise. The expected light is that of the
    // trace without a cut-off; the random numbers come from the pixel's
    // seed by integer hashing, so a pixel's light is the same on every
    // machine and thread count. What roulette takes and gives is booked as
    // dropped, so every pixel's shares still add up to its light.
    double rouletteWeight = 0.0;
};

// Russian roulette's weight for a converged trace: light followed until it
// has left, at the cost of some noise (see docs/performance.md).
inline constexpr double kRouletteWeight = 0.01;

// The facets the previous pixel's ray passed: entry first, then each exit
// facet of the internal chain. A convex stone's next pixel usually takes the
// same path; the tracer tries it first and checks every step.
struct PathHint {
    static constexpr int kCapacity = 32;
    std::array<std::int32_t, kCapacity> facets{};
    int length = 0;
};

// The pixel's ray at (x, y) traced through a convex stone. Each exit facet
// is looked for first by walking from `hint` while the ray keeps to its
// path, then from the exit `guesses` remember for the facet and direction
// the ray sets out from, and last in the plane table; `hint` is rewritten
// with the path taken and `guesses` with every exit the hint did not give.
// `seed` draws the pixel's roulette (PixelSeed).
PixelLight TraceConvexPixel(const OpticalStone& stone, double x, double y, double index, const Sky& sky,
                            const TraceLimits& limits, PathHint& hint, ExitGuesses& guesses,
                            std::uint64_t seed = 0);

// The seed of the pixel at (column, row) of an image: its roulette draws.
std::uint64_t PixelSeed(int column, int row);

// The same for any closed stone, convex or not: every ray, inside or
// outside, is tested against every facet polygon, so light that leaves the
// stone can meet it again.
PixelLight TraceGeneralPixel(const OpticalStone& stone, double x, double y, double index, const Sky& sky,
                             const TraceLimits& limits);

}  // namespace cutting::host::optics
