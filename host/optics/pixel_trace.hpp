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
};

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
PixelLight TraceConvexPixel(const OpticalStone& stone, double x, double y, double index, const Sky& sky,
                            const TraceLimits& limits, PathHint& hint, ExitGuesses& guesses);

// The same for any closed stone, convex or not: every ray, inside or
// outside, is tested against every facet polygon, so light that leaves the
// stone can meet it again.
PixelLight TraceGeneralPixel(const OpticalStone& stone, double x, double y, double index, const Sky& sky,
                             const TraceLimits& limits);

}  // namespace cutting::host::optics
