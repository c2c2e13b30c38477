// Mirror symmetry found from the facet planes, and the trace of the
// fundamental region, mirrored, against the full trace.
#include "../solid/fixtures.hpp"
#include "optics/face_up_image.hpp"
#include "optics/light_figures.hpp"
#include "optics/light_trace.hpp"
#include "optics/mirror_symmetry.hpp"
#include "optics/optical_stone.hpp"
#include "plugin_stones.hpp"
#include "solid/materials.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace optics = cutting::host::optics;
namespace solid = cutting::host::solid;

namespace {

solid::Solid FromMesh(const fixtures::Mesh& mesh) { return solid::BuildSolid(mesh.faces, mesh.vertices); }

TEST(Mirrors, AreFoundFromTheFacetPlanes) {
    const solid::Solid oval = fixtures::PluginStone(LIRENTO_PATH);
    struct Case {
        const char* name;
        solid::Solid body;
        optics::Tilt tilt;
        bool x, y;
    };
    const Case cases[] = {
        {"oval", oval, {}, true, true},
        {"oval tilted about x", oval, {20.0, optics::TiltAxis::X}, true, false},
        {"oval tilted about y", oval, {-25.0, optics::TiltAxis::Y}, false, true},
        {"box", fixtures::PluginStone(TAVOLET_PATH), {}, true, true},
        {"tetrahedron: mirrored only across a diagonal", FromMesh(fixtures::Tetrahedron()), {}, false, false},
        {"dented cube: not convex, so its planes do not fix its shape", FromMesh(fixtures::DentedCube()), {}, false,
         false},
    };
    for (const Case& c : cases) {
        const optics::MirrorSymmetry found = optics::FindMirrorSymmetry(optics::PrepareStone(c.body, c.tilt));
        EXPECT_EQ(found.x, c.x) << c.name;
        EXPECT_EQ(found.y, c.y) << c.name;
    }
}

bool SameLight(const optics::PixelLight& p, const optics::PixelLight& q) {
    // Long chains of reflections differ by rounding, far below 1e-6.
    return p.inside == q.inside && p.table == q.table && std::abs(p.iso - q.iso) <= 1e-6 &&
           std::abs(p.cos - q.cos) <= 1e-6 && std::abs(p.leak - q.leak) <= 1e-6 &&
           std::abs(p.head - q.head) <= 1e-6 && std::abs(p.dropped - q.dropped) <= 1e-6 &&
           std::abs(p.high - q.high) <= 1e-6;
}

// Where the mirrored trace differs from the full one, the full trace must
// itself differ from its own mirror image: a ray that grazes an edge, or a
// long chain that rounding sends another way. Returns how many such pixels.
int IllConditionedPixels(const optics::FaceUpImage& mirrored, const optics::FaceUpImage& full,
                         const optics::MirrorSymmetry& mirrors) {
    const int n = full.size;
    int count = 0;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            if (SameLight(mirrored.At(column, row), full.At(column, row))) {
                // The same path, mirrored: the spotlights its mirrored rays meet are
                // the ones the full trace's rays meet. (A pixel on a mirror's own
                // line meets the edges that lie in the mirror, where rounding alone
                // picks one of two mirror-image paths: the dome sees no difference,
                // the spotlights do.)
                const bool onMirror = (mirrors.x && 2 * column == n - 1) || (mirrors.y && 2 * row == n - 1);
                if (!onMirror) {
                    EXPECT_NEAR(mirrored.At(column, row).spot, full.At(column, row).spot, 1e-6)
                        << "pixel " << column << ", " << row;
                }
                continue;
            }
            const bool asymmetric =
                (mirrors.x && !SameLight(full.At(column, row), full.At(n - 1 - column, row))) ||
                (mirrors.y && !SameLight(full.At(column, row), full.At(column, n - 1 - row))) ||
                (mirrors.x && mirrors.y && !SameLight(full.At(column, row), full.At(n - 1 - column, n - 1 - row)));
            EXPECT_TRUE(asymmetric) << "pixel " << column << ", " << row
                                    << " differs though the full trace is symmetric there";
            ++count;
        }
    }
    return count;
}

void ExpectSameFigures(const optics::LightFigures& a, const optics::LightFigures& b, double tolerance) {
    EXPECT_NEAR(a.iso, b.iso, tolerance);
    EXPECT_NEAR(a.cos, b.cos, tolerance);
    EXPECT_NEAR(a.sc2, b.sc2, tolerance);
    EXPECT_NEAR(a.tableIso.value_or(-1.0), b.tableIso.value_or(-1.0), tolerance);
    EXPECT_NEAR(a.leakage, b.leakage, tolerance);
    EXPECT_NEAR(a.head, b.head, tolerance);
    EXPECT_NEAR(a.dropped, b.dropped, tolerance);
    EXPECT_NEAR(a.uncounted, b.uncounted, tolerance);
    EXPECT_NEAR(a.bowTie, b.bowTie, tolerance);
}

TEST(Mirrors, TheMirroredTraceEqualsTheFullTrace) {
    std::vector<solid::Solid> stones = fixtures::RandomAcceptedStones(LIRENTO_PATH, 3, 19);
    ASSERT_EQ(stones.size(), 3u);
    stones.push_back(fixtures::PluginStone(LIRENTO_PATH, {"ratio=1.5"}));
    stones.push_back(fixtures::PluginStone(TAVOLET_PATH));
    const optics::Tilt tilts[] = {{}, {20.0, optics::TiltAxis::X}, {-25.0, optics::TiltAxis::Y}};
    for (const solid::Solid& body : stones) {
        for (const optics::Tilt& tilt : tilts) {
            SCOPED_TRACE(tilt.degrees);
            const optics::OpticalStone stone = optics::PrepareStone(body, tilt);
            const optics::MirrorSymmetry mirrors = optics::FindMirrorSymmetry(stone);
            ASSERT_TRUE(mirrors.x || mirrors.y);
            optics::FaceUpSettings settings;
            settings.size = 65;  // odd: a middle row and column that mirror onto themselves
            settings.sky = optics::DomeSky(10.0, true);
            const optics::FaceUpImage mirrored = optics::TraceFaceUp(stone, settings);
            settings.symmetry = false;
            const optics::FaceUpImage full = optics::TraceFaceUp(stone, settings);
            const optics::LightFigures figures = optics::FiguresOf(full, stone);
            // A few ill-conditioned pixels, each of which weighs 1/outline here.
            const int illConditioned = IllConditionedPixels(mirrored, full, mirrors);
            EXPECT_LE(illConditioned, static_cast<int>(0.005 * figures.outlinePixels));
            ExpectSameFigures(optics::FiguresOf(mirrored, stone), figures,
                              0.01 + 100.0 * illConditioned / static_cast<double>(figures.outlinePixels));
        }
    }
}

TEST(Mirrors, LightRequestsGiveTheSameFiguresAndPicturesWithOrWithoutThem) {
    optics::LightRequest request;
    request.index = solid::FindMaterial("diamond")->index;
    request.size = 64;
    request.colour = true;
    const solid::Solid oval = fixtures::PluginStone(LIRENTO_PATH);
    const optics::LightResult mirrored = optics::TraceLight(oval, request);
    request.symmetry = false;
    const optics::LightResult full = optics::TraceLight(oval, request);
    EXPECT_TRUE(mirrored.mirrors.x && mirrored.mirrors.y);
    EXPECT_FALSE(full.mirrors.x || full.mirrors.y);
    EXPECT_LT(mirrored.segments, full.segments / 3);
    ExpectSameFigures(mirrored.figures, full.figures, 0.01);
    // The spotlight sky has no mirrors, but the mirror images' rays look it up
    // in their own directions: fire and the colour view come out the same.
    EXPECT_NEAR(*mirrored.figures.fire, *full.figures.fire, 0.01);
    EXPECT_NE(*full.figures.fire, 0.0);
    int differing = 0;
    int differingRed = 0;
    for (std::size_t i = 0; i < full.views->iso.size(); ++i) {
        differing += mirrored.views->iso[i] != full.views->iso[i];
        differingRed += mirrored.views->red[i] != full.views->red[i];
    }
    EXPECT_LE(differing, 8);
    EXPECT_LE(differingRed, 8);
}

}  // namespace
