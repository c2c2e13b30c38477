// Fresnel with polarisation: Brewster's angle, total internal reflection,
// the unpolarised average, and two transmissions in one plane.
#include "look/polarised_fresnel.hpp"
#include "optics/fresnel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace cutting::host::look;

constexpr double kDiamond = 2.41726;
constexpr double kDegree = std::numbers::pi / 180.0;

TEST(PolarisedFresnel, LightReflectedAtBrewstersAngleIsFullyS) {
    for (const double n : {1.54421, 1.76808, kDiamond}) {
        const double brewster = std::atan(n);
        const Stokes reflected = Apply(FresnelMatrices(std::cos(brewster), 1.0, n).reflected, Stokes::Unpolarised());
        EXPECT_GT(reflected.i, 0.0);
        EXPECT_NEAR(reflected.q / reflected.i, 1.0, 1e-12) << "n " << n;  // Q = I_s − I_p in the s frame
    }
}

TEST(PolarisedFresnel, TotalInternalReflectionKeepsIntensityAndShiftsPhase) {
    for (const double degrees : {30.0, 45.0, 60.0}) {
        const FresnelMueller m = FresnelMatrices(std::cos(degrees * kDegree), kDiamond, 1.0);
        ASSERT_TRUE(m.total);
        for (const Stokes in : {Stokes{1, 0, 0, 0}, Stokes{1, 1, 0, 0}, Stokes{1, -1, 0, 0}, Stokes{1, 0, 1, 0}}) {
            EXPECT_NEAR(Apply(m.reflected, in).i, 1.0, 1e-12) << degrees << " deg";
        }
        // Light polarised at 45° to the plane comes out partly circular, still fully polarised.
        const Stokes out = Apply(m.reflected, {1, 0, 1, 0});
        EXPECT_GT(std::abs(out.v), 0.1) << degrees << " deg";
        EXPECT_NEAR(out.q * out.q + out.u * out.u + out.v * out.v, 1.0, 1e-12);
    }
}

TEST(PolarisedFresnel, UnpolarisedAverageIsTheFieldsReflectance) {
    for (const auto& [n1, n2] : {std::pair{1.0, kDiamond}, std::pair{kDiamond, 1.0}, std::pair{1.0, 1.54421}}) {
        for (double degrees = 0.0; degrees < 90.0; degrees += 7.5) {
            const double c = std::cos(degrees * kDegree);
            const FresnelMueller m = FresnelMatrices(c, n1, n2);
            const double r = cutting::host::optics::FresnelReflectance(c, n1, n2);
            EXPECT_NEAR(Apply(m.reflected, Stokes::Unpolarised()).i, r, 1e-12) << n1 << " > " << n2 << " at " << degrees;
            EXPECT_NEAR(Apply(m.transmitted, Stokes::Unpolarised()).i, 1.0 - r, 1e-12);
        }
    }
}

// Light entering a diamond and leaving it through a facet in the same plane:
// the polarisation the first crossing leaves lets more through the second.
TEST(PolarisedFresnel, TwoCrossingsInOnePlaneExceedTheAverage) {
    struct Case {
        double entryDeg, exitDeg, polarised, averaged;
    };
    for (const Case c : {Case{45.0, 20.0, 0.673, 0.656}, Case{75.0, 23.0, 0.564, 0.483}}) {
        const FresnelMueller in = FresnelMatrices(std::cos(c.entryDeg * kDegree), 1.0, kDiamond);
        const FresnelMueller out = FresnelMatrices(std::cos(c.exitDeg * kDegree), kDiamond, 1.0);
        const double carried = Apply(out.transmitted, Apply(in.transmitted, Stokes::Unpolarised())).i;
        const double average = in.transmitted[0][0] * out.transmitted[0][0];
        EXPECT_NEAR(carried, c.polarised, 0.0005) << c.entryDeg << "/" << c.exitDeg;
        EXPECT_NEAR(average, c.averaged, 0.0005);
    }
}

TEST(PolarisedFresnel, TurningTheFrameTurnsLinearPolarisation) {
    // Light polarised along x, seen in a frame turned 45°, is all U.
    const Polarisation p{{1, 1, 0, 0}, {1, 0, 0}};
    const Vec3 d{0, 0, -1};
    const Stokes turned = TurnFrame(p, d, Normalized(Vec3{1, 1, 0}));
    EXPECT_NEAR(turned.q, 0.0, 1e-12);
    EXPECT_NEAR(std::abs(turned.u), 1.0, 1e-12);
    const Stokes across = TurnFrame(p, d, {0, 1, 0});
    EXPECT_NEAR(across.q, -1.0, 1e-12);
}

}  // namespace
