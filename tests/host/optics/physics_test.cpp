// The optical data and the laws at a facet, against published values.
#include "optics/fresnel.hpp"
#include "solid/materials.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace optics = cutting::host::optics;
namespace solid = cutting::host::solid;

namespace {

// Multiply degrees by this to get radians, or divide radians by it to get degrees.
constexpr double kDeg = std::numbers::pi / 180.0;

// Wavelengths are in micrometres, so 0.58929 is the D line at 589.29 nm.
double IndexOf(const std::string& material, double um) {
    return solid::RefractiveIndex(solid::FindMaterial(material)->index, um);
}

struct IndexCase {
    const char* material;
    double g, f, d, c, b;  // n at 430.8, 486.13, 589.29, 656.27, 686.7 nm; 0: not given
};

TEST(Materials, IndicesAtTheFraunhoferLinesMatchTheReferenceTable) {
    const IndexCase cases[] = {
        {"diamond", 2.45172, 2.43554, 2.41726, 2.40991, 2.40728},
        {"sapphire", 1.78180, 1.77551, 1.76808, 1.76488, 1.76369},
        {"quartz", 1.55428, 1.54966, 1.54421, 1.54185, 1.54097},
        {"cubic-zirconia", 2.20546, 2.18315, 2.15847, 2.14860, 2.14506},
        {"moissanite", 0.0, 2.69299, 2.64744, 2.62950, 2.62312},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.material);
        // A g of 0 means the table gives no value there, so moissanite is checked at four lines
        // only.
        if (c.g != 0.0) {
            EXPECT_NEAR(IndexOf(c.material, 0.4308), c.g, 1e-5);
        }
        EXPECT_NEAR(IndexOf(c.material, 0.48613), c.f, 1e-5);
        EXPECT_NEAR(IndexOf(c.material, 0.58929), c.d, 1e-5);
        EXPECT_NEAR(IndexOf(c.material, 0.65627), c.c, 1e-5);
        EXPECT_NEAR(IndexOf(c.material, 0.6867), c.b, 1e-5);
    }
}

TEST(Materials, DiamondAtTheSodiumLineAndItsDispersion) {
    EXPECT_NEAR(IndexOf("diamond", 0.5893), 2.41726, 1e-5);
    // Dispersion is taken as n at G minus n at B: 2.45172 − 2.40728 = 0.04444 from the table
    // above.
    EXPECT_NEAR(IndexOf("diamond", solid::kFraunhoferG) - IndexOf("diamond", solid::kFraunhoferB), 0.0444, 5e-5);
}

TEST(Materials, CauchyFitGoesThroughBothGivenFacts) {
    // Spinel from gem tables: n_D 1.718, B–G 0.020; and any --ri/--dispersion pair.
    for (const auto& [nd, bg] : {std::pair{1.718, 0.020}, std::pair{1.9, 0.035}, std::pair{1.5, 0.0}}) {
        // At a tolerance of 1e-12, the fit must reproduce the given n_D and B–G up to rounding,
        // including the case with zero dispersion.
        const solid::IndexFormula formula = solid::CauchyFormula(nd, bg);
        EXPECT_NEAR(solid::RefractiveIndex(formula, solid::kSodiumD), nd, 1e-12);
        EXPECT_NEAR(solid::RefractiveIndex(formula, solid::kFraunhoferG) -
                        solid::RefractiveIndex(formula, solid::kFraunhoferB),
                    bg, 1e-12);
    }
    // The stored spinel must agree with the first fitted pair.
    EXPECT_NEAR(IndexOf("spinel", solid::kSodiumD), 1.718, 1e-12);
}

TEST(Fresnel, DiamondReflectancesMatchTheCheckedValues) {
    const double n = 2.41726;
    // The critical angle is asin(1/n), and asin(1/2.41726) ≈ 24.44°.
    EXPECT_NEAR(optics::CriticalAngle(n) / kDeg, 24.44, 0.005);
    const std::pair<double, double> external[] = {{0, 0.1720}, {30, 0.1735}, {45, 0.1812},
                                                  {60, 0.2113}, {75, 0.3305}, {85, 0.6217}};
    for (const auto& [angle, r] : external) {
        // The arguments are the cosine of the incidence angle, the index on the incoming side and
        // the index on the far side. At normal incidence R = ((n−1)/(n+1))² = (1.41726/3.41726)² ≈
        // 0.1720.
        EXPECT_NEAR(optics::FresnelReflectance(std::cos(angle * kDeg), 1.0, n), r, 5e-5) << angle << " deg outside";
    }
    // From inside, reflectance climbs steeply near 24°. At 24.45°, just past the 24.44° critical
    // angle, all light is reflected.
    const std::pair<double, double> internal[] = {{10, 0.1727}, {20, 0.1985}, {24, 0.4196}, {24.45, 1.0}, {60, 1.0}};
    for (const auto& [angle, r] : internal) {
        EXPECT_NEAR(optics::FresnelReflectance(std::cos(angle * kDeg), n, 1.0), r, 5e-5) << angle << " deg inside";
    }
    // Brewster's angle: the p-polarised half vanishes, leaving Rs/2, and
    // there Rs = sin²(θi − θt) / sin²(θi + θt) = cos²(2θi) since θi + θt = 90°.
    // From inside, the same holds at atan(1/n), below the critical angle.
    const double brewster = std::atan(n);
    EXPECT_NEAR(brewster / kDeg, 67.53, 0.005);
    EXPECT_NEAR(optics::FresnelReflectance(std::cos(brewster), 1.0, n), std::pow(std::cos(2 * brewster), 2) / 2, 1e-12);
    const double inside = std::atan(1.0 / n);
    EXPECT_NEAR(optics::FresnelReflectance(std::cos(inside), n, 1.0), std::pow(std::cos(2 * inside), 2) / 2, 1e-12);
}

// ∫ R(θ) 2 sin θ cos θ dθ over the hemisphere, by the midpoint rule.
double CosineWeighted(double n1, double n2) {
    constexpr int kSteps = 200000;
    double sum = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        // This samples the middle of each of kSteps equal slices of [0, π/2].
        const double theta = (i + 0.5) * (std::numbers::pi / 2) / kSteps;
        sum += optics::FresnelReflectance(std::cos(theta), n1, n2) * 2.0 * std::sin(theta) * std::cos(theta);
    }
    // Multiplying by the slice width turns the sum of samples into the integral.
    return sum * (std::numbers::pi / 2) / kSteps;
}

TEST(Fresnel, CosineWeightedReflectancesConserveEnergy) {
    const double n = 2.41726;
    const double outside = CosineWeighted(1.0, n);
    const double inside = CosineWeighted(n, 1.0);
    EXPECT_NEAR(outside, 0.2122, 5e-5);
    EXPECT_NEAR(inside, 0.8652, 5e-5);
    // Transmittance from inside equals transmittance from outside divided by n²: (1 − 0.2122) /
    // 5.8431 ≈ 0.1348 = 1 − 0.8652.
    EXPECT_NEAR(1.0 - inside, (1.0 - outside) / (n * n), 1e-6);
}

TEST(Fresnel, RefractionObeysSnellAndReflectionMirrors) {
    const double n = 2.41726;
    const optics::Vec3 normal{0.0, 0.0, 1.0};
    for (double angle : {0.0, 10.0, 40.0, 80.0}) {
        // This is a unit ray heading down onto a facet whose normal is +z, tilted by angle in the
        // x–z plane.
        const optics::Vec3 in{std::sin(angle * kDeg), 0.0, -std::cos(angle * kDeg)};
        const auto out = optics::Refract(in, normal, 1.0, n);
        ASSERT_TRUE(out);
        // Snell's law is sin θi = n sin θt, and sin θt is the horizontal length of the unit
        // refracted vector.
        EXPECT_NEAR(std::sin(angle * kDeg), n * std::hypot(out->x, out->y), 1e-12);
        EXPECT_NEAR(Length(*out), 1.0, 1e-12);
        const optics::Vec3 mirrored = optics::Reflect(in, normal);
        // Reflection flips the component along the normal and keeps the tangential ones.
        EXPECT_NEAR(mirrored.z, -in.z, 1e-15);
        EXPECT_NEAR(mirrored.x, in.x, 1e-15);
    }
    // Inside, beyond the critical angle: nothing gets out.
    const optics::Vec3 steep{std::sin(30 * kDeg), 0.0, std::cos(30 * kDeg)};
    // At 30° from inside, past the 24.44° critical angle, Refract gives no ray.
    EXPECT_FALSE(optics::Refract(steep, normal, n, 1.0));
}

}  // namespace
