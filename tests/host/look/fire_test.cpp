// Fire: the split of colours leaving a facet, zero without dispersion, and
// rising with dispersion at a fixed cut.
#include "look/look_render.hpp"
#include "optics/fresnel.hpp"
#include "plugin_stones.hpp"
#include "solid/materials.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace cutting::host::look;
namespace optics = cutting::host::optics;
namespace solid = cutting::host::solid;

constexpr double kDegree = std::numbers::pi / 180.0;

// F and C light meeting a flat diamond facet from inside at the same angle
// leave it this far apart (Snell with the catalogue's dispersion formula).
TEST(Fire, APrismsSpreadIsItsDispersion) {
    const solid::IndexFormula diamond = solid::FindMaterial("diamond")->index;
    const double nF = solid::RefractiveIndex(diamond, 0.48613);
    const double nC = solid::RefractiveIndex(diamond, 0.65627);
    const solid::Vec3 normal{0.0, 0.0, 1.0};
    for (const auto& [inside, split] : {std::pair{5.0, 0.131}, std::pair{10.0, 0.281}, std::pair{15.0, 0.488},
                                       std::pair{20.0, 0.898}, std::pair{23.0, 1.783}}) {
        const solid::Vec3 d{std::sin(inside * kDegree), 0.0, std::cos(inside * kDegree)};
        const auto f = optics::Refract(d, normal, nF, 1.0);
        const auto c = optics::Refract(d, normal, nC, 1.0);
        ASSERT_TRUE(f && c);
        EXPECT_NEAR(std::acos(std::clamp(Dot(*f, *c), -1.0, 1.0)) / kDegree, split, 0.001) << inside << " deg";
    }
}

TEST(Fire, IsZeroWithoutDispersionAndRisesWithIt) {
    const solid::Solid oval = fixtures::PluginStone(LIRENTO_PATH);
    EXPECT_NEAR(MeasureFire(oval, solid::ConstantIndex(2.41726), 2), 0.0, 1e-6);
    double previous = 0.0;
    for (const char* material : {"quartz", "sapphire", "diamond", "moissanite"}) {
        const double fire = MeasureFire(oval, solid::FindMaterial(material)->index, 2);
        EXPECT_GT(fire, previous) << material;
        previous = fire;
    }
}

}  // namespace
