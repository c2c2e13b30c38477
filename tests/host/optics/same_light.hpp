// Two traces of one pixel hold the same light, sorted the same way.
#pragma once

#include "optics/pixel_light.hpp"

#include <gtest/gtest.h>

namespace fixtures {

inline void ExpectSameLight(const cutting::host::optics::PixelLight& a, const cutting::host::optics::PixelLight& b) {
    ASSERT_EQ(a.inside, b.inside);
    ASSERT_EQ(a.table, b.table);
    EXPECT_NEAR(a.iso, b.iso, 1e-9);
    EXPECT_NEAR(a.cos, b.cos, 1e-9);
    EXPECT_NEAR(a.sc2, b.sc2, 1e-9);
    EXPECT_NEAR(a.leak, b.leak, 1e-9);
    EXPECT_NEAR(a.head, b.head, 1e-9);
    EXPECT_NEAR(a.dropped, b.dropped, 1e-9);
    EXPECT_NEAR(a.uncounted, b.uncounted, 1e-9);
    EXPECT_NEAR(a.low, b.low, 1e-9);
    EXPECT_NEAR(a.mid, b.mid, 1e-9);
    EXPECT_NEAR(a.high, b.high, 1e-9);
    EXPECT_NEAR(a.spot, b.spot, 1e-9);
}

}  // namespace fixtures
