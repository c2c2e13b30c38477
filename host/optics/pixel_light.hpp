// What the light tree of one pixel returned, sorted by where its rays went.
#pragma once

#include <cstdint>

namespace cutting::host::optics {

struct PixelLight {
    // Returned radiance under the three dome skies (ISO, COS, SC2).
    double iso = 0.0;
    double cos = 0.0;
    double sc2 = 0.0;
    // Returned under the spotlight sky (traces that ask for it).
    double spot = 0.0;
    // The same for the pixel's mirror images, whose rays leave in the mirrored
    // directions: about x = 0, about y = 0, about both (traces of a stone
    // with mirrors).
    double spotMirrored[3] = {0.0, 0.0, 0.0};
    // Weight that left below the horizon, into the head, or that the depth
    // and weight limits left unfollowed.
    double leak = 0.0;
    double head = 0.0;
    double dropped = 0.0;
    // The first hit's external reflection off a facet that is not on the
    // crown side: not counted as returned light, by convention.
    double uncounted = 0.0;
    // Returned ISO weight by the elevation it came from: below 45°, 45–75°,
    // above 75° outside the head.
    double low = 0.0;
    double mid = 0.0;
    double high = 0.0;
    bool inside = false;  // the pixel's ray meets the stone
    bool table = false;   // ... and first meets it on the table
    std::int32_t segments = 0;  // internal segments traced

};

}  // namespace cutting::host::optics
