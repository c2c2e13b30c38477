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
        // The cut-off pinned: a coarser default would fail here.
        const optics::LightFigures plain =
            ReferenceFigures(optics::PrepareStone(oval, {}), 40, optics::TraceLimits{optics::kMaxDepth, 0.001});
        EXPECT_NEAR(fast.iso, plain.iso, 0.01);
        EXPECT_NEAR(fast.cos, plain.cos, 0.01);
        EXPECT_NEAR(fast.leakage, plain.leakage, 0.01);
        EXPECT_NEAR(fast.head, plain.head, 0.01);
        EXPECT_NEAR(fast.dropped, plain.dropped, 0.01);
        EXPECT_NEAR(fast.bowTie, plain.bowTie, 0.01);
        EXPECT_LT(fast.dropped, 0.5);
    }
}

// Russian roulette follows the light to the end at random: its figures are
// those of the deterministic trace with a cut-off far below its own weight,
// within a hundredth of a point at the optics command's 512 pixels, and
// every pixel's shares still add up to its light.
TEST(Roulette, GivesTheConvergedFiguresWithinAHundredthOfAPoint) {
    struct RouletteCase {
        std::vector<std::string> edits;
        optics::Tilt tilt;
    };
    const RouletteCase cases[] = {{{"ratio=1.5"}, {}}, {{}, {20.0, optics::TiltAxis::Y}}};
    for (const RouletteCase& c : cases) {
        SCOPED_TRACE(c.tilt.degrees);
        const solid::Solid oval = fixtures::PluginStone(LIRENTO_PATH, c.edits);
        optics::LightRequest request;
        request.size = 512;
        request.fire = false;
        request.views = false;
        request.tilt = c.tilt;
        request.threads = 2;
        request.limits = {optics::kMaxDepth, 1e-5};
        const optics::LightResult exact = optics::TraceLight(oval, request);
        request.limits = {optics::kMaxDepth, 0.001, optics::kRouletteWeight};
        const optics::LightResult roulette = optics::TraceLight(oval, request);
        const optics::LightFigures& e = exact.figures;
        const optics::LightFigures& f = roulette.figures;
        EXPECT_NEAR(f.iso, e.iso, 0.01);
        EXPECT_NEAR(f.cos, e.cos, 0.01);
        EXPECT_NEAR(f.sc2, e.sc2, 0.01);
        EXPECT_NEAR(*f.tableIso, *e.tableIso, 0.01);
        EXPECT_NEAR(f.leakage, e.leakage, 0.01);
        EXPECT_NEAR(f.head, e.head, 0.01);
        EXPECT_NEAR(f.bowTie, e.bowTie, 0.01);
        EXPECT_NEAR(f.dropped, 0.0, 0.01);
        EXPECT_NEAR(f.iso + f.leakage + f.head + f.dropped + f.uncounted, 100.0, 1e-9);
        EXPECT_LT(roulette.segments, exact.segments);  // the point of it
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

// The depth-9 convention, the eye ray and nine internal segments with the
// 0.001 cut-off, is the reference tracer's at that depth: for every pixel
// when the whole image is traced, and to the figures' rounding with mirrors.
struct DepthNineCase {
    const char* path;
    std::vector<std::string> edits;
    optics::Tilt tilt;
};

TEST(DepthNine, GivesTheReferenceTracersFiguresAtDepthNine) {
    const DepthNineCase cases[] = {
        {LIRENTO_PATH, {}, {}},
        {LIRENTO_PATH, {"ratio=1.5"}, {}},
        {LIRENTO_PATH, {}, {20.0, optics::TiltAxis::X}},
        {TAVOLET_PATH, {}, {15.0, optics::TiltAxis::Y}},
    };
    const optics::TraceLimits depthNine{9, 0.001};
    for (const DepthNineCase& c : cases) {
        const solid::Solid stone = fixtures::PluginStone(c.path, c.edits);
        const optics::LightFigures expected = ReferenceFigures(optics::PrepareStone(stone, c.tilt), 64, depthNine);
        for (const bool symmetry : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.path << " " << c.tilt.degrees << " deg, mirrors " << symmetry);
            optics::LightRequest request;
            request.index = solid::ConstantIndex(kDiamond);
            request.size = 64;
            request.limits = depthNine;
            request.tilt = c.tilt;
            request.symmetry = symmetry;
            request.fire = false;
            const optics::LightFigures f = optics::TraceLight(stone, request).figures;
            // The full trace sums the same pixels in another order; the
            // mirrored one may differ at grazing pixels.
            const double tolerance = symmetry ? 0.01 : 1e-7;
            EXPECT_NEAR(f.iso, expected.iso, tolerance);
            EXPECT_NEAR(f.cos, expected.cos, tolerance);
            EXPECT_NEAR(f.sc2, expected.sc2, tolerance);
            EXPECT_NEAR(f.tableIso.value_or(-1.0), expected.tableIso.value_or(-1.0), tolerance);
            EXPECT_NEAR(f.leakage, expected.leakage, tolerance);
            EXPECT_NEAR(f.head, expected.head, tolerance);
            EXPECT_NEAR(f.dropped, expected.dropped, tolerance);
            EXPECT_NEAR(f.uncounted, expected.uncounted, tolerance);
            EXPECT_GT(f.dropped, 1.0);  // the depth limit holds light back
        }
    }
}

}  // namespace
