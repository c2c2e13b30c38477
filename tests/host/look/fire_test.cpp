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

// At a fixed cut and a fixed index at 589.3 nm, so that the light takes the
// same paths, fire rises with the B–G dispersion of quartz, sapphire,
// diamond and moissanite.
TEST(Fire, IsZeroWithoutDispersionAndRisesWithIt) {
    const solid::Solid oval = fixtures::PluginStone(LIRENTO_PATH);
    const FireSettings small{96, 8};  // coarser than the figure's, and enough for the order
    EXPECT_NEAR(MeasureFire(oval, solid::ConstantIndex(2.41726), 2, {}, small), 0.0, 1e-6);
    double previous = 0.0;
    for (const auto& [material, dispersion] : {std::pair{"quartz", 0.0133}, std::pair{"sapphire", 0.0181},
                                               std::pair{"diamond", 0.0444}, std::pair{"moissanite", 0.104}}) {
        const double fire = MeasureFire(oval, solid::CauchyFormula(2.41726, dispersion), 2, {}, small);
        EXPECT_GT(fire, previous) << material << "'s dispersion";
        previous = fire;
    }
}

}  // namespace
