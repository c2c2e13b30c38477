// Energy: a clear stone in a uniform lighting returns the lighting at every
// pixel, and under the ISO dome the look view's mean luminance is the
// converged ISO figure.
#include "look/look_figures.hpp"
#include "look/look_trace.hpp"
#include "optics/light_trace.hpp"
#include "optics/optical_stone.hpp"
#include "plugin_stones.hpp"
#include "round_stone.hpp"
#include "solid/materials.hpp"
#include "test_stones.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace cutting::host::look;
namespace optics = cutting::host::optics;
namespace solid = cutting::host::solid;

// With uniform lighting and no absorption, every path leaving the stone carries the same light.
// Each pixel must equal 0.5 times the share not lost, whether polarisation and dispersion are on
// or off.
TEST(WhiteFurnace, AClearStoneInUniformLightReturnsItEverywhere) {
    const std::vector<std::pair<const char*, solid::Solid>> stones{
        {"oval", fixtures::PluginStone(LIRENTO_PATH)}, {"round", fixtures::RoundStone(41.0)}};
    const solid::Material diamond = *solid::FindMaterial("diamond");
    for (const auto& [name, shape] : stones) {
        // The 12° tilt about y keeps the view from being only face-up.
        const optics::OpticalStone stone = optics::PrepareStone(shape, {12.0, optics::TiltAxis::Y});
        for (const bool polarised : {true, false}) {
            for (const bool dispersion : {true, false}) {
                LookRequest request;
                request.index = diamond.index;
                request.dispersion = dispersion;
                request.polarised = polarised;
                request.lighting = fixtures::UniformLighting(0.5f);
                request.size = 24;
                request.samples = 4;
                const LookImage image = TraceLook(stone, request);
                double worst = 0.0, lost = 0.0, covered = 0.0;
                for (std::size_t i = 0; i < image.stone.size(); ++i) {
                    const Xyz c = image.Colour(i);
                    lost += image.lost[i];
                    covered += image.coverage[i];
                    // Y should be 0.5 times the share not lost, and X and Z scale with the D65
                    // white in the same way.
                    const double expected = 0.5 * (1.0 - image.lost[i]);
                    worst = std::max({worst, std::abs(c.y - expected), std::abs(c.x - expected * kWhiteD65.x),
                                      std::abs(c.z - expected * kWhiteD65.z)});
                }
                // More than 100 of the 576 pixels must fall on the stone, so the check is not made
                // on empty sky.
                EXPECT_GT(covered, 100.0);
                EXPECT_LT(worst, 1e-9) << name << (polarised ? " polarised" : " unpolarised")
                                       << (dispersion ? " dispersive" : "");
                // Under 0.1% of the covered light may be lost.
                EXPECT_LT(lost / covered, 1e-3) << name;
            }
        }
    }
}

TEST(LookBrightness, UnderTheIsoDomeIsTheConvergedIsoFigure) {
    const solid::Solid oval = fixtures::PluginStone(LIRENTO_PATH);
    optics::LightRequest light;
    light.size = 128;
    light.fire = false;
    light.views = false;
    // The reference is the light tracer's ISO figure for the same oval, at size 128, with fire and
    // views switched off.
    const double iso = optics::TraceLight(oval, light).figures.iso;

    LookRequest request;
    request.dispersion = false;
    request.polarised = false;
    request.lighting = Lighting::Builtin(Rig::Iso);
    request.size = 128;
    request.samples = 4;
    request.threads = 2;
    // Both traces use the untilted oval, so their figures describe the same view.
    const LookFigures look = MeasureLook(TraceLook(optics::PrepareStone(oval, {}), request), 1.0);
    EXPECT_NEAR(look.brightness, iso, 0.6);  // the noise of ~50 000 paths is about 0.2 points
}

}  // namespace
