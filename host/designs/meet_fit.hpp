// Facet planes that meet where they should for any reader. Where four or
// more facets meet, planes fitted to a solid's faces each pass through the
// meet only as exactly as the fit, and a reader that cuts them one at a
// time with an absolute tolerance sees a few extra vertices there. This
// re-fits the planes in the design's own order, as a cutter cuts them:
// each vertex is made by the first three planes through it, and every
// later plane through that vertex is turned and moved to pass through it,
// as the reader rebuilds the plane from the written angle, index and
// distance.
#pragma once

#include "designs/gemcad.hpp"

namespace cutting::host::designs {

// The same design, every facet on a line of its own unless it shares its
// angle and distance to the last bit with the one before it in its tier.
// A design whose planes make no solid is returned unchanged.
Design FitPlanesThroughMeets(const Design& design);

}  // namespace cutting::host::designs
