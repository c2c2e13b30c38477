// The face-up tracer against geometry, energy conservation, symmetry and a
// plain reference tracer.
#include "../solid/fixtures.hpp"
#include "core/plugin.hpp"
#include "core/stone.hpp"
#include "evaluate/stone_solid.hpp"
#include "optics/face_up_image.hpp"
#include "optics/fresnel.hpp"
#include "optics/light_trace.hpp"
#include "optics/optical_stone.hpp"
#include "optics/pixel_trace.hpp"
#include "optics/plane_scan.hpp"
#include "reference_tracer.hpp"
#include "plugin_stones.hpp"
#include "round_stone.hpp"
#include "same_light.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace host = cutting::host;
namespace optics = cutting::host::optics;
namespace solid = cutting::host::solid;

namespace {

constexpr double kDiamond = 2.41726;
constexpr double kDeg = std::numbers::pi / 180.0;

solid::Solid DefaultStone(const char* path) { return fixtures::PluginStone(path); }

using fixtures::RandomAcceptedStones;

optics::PixelLight TraceOne(const optics::OpticalStone& stone, double x, double y, const optics::Sky& sky,
                            optics::TraceLimits limits) {
    optics::PathHint hint;
    optics::ExitGuesses guesses(stone.facets.size());
    return optics::TraceConvexPixel(stone, x, y, kDiamond, sky, limits, hint, guesses);
}

// The vertical ray through the table of a round stone, followed for three
// segments: down to a pavilion main, across to the opposite main, back up
// to the table. Whatever leaves there is all the sky sees of it.
TEST(RoundStone, VerticalRayThroughTheTableLeavesAtTheAngleGeometryGives) {
    const optics::Sky sky = optics::DomeSky(10.0, false);
    const optics::TraceLimits threeSegments{3, 0.0};
    // Pavilion angle, then the angle from the vertical it leaves the table at.
    const std::pair<double, double> cases[] = {{40.0, 55.77}, {40.75, 44.97}, {42.0, 30.17}};
    for (const auto& [pavilion, leaves] : cases) {
        SCOPED_TRACE(pavilion);
        const optics::OpticalStone stone = optics::PrepareStone(fixtures::RoundStone(pavilion), {});
        const optics::PixelLight light = TraceOne(stone, 0.02, 0.0, sky, threeSegments);
        ASSERT_TRUE(light.table);
        ASSERT_GT(light.iso, 0.0);
        EXPECT_NEAR(std::acos(light.cos / light.iso) / kDeg, leaves, 0.01);
        EXPECT_EQ(light.leak, 0.0);
    }
    // At 44° it leaves 9.71° from the vertical: inside a 10° head.
    const optics::PixelLight at44 =
        TraceOne(optics::PrepareStone(fixtures::RoundStone(44.0), {}), 0.02, 0.0, sky, threeSegments);
    EXPECT_EQ(at44.iso, 0.0);
    EXPECT_GT(at44.head, 0.5);
}

TEST(RoundStone, PavilionAt45DegreesSendsTheTableRayBackIntoTheHead) {
    const optics::OpticalStone stone = optics::PrepareStone(fixtures::RoundStone(45.0), {});
    const optics::PixelLight light = TraceOne(stone, 0.2, 0.0, optics::DomeSky(10.0, false), {3, 0.0});
    const double r0 = optics::FresnelReflectance(1.0, 1.0, kDiamond);
    // The table's own reflection and what comes back up through it.
    EXPECT_NEAR(light.head, r0 + (1.0 - r0) * (1.0 - r0), 1e-9);
    EXPECT_EQ(light.iso, 0.0);
}

TEST(RoundStone, PavilionBelowTheCriticalAngleLeaks) {
    const optics::OpticalStone stone = optics::PrepareStone(fixtures::RoundStone(22.0), {});
    const optics::PixelLight light = TraceOne(stone, 0.2, 0.0, optics::DomeSky(10.0, false), {10, 0.001});
    const double r0 = optics::FresnelReflectance(1.0, 1.0, kDiamond);
    // Most of what enters leaves through the first pavilion main it meets.
    EXPECT_GT(light.leak, 0.5 * (1.0 - r0));
}

// Under a sky of radiance 1 everywhere, with no head and no floor, a stone
// without absorption is invisible: all that comes in goes out, less what
// the limits drop.
void ExpectInvisible(const solid::Solid& body, optics::Tilt tilt, int depth, bool general, double* meanDropped) {
    optics::FaceUpSettings settings;
    settings.size = 40;
    settings.index = kDiamond;
    settings.sky = optics::DomeSky(0.0, false);
    settings.limits = {depth, 0.001};
    settings.general = general;
    const optics::FaceUpImage image = optics::TraceFaceUp(optics::PrepareStone(body, tilt), settings);
    double dropped = 0.0;
    int inside = 0;
    for (const optics::PixelLight& p : image.pixels) {
        if (!p.inside) continue;
        ++inside;
        dropped += p.dropped;
        ASSERT_NEAR(p.iso + p.leak + p.head + p.uncounted + p.dropped, 1.0, 1e-12);
    }
    ASSERT_GT(inside, 0);
    if (meanDropped) *meanDropped = dropped / inside;
}

TEST(InvisibleStone, EveryPixelReturnsAllItsLightLessWhatIsDropped) {
    for (const solid::Solid& body : RandomAcceptedStones(LIRENTO_PATH, 6, 7)) {
        ExpectInvisible(body, {}, 10, false, nullptr);
        ExpectInvisible(body, {20.0, optics::TiltAxis::Y}, 10, false, nullptr);
    }
    ExpectInvisible(DefaultStone(TAVOLET_PATH), {15.0, optics::TiltAxis::X}, 10, false, nullptr);
    // Not convex: the general path, where light that leaves can come back.
    const fixtures::Mesh dented = fixtures::DentedCube();
    ExpectInvisible(solid::BuildSolid(dented.faces, dented.vertices), {25.0, optics::TiltAxis::X}, 10, true, nullptr);
}

TEST(InvisibleStone, RaisingTheDepthLimitDrivesTheDroppedShareToZero) {
    const solid::Solid body = DefaultStone(LIRENTO_PATH);
    double at10 = 0.0, at40 = 0.0, at200 = 0.0;
    ExpectInvisible(body, {}, 10, false, &at10);
    ExpectInvisible(body, {}, 40, false, &at40);
    ExpectInvisible(body, {}, 200, false, &at200);
    EXPECT_GT(at10, at40);
    EXPECT_GT(at40, at200);
    EXPECT_LT(at200, 0.002);
}

TEST(Symmetry, UntiltedOvalImagesAreMirrorSymmetricAboutBothAxes) {
    // The full trace, every pixel traced.
    const optics::OpticalStone stone = optics::PrepareStone(DefaultStone(LIRENTO_PATH), {});
    optics::FaceUpSettings settings;
    settings.size = 128;
    settings.symmetry = false;
    const optics::FaceUpImage image = optics::TraceFaceUp(stone, settings);
    const optics::LightFigures figures = optics::FiguresOf(image, stone);
    const int n = image.size;
    int grazing = 0;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const optics::PixelLight& p = image.At(column, row);
            for (const optics::PixelLight* mirror : {&image.At(n - 1 - column, row), &image.At(column, n - 1 - row)}) {
                ASSERT_EQ(p.inside, mirror->inside);
                if (std::abs(p.iso - mirror->iso) > 1e-6 || std::abs(p.leak - mirror->leak) > 1e-6) ++grazing;
            }
        }
    }
    EXPECT_LE(grazing, static_cast<int>(0.001 * 2 * figures.outlinePixels)) << grazing << " pixels";
}

using fixtures::ExpectSameLight;

TEST(Reference, FastTracerEqualsThePlainOnePixelForPixel) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> tiltAngle(-35.0, 35.0);
    std::vector<solid::Solid> stones = RandomAcceptedStones(LIRENTO_PATH, 4, 3);
    stones.push_back(DefaultStone(TAVOLET_PATH));
    for (const solid::Solid& body : stones) {
        const optics::Tilt tilt{tiltAngle(random), random() % 2 ? optics::TiltAxis::X : optics::TiltAxis::Y};
        SCOPED_TRACE(tilt.degrees);
        const optics::OpticalStone stone = optics::PrepareStone(body, tilt);
        optics::FaceUpSettings settings;
        settings.size = 32;
        settings.index = kDiamond;
        settings.sky = optics::DomeSky(10.0, true);
        settings.symmetry = false;  // every pixel traced here; the mirrored trace has tests of its own
        const optics::FaceUpImage fast = optics::TraceFaceUp(stone, settings);
        for (int row = 0; row < fast.size; ++row) {
            for (int column = 0; column < fast.size; ++column) {
                ExpectSameLight(fast.At(column, row), reference::TracePixel(stone, fast.X(column), fast.Y(row),
                                                                            kDiamond, settings.sky, settings.limits));
            }
        }
    }
}

// Every pixel traced with no path hint, so that each segment's exit is looked
// for from the guesses: guesses left by the other pixels in a shuffled
// order, and guesses that are wrong on purpose (a random facet, often one
// the ray heads away from, for every facet and direction class).
TEST(Reference, ExitGuessesFromAnywhereLeaveEveryPixelAsThePlainTracerHasIt) {
    std::mt19937 random(17);
    std::vector<solid::Solid> stones = RandomAcceptedStones(LIRENTO_PATH, 2, 29);
    stones.push_back(DefaultStone(LIRENTO_PATH));
    stones.push_back(DefaultStone(TAVOLET_PATH));
    const optics::Sky sky = optics::DomeSky(10.0, false);
    const optics::TraceLimits limits;
    constexpr int kSize = 24;
    for (const solid::Solid& body : stones) {
        const optics::Tilt tilt{std::uniform_real_distribution<double>(-30.0, 30.0)(random), optics::TiltAxis::Y};
        SCOPED_TRACE(tilt.degrees);
        const optics::OpticalStone stone = optics::PrepareStone(body, tilt);
        std::vector<std::pair<double, double>> pixels;
        for (int row = 0; row < kSize; ++row) {
            for (int column = 0; column < kSize; ++column) {
                pixels.emplace_back(optics::PixelCentre(column, kSize, stone.halfFrame),
                                    -optics::PixelCentre(row, kSize, stone.halfFrame));
            }
        }
        std::shuffle(pixels.begin(), pixels.end(), random);

        optics::ExitGuesses learnt(stone.facets.size());
        for (const auto& [x, y] : pixels) {
            optics::PathHint none;
            optics::TraceConvexPixel(stone, x, y, kDiamond, sky, limits, none, learnt);
        }
        optics::ExitGuesses wrong(stone.facets.size());
        std::uniform_int_distribution<std::int32_t> anyFacet(0, static_cast<std::int32_t>(stone.facets.size()) - 1);
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        for (int i = 0; i < 200 * static_cast<int>(stone.facets.size()); ++i) {
            const optics::Vec3 d = solid::Normalized({unit(random), unit(random), unit(random)});
            wrong.Remember(optics::ExitGuesses::SlotOf(anyFacet(random), d), anyFacet(random));
        }

        for (optics::ExitGuesses* guesses : {&learnt, &wrong}) {
            for (const auto& [x, y] : pixels) {
                optics::PathHint none;
                ExpectSameLight(optics::TraceConvexPixel(stone, x, y, kDiamond, sky, limits, none, *guesses),
                                reference::TracePixel(stone, x, y, kDiamond, sky, limits));
            }
        }
    }
}

TEST(Reference, GeneralPathEqualsTheConvexPathOnAConvexStone) {
    const optics::OpticalStone stone = optics::PrepareStone(DefaultStone(LIRENTO_PATH), {10.0, optics::TiltAxis::X});
    optics::FaceUpSettings settings;
    settings.size = 48;
    const optics::FaceUpImage convex = optics::TraceFaceUp(stone, settings);
    settings.general = true;
    const optics::FaceUpImage general = optics::TraceFaceUp(stone, settings);
    for (std::size_t i = 0; i < convex.pixels.size(); ++i) ExpectSameLight(convex.pixels[i], general.pixels[i]);
}

// By the cut-off and by Russian roulette, whose draws are the pixels' own.
TEST(Threads, ResultsDoNotDependOnTheThreadCount) {
    const solid::Solid body = DefaultStone(LIRENTO_PATH);
    for (const double roulette : {0.0, optics::kRouletteWeight}) {
        SCOPED_TRACE(roulette);
        optics::LightRequest request;
        request.size = 96;
        request.tilt = {-20.0, optics::TiltAxis::Y};
        request.threads = 1;
        request.colour = true;
        request.limits.rouletteWeight = roulette;
        const optics::LightResult one = optics::TraceLight(body, request);
        request.threads = 3;
        const optics::LightResult three = optics::TraceLight(body, request);
        EXPECT_EQ(one.views->iso, three.views->iso);
        EXPECT_EQ(one.views->red, three.views->red);
        EXPECT_EQ(one.figures.iso, three.figures.iso);
        EXPECT_EQ(one.figures.dropped, three.figures.dropped);
        EXPECT_EQ(one.figures.bowTie, three.figures.bowTie);
        EXPECT_EQ(*one.figures.fire, *three.figures.fire);
    }
}

// A made-up face-up image of a stone 8 mm long and 4 mm wide: ISO 0.2 in
// the strip across the width (|along| ≤ 1 mm), 0.5 in the strip along the
// length (|across| ≤ 0.5 mm), nothing where they cross (which neither
// counts), 0.9 elsewhere; the length along x or along y.
optics::LightFigures StripFigures(bool lengthAlongX) {
    optics::OpticalStone stone;
    stone.length = 8.0;
    stone.width = 4.0;
    stone.lengthAlongX = lengthAlongX;
    optics::FaceUpImage image;
    image.size = 64;
    image.halfFrame = 4.0;
    image.pixels.resize(64 * 64);
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            optics::PixelLight& p = image.pixels[static_cast<std::size_t>(row * 64 + column)];
            const double along = std::abs(lengthAlongX ? image.X(column) : image.Y(row));
            const double across = std::abs(lengthAlongX ? image.Y(row) : image.X(column));
            p.inside = true;
            p.iso = along <= 1.0 ? (across <= 0.5 ? 0.0 : 0.2) : (across <= 0.5 ? 0.5 : 0.9);
            p.leak = 1.0 - p.iso;
        }
    }
    return optics::FiguresOf(image, stone);
}

TEST(Figures, BowTieIsTheWidthStripsDarknessLessTheLengthStripsAndSharesAddUp) {
    for (const bool lengthAlongX : {true, false}) {
        const optics::LightFigures f = StripFigures(lengthAlongX);
        EXPECT_NEAR(f.bowTie, 100.0 * ((1.0 - 0.2) - (1.0 - 0.5)), 1e-9) << lengthAlongX;
        EXPECT_NEAR(f.iso + f.leakage, 100.0, 1e-9);
    }

    optics::LightRequest request;
    request.size = 128;
    request.fire = false;
    const optics::LightFigures oval = optics::TraceLight(DefaultStone(LIRENTO_PATH), request).figures;
    EXPECT_NEAR(oval.iso + oval.leakage + oval.head + oval.dropped + oval.uncounted, 100.0, 1e-9);
}

TEST(PlaneScan, VectorScansFindThePlaneAPlainLoopFinds) {
    const optics::OpticalStone stone = optics::PrepareStone(DefaultStone(LIRENTO_PATH), {});
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const optics::Vec3 p{2.0 * unit(random), 2.0 * unit(random), unit(random)};
        const optics::Vec3 d = solid::Normalized({unit(random), unit(random), unit(random)});
        const optics::PlaneHit plain = optics::NearestPlaneAheadPlain(stone.planes, p, d);
        for (const optics::PlaneHit fast :
             {optics::NearestPlaneAhead(stone.planes, p, d), optics::NearestPlaneAheadBaseline(stone.planes, p, d)}) {
            ASSERT_EQ(fast.facet, plain.facet) << i;
            ASSERT_NEAR(fast.t, plain.t, 1e-12) << i;
        }
    }
}

TEST(Solids, AnOpenSolidIsRefused) {
    fixtures::Mesh open = fixtures::Block(1, 1, 1);
    open.faces.pop_back();
    EXPECT_THROW(optics::PrepareStone(solid::BuildSolid(open.faces, open.vertices), {}), solid::SolidError);
}

}  // namespace
