// The sky a ray meets as it leaves the stone, by the elevation it leaves at:
// leakage below the horizon, the three elevation bands of the angle view,
// the viewer's head. The band edges are written out here, apart from the
// sky's own code.
#include "optics/sky.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace optics = cutting::host::optics;

namespace {

enum class Where { Leak, Low, Mid, High, Head };

TEST(Sky, ALeavingRayIsBookedByItsElevation) {
    const std::pair<double, Where> cases[] = {
        {-30.0, Where::Leak}, {-0.1, Where::Leak}, {0.1, Where::Low},   {44.9, Where::Low},
        {45.1, Where::Mid},   {60.0, Where::Mid},  {74.9, Where::Mid},  {75.1, Where::High},
        {79.9, Where::High},  {80.1, Where::Head}, {90.0, Where::Head},
    };
    const optics::Sky sky = optics::DomeSky(10.0, false);
    for (const auto& [elevation, where] : cases) {
        SCOPED_TRACE(elevation);
        const double e = elevation * std::numbers::pi / 180.0;
        optics::PixelLight light;
        sky.AddExit(light, {0.6 * std::cos(e), -0.8 * std::cos(e), std::sin(e)}, 0.5);
        EXPECT_EQ(light.leak, where == Where::Leak ? 0.5 : 0.0);
        EXPECT_EQ(light.low, where == Where::Low ? 0.5 : 0.0);
        EXPECT_EQ(light.mid, where == Where::Mid ? 0.5 : 0.0);
        EXPECT_EQ(light.high, where == Where::High ? 0.5 : 0.0);
        EXPECT_EQ(light.head, where == Where::Head ? 0.5 : 0.0);
        const bool returned = where == Where::Low || where == Where::Mid || where == Where::High;
        EXPECT_EQ(light.iso, returned ? 0.5 : 0.0);
        // COS weighs by sin(elevation), SC2 by sin(2 elevation).
        EXPECT_NEAR(light.cos, returned ? 0.5 * std::sin(e) : 0.0, 1e-15);
        EXPECT_NEAR(light.sc2, returned ? 0.5 * std::sin(2.0 * e) : 0.0, 1e-15);
    }
}

TEST(Sky, AHeadOfNoWidthTakesNothing) {
    optics::PixelLight light;
    optics::DomeSky(0.0, false).AddExit(light, {0.0, 0.0, 1.0}, 1.0);
    EXPECT_EQ(light.head, 0.0);
    EXPECT_EQ(light.high, 1.0);
}

}  // namespace
