// Scintillation and contrast: the same for a stone turned by its own
// symmetry, steady when the points double, and none from a stone whose
// flat faces move no lamp across the eye.
#include "look/scintillation.hpp"
#include "plugin_stones.hpp"
#include "round_stone.hpp"
#include "solid/materials.hpp"
#include "test_stones.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace cutting::host::look;
namespace solid = cutting::host::solid;

// Fewer views than the figure's (±1.5° about each axis), for speed.
ScintillationSettings Quick(int samples = kScintillationSamples) {
    ScintillationSettings settings;
    settings.grid = 64;
    settings.samples = samples;
    settings.steps = 6;
    return settings;
}

// The stone turned 180° about the vertical axis, its faces listed in the
// opposite order, so that every facet has another number.
solid::Solid TurnedHalfway(const solid::Solid& stone) {
    std::vector<solid::FaceLoop> faces;
    for (const solid::Face& face : stone.faces) faces.push_back(face.loop);
    std::reverse(faces.begin(), faces.end());
    std::vector<solid::Vec3> vertices;
    for (const solid::Vec3& v : stone.vertices) vertices.push_back({-v.x, -v.y, v.z});
    return solid::BuildSolid(std::move(faces), std::move(vertices));
}

solid::IndexFormula Diamond() { return solid::FindMaterial("diamond")->index; }

TEST(Scintillation, AStoneTurnedByItsOwnSymmetryScoresTheSame) {
    const solid::Solid oval = fixtures::PluginStone(LIRENTO_PATH);
    const std::vector<std::pair<const char*, solid::Solid>> stones{{"oval", oval},
                                                                   {"round", fixtures::RoundStone(41.0)}};
    for (const auto& [name, stone] : stones) {
        const Scintillation as = MeasureScintillation(stone, Diamond(), 2, {}, Quick());
        const Scintillation turned = MeasureScintillation(TurnedHalfway(stone), Diamond(), 2, {}, Quick());
        EXPECT_NEAR(turned.flashesPerDegree, as.flashesPerDegree, 0.05) << name;
        EXPECT_NEAR(turned.contrast, as.contrast, 0.05) << name;
        EXPECT_NEAR(turned.areaMm2, as.areaMm2, 1e-3 * as.areaMm2) << name;
    }
}

// The noise the documentation states: flashes within 0.15 a degree,
// contrast within 0.5 L*, when the points a cell double.
TEST(Scintillation, IsSteadyWhenThePointsDouble) {
    const solid::Solid oval = fixtures::PluginStone(LIRENTO_PATH);
    const Scintillation once = MeasureScintillation(oval, Diamond(), 2, {}, Quick(4));
    const Scintillation twice = MeasureScintillation(oval, Diamond(), 2, {}, Quick(8));
    EXPECT_GT(once.flashesPerDegree, 0.0);
    EXPECT_NEAR(twice.flashesPerDegree, once.flashesPerDegree, 0.15);
    EXPECT_NEAR(twice.contrast, once.contrast, 0.5);
    EXPECT_NEAR(twice.areaMm2, once.areaMm2, 0.01 * once.areaMm2);
}

// A box seen face-up reflects the viewer's head and shows the floor through
// its parallel faces: no lamp comes and goes as it rocks, and its pattern is
// flat. The default oval, whose facets turn the light, scintillates.
TEST(Scintillation, ABoxHasNoneAndACutStoneHas) {
    const Scintillation box = MeasureScintillation(fixtures::Block(3.0, 2.0, 2.0), Diamond(), 2, {}, Quick());
    EXPECT_EQ(box.flashesPerDegree, 0.0);
    EXPECT_NEAR(box.areaMm2, 24.0, 0.5);
    const Scintillation oval = MeasureScintillation(fixtures::PluginStone(LIRENTO_PATH), Diamond(), 2, {}, Quick());
    EXPECT_GT(oval.areaMm2, 30.0);
    EXPECT_GT(oval.flashesPerDegree, 0.0);
    EXPECT_GT(oval.perCm2, 0.0);
    EXPECT_GT(oval.contrast, 2.0 * box.contrast);
}

}  // namespace
