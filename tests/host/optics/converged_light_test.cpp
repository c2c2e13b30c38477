// Light followed until it has left the stone: the default. Its figures
// against the reference tracer, the share it still drops, the bow-tie of
// 4-fold-symmetric stones, and the depth-9 convention kept as it was.
#include "optics/face_up_image.hpp"
#include "optics/light_figures.hpp"
#include "optics/light_trace.hpp"
#include "plugin_stones.hpp"
#include "reference_tracer.hpp"
#include "round_stone.hpp"
#include "solid/materials.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace optics = cutting::host::optics;
namespace solid = cutting::host::solid;

namespace {

constexpr double kDiamond = 2.41726;

// The figures of the reference tracer run over every pixel of the image.
optics::LightFigures ReferenceFigures(const optics::OpticalStone& stone, int size, const optics::TraceLimits& limits) {
    optics::FaceUpImage image;
    image.size = size;
    image.halfFrame = stone.halfFrame;
    image.pixels.resize(static_cast<std::size_t>(size * size));
    const optics::Sky sky = optics::DomeSky(10.0, false);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            image.pixels[static_cast<std::size_t>(row * size + column)] =
                reference::TracePixel(stone, image.X(column), image.Y(row), kDiamond, sky, limits);
        }
    }
    return optics::FiguresOf(image, stone);
}

TEST(Converged, FiguresEqualTheReferenceTracerRunToConvergence) {
    const solid::Solid ovals[] = {fixtures::PluginStone(LIRENTO_PATH), fixtures::PluginStone(LIRENTO_PATH, {"ratio=1.5"})};
    for (const solid::Solid& oval : ovals) {
        optics::LightRequest request;
        request.size = 40;
        request.fire = false;
        const optics::LightFigures fast = optics::TraceLight(oval, request).figures;
        const optics::LightFigures plain = ReferenceFigures(optics::PrepareStone(oval, {}), 40, optics::TraceLimits{});
        EXPECT_NEAR(fast.iso, plain.iso, 0.01);
        EXPECT_NEAR(fast.cos, plain.cos, 0.01);
        EXPECT_NEAR(fast.leakage, plain.leakage, 0.01);
        EXPECT_NEAR(fast.head, plain.head, 0.01);
        EXPECT_NEAR(fast.dropped, plain.dropped, 0.01);
        EXPECT_NEAR(fast.bowTie, plain.bowTie, 0.01);
        EXPECT_LT(fast.dropped, 0.5);
    }
}

TEST(Converged, DropsLessThanHalfAPercentOfAnyAcceptedStonesLightUpToThirtyDegreesOfTilt) {
    std::vector<solid::Solid> stones = fixtures::RandomAcceptedStones(LIRENTO_PATH, 6, 23);
    ASSERT_EQ(stones.size(), 6u);
    stones.push_back(fixtures::PluginStone(LIRENTO_PATH, {"ratio=1.5"}));
    for (solid::Solid& box : fixtures::RandomAcceptedStones(TAVOLET_PATH, 2, 5)) stones.push_back(std::move(box));
    ASSERT_EQ(stones.size(), 9u);
    const optics::Tilt tilts[] = {{}, {30.0, optics::TiltAxis::X}, {-30.0, optics::TiltAxis::Y}, {15.0, optics::TiltAxis::Y}};
    for (std::size_t i = 0; i < stones.size(); ++i) {
        for (const optics::Tilt& tilt : tilts) {
            optics::LightRequest request;
            request.size = 48;
            request.fire = false;
            request.views = false;
            request.tilt = tilt;
            const optics::LightFigures f = optics::TraceLight(stones[i], request).figures;
            EXPECT_LT(f.dropped, 0.5) << "stone " << i << " at " << tilt.degrees << " deg";
            EXPECT_NEAR(f.iso + f.leakage + f.head + f.dropped + f.uncounted, 100.0, 1e-9);
        }
    }
}

TEST(BowTie, IsZeroForStonesWithFourFoldSymmetry) {
    const solid::Solid stones[] = {fixtures::RoundStone(41.0), fixtures::RoundStone(43.5, 30.0, 0.58),
                                   fixtures::PluginStone(LIRENTO_PATH, {"ratio=1.0"})};
    for (const solid::Solid& stone : stones) {
        optics::LightRequest request;
        request.size = 128;
        request.fire = false;
        request.views = false;
        const optics::LightFigures f = optics::TraceLight(stone, request).figures;
        EXPECT_NEAR(f.bowTie, 0.0, 0.01);
        EXPECT_GT(f.outlinePixels, 1000u);
    }
}

// The figures the depth-9 convention gave before light was followed to
// convergence by default: 64 × 64 pixels, diamond, fire included.
struct DepthNineCase {
    const char* path;
    std::vector<std::string> edits;
    optics::Tilt tilt;
    double iso, cos, sc2, tableIso, leakage, head, dropped, uncounted, fire;
};

TEST(DepthNine, GivesTheFiguresItGaveBefore) {
    const DepthNineCase cases[] = {
        {LIRENTO_PATH, {}, {}, 62.1762123663, 41.6612198500, 47.0070639250, 44.2543018026, 13.7077957456,
         6.9418327844, 17.1741591037, 0.0, 1.8388195531},
        {LIRENTO_PATH, {"ratio=1.5"}, {}, 46.9845663162, 27.5100604426, 34.4215635187, 45.7398458800, 16.7578416017,
         6.5869620326, 29.6706300495, 0.0, 1.3273932745},
        {LIRENTO_PATH, {}, {20.0, optics::TiltAxis::X}, 64.7110093851, 44.1353751288, 52.7927740881, 70.3776775094,
         17.3119809990, 0.8805795894, 16.6602020961, 0.4362279303, 0.9424901897},
        {TAVOLET_PATH, {}, {15.0, optics::TiltAxis::Y}, 28.6845480829, 24.8415473359, 24.8415473359, 29.1547865760,
         69.4352230496, 0.1958862717, 1.1512603338, 0.5330822619, 0.0},
    };
    for (const DepthNineCase& c : cases) {
        for (const bool symmetry : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.path << " " << c.tilt.degrees << " deg, mirrors " << symmetry);
            optics::LightRequest request;
            request.index = solid::FindMaterial("diamond")->index;
            request.size = 64;
            request.limits.depth = 9;
            request.tilt = c.tilt;
            request.symmetry = symmetry;
            const optics::LightFigures f = optics::TraceLight(fixtures::PluginStone(c.path, c.edits), request).figures;
            // The full trace sums the same pixels in another order; the
            // mirrored one may differ at grazing pixels.
            const double tolerance = symmetry ? 0.01 : 1e-7;
            EXPECT_NEAR(f.iso, c.iso, tolerance);
            EXPECT_NEAR(f.cos, c.cos, tolerance);
            EXPECT_NEAR(f.sc2, c.sc2, tolerance);
            EXPECT_NEAR(f.tableIso.value_or(-1.0), c.tableIso, tolerance);
            EXPECT_NEAR(f.leakage, c.leakage, tolerance);
            EXPECT_NEAR(f.head, c.head, tolerance);
            EXPECT_NEAR(f.dropped, c.dropped, tolerance);
            EXPECT_NEAR(f.uncounted, c.uncounted, tolerance);
            EXPECT_NEAR(*f.fire, c.fire, 1e-5);  // one float a pixel of the red trace
        }
    }
}

}  // namespace
