// The facet analysis on the hand-written Tolkowsky brilliant: its published
// proportions, its tiers named as published, its symmetry, and planes that
// the table's angles and azimuths recompute.
#include "designs/design_solid.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/gemcad.hpp"
#include "fixture_text.hpp"
#include "solid/materials.hpp"
#include "solid/proportions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace cutting::host::designs;
namespace solid = cutting::host::solid;

DesignSolid Tolkowsky() {
    return BuildDesignSolid(ParseGemCad(designs_tests::FixtureText("tolkowsky.asc"), "tolkowsky.asc"));
}

TEST(Tolkowsky, HasThePublishedProportions) {
    const DesignSolid built = Tolkowsky();
    EXPECT_TRUE(built.notes.empty());
    const solid::Proportions p = solid::MeasureProportions(built.solid, solid::kDiamondDensity);
    EXPECT_NEAR(p.widthMm, kDefaultWidthMm, 1e-9);
    EXPECT_NEAR(p.lengthToWidth, 1.0, 1e-9);
    EXPECT_NEAR(p.crownHeightPct, 16.2, 0.05);
    EXPECT_NEAR(p.pavilionDepthPct, 43.1, 0.05);
    ASSERT_TRUE(p.tablePct);
    EXPECT_NEAR(*p.tablePct, 53.0, 0.01);
    EXPECT_NEAR(p.girdleThicknessPct, 1.0, 0.01);
    EXPECT_TRUE(p.closed);
    EXPECT_TRUE(p.convex);
    // 8 + 16 pavilion, 16 girdle, 8 + 8 + 16 crown facets and the table.
    EXPECT_EQ(built.solid.faces.size(), 73u);
}

Design Turned(Design design, double by) {
    for (FacetLine& line : design.facets)
        for (double& index : line.indices) index += by;
    return design;
}

// The crown and pavilion angles measured on the mains the analysis finds,
// whichever way the design is turned: by half a main (6 on a 96 gear), by
// an index between teeth, and mirrored.
TEST(Landmarks, MeasureTheMainsOfRoundBrilliantsWhereverTheyFace) {
    const struct {
        const char* fixture;
        double crown;
        double pavilion;
        double tolerance;  // the published design's meets are written to 8 decimals
    } cases[] = {{"tolkowsky.asc", 34.5, 40.75, 1e-6}, {"brilliant-42-43.asc", 42.0, 43.0, 1e-9}};
    for (const auto& c : cases) {
        const Design design = ParseGemCad(designs_tests::FixtureText(c.fixture), c.fixture);
        for (double turn : {0.0, 6.0, 3.0, 1.7}) {
            SCOPED_TRACE(std::string(c.fixture) + " turned by " + std::to_string(turn));
            const DesignSolid built = BuildDesignSolid(Turned(design, turn));
            const solid::Proportions p = solid::MeasureProportions(built.solid, solid::kDiamondDensity);
            ASSERT_TRUE(p.crownAngleDeg);
            ASSERT_TRUE(p.pavilionAngleDeg);
            EXPECT_NEAR(*p.crownAngleDeg, c.crown, c.tolerance);
            EXPECT_NEAR(*p.pavilionAngleDeg, c.pavilion, c.tolerance);
            const FacetAnalysis a = AnalyseFacets(built.solid, 96);
            for (const Tier& tier : a.tiers) {
                if (tier.kind == TierKind::CrownMain) {
                    EXPECT_NEAR(tier.angleDeg, c.crown, c.tolerance);
                }
                if (tier.kind == TierKind::PavilionMain) {
                    EXPECT_NEAR(tier.angleDeg, -c.pavilion, c.tolerance);
                }
            }
        }
    }
}

// Index 0 points along +y and indices grow clockwise seen from the crown:
// the asymmetric fixture's two lone facets, at index 10 on the crown and 61
// on the pavilion, have the planes worked out by hand from that rule
// (normal = (sin a sin z, sin a cos z, ±cos a) for angle a and azimuth
// z = index * 3.75°). A design read with its azimuths mirrored fails.
TEST(Orientation, TheAsymmetricFixtureHasTheHandWorkedPlanes) {
    const Design design = ParseGemCad(designs_tests::FixtureText("asymmetric.asc"), "asymmetric.asc");
    const DesignSolid built = BuildDesignSolid(design);
    ASSERT_TRUE(built.notes.empty());
    const struct {
        const char* name;
        solid::Vec3 normal;
        double distance;  // in the design's unit
    } lone[] = {
        {"C2", {0.3043807145043603, 0.3966766701456175, 0.8660254037844387}, 0.93},   // 30°, index 10: 37.5°
        {"P2", {-0.5759427066349128, -0.5050881977511611, -0.6427876096865394}, 0.85}, // -50°, index 61: 228.75°
    };
    for (const auto& facet : lone) {
        SCOPED_TRACE(facet.name);
        int faces = 0;
        for (std::size_t f = 0; f < built.solid.faces.size(); ++f) {
            if (design.facets[static_cast<std::size_t>(built.lineOfFace[f])].name != facet.name) continue;
            ++faces;
            const solid::Face& face = built.solid.faces[f];
            EXPECT_LT(Length(face.normal - facet.normal), 1e-12);
            EXPECT_NEAR(Dot(face.normal, face.centroid), facet.distance * built.unitMm, 1e-12);
        }
        EXPECT_EQ(faces, 1);
    }
    // The corner the crown facet cuts: +x, +y; mirrored it would be -x, +y.
    double highestCornerZ = -1e300;
    for (const auto& v : built.solid.vertices)
        if (v.x > 0.99 * built.unitMm && v.y > 0.99 * built.unitMm) highestCornerZ = std::max(highestCornerZ, v.z);
    double mirroredCornerZ = -1e300;
    for (const auto& v : built.solid.vertices)
        if (v.x < -0.99 * built.unitMm && v.y > 0.99 * built.unitMm) mirroredCornerZ = std::max(mirroredCornerZ, v.z);
    EXPECT_LT(highestCornerZ, mirroredCornerZ - 0.01 * built.unitMm);
    // Its analysis finds the lone facets at their indices.
    const FacetAnalysis a = AnalyseFacets(built.solid, 96);
    EXPECT_EQ(a.symmetry, 1);
    EXPECT_FALSE(a.mirror);
    bool crownFound = false, pavilionFound = false;
    for (const Tier& tier : a.tiers) {
        if (tier.facets.size() != 1 || std::fabs(tier.angleDeg) < 1.0) continue;
        if (std::fabs(tier.angleDeg - 30.0) < 1e-9) {
            crownFound = true;
            EXPECT_NEAR(tier.facets[0].fractionalIndex, 10.0, 1e-9);
        }
        if (std::fabs(tier.angleDeg + 50.0) < 1e-9) {
            pavilionFound = true;
            EXPECT_NEAR(tier.facets[0].fractionalIndex, 61.0, 1e-9);
        }
    }
    EXPECT_TRUE(crownFound);
    EXPECT_TRUE(pavilionFound);
}

TEST(Tolkowsky, NamesItsTiersAsPublished) {
    const DesignSolid built = Tolkowsky();
    const FacetAnalysis a = AnalyseFacets(built.solid, 96);
    struct Expected {
        const char* name;
        TierKind kind;
        std::size_t count;
        double angle;
        int firstIndex;
    };
    const Expected expected[] = {
        {"P1", TierKind::PavilionMain, 8, -40.75, 12}, {"P2", TierKind::LowerGirdle, 16, -41.9, 3},
        {"G1", TierKind::Girdle, 16, 90.0, 3},         {"C1", TierKind::CrownMain, 8, 34.5, 12},
        {"C2", TierKind::Star, 8, 23.0, 6},            {"C3", TierKind::UpperGirdle, 16, 40.5313, 3},
        {"T", TierKind::Table, 1, 0.0, 96},
    };
    ASSERT_EQ(a.tiers.size(), std::size(expected));
    for (std::size_t i = 0; i < a.tiers.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(a.tiers[i].name, expected[i].name);
        EXPECT_EQ(a.tiers[i].kind, expected[i].kind);
        EXPECT_EQ(a.tiers[i].facets.size(), expected[i].count);
        EXPECT_NEAR(a.tiers[i].angleDeg, expected[i].angle, 1e-4);
        EXPECT_EQ(a.tiers[i].facets.front().index, expected[i].firstIndex);
        for (const FacetInfo& f : a.tiers[i].facets) EXPECT_LT(std::fabs(f.cheaterDeg), 1e-6);
    }
    EXPECT_EQ(a.tiers[0].cue, "to the culet point");
    EXPECT_EQ(a.tiers[5].meets, (std::vector<std::string>{"G1", "C1", "C2"}));
    // Face-up symmetry: eightfold with mirrors.
    EXPECT_EQ(a.symmetry, 8);
    EXPECT_TRUE(a.mirror);
}

TEST(Tolkowsky, IsTheSameFromAbove) {
    // Every vertex turned by 45° about the axis, or mirrored in x, is a vertex.
    const DesignSolid built = Tolkowsky();
    const auto& v = built.solid.vertices;
    const double c = std::cos(3.14159265358979323846 / 4.0), s = std::sin(3.14159265358979323846 / 4.0);
    const auto found = [&](solid::Vec3 p) {
        for (const auto& q : v)
            if (Length(q - p) < 1e-6) return true;
        return false;
    };
    for (const auto& p : v) {
        EXPECT_TRUE(found({c * p.x - s * p.y, s * p.x + c * p.y, p.z}));
        EXPECT_TRUE(found({-p.x, p.y, p.z}));
    }
}

TEST(FacetAnalysis, AnglesAndAzimuthsRecomputeThePlanes) {
    const DesignSolid built = Tolkowsky();
    for (int gear : {64, 72, 77, 80, 96, 120}) {
        const FacetAnalysis a = AnalyseFacets(built.solid, gear);
        std::size_t facets = 0;
        for (const Tier& tier : a.tiers) {
            for (const FacetInfo& f : tier.facets) {
                ++facets;
                const solid::Vec3 n = FacetNormal(f.angleDeg, AzimuthOfIndex(f.fractionalIndex, gear));
                EXPECT_LT(Length(n - built.solid.faces[static_cast<std::size_t>(f.face)].normal), 1e-7);
                // Nearest tooth plus the cheater is the facet's azimuth.
                const double azimuth = AzimuthOfIndex(f.index, gear) + f.cheaterDeg;
                EXPECT_NEAR(std::remainder(azimuth - f.azimuthDeg, 360.0), 0.0, 1e-9);
                EXPECT_LE(std::fabs(f.cheaterDeg), 180.0 / gear + 1e-9);
            }
        }
        EXPECT_EQ(facets, built.solid.faces.size());
    }
}

TEST(FacetAnalysis, DesignFromTheAnalysisReadsBackToTheSameSolid) {
    const DesignSolid built = Tolkowsky();
    const FacetAnalysis a = AnalyseFacets(built.solid, 96);
    const Design written = DesignFromAnalysis(a, built.solid, 2.417, {"again"});
    const DesignSolid again = BuildDesignSolid(ParseGemCad(WriteGemCad(written), "again.asc"));
    ASSERT_EQ(again.solid.vertices.size(), built.solid.vertices.size());
    EXPECT_EQ(again.solid.faces.size(), built.solid.faces.size());
    EXPECT_NEAR(again.solid.volume, built.solid.volume, 1e-9 * built.solid.volume);
    for (const auto& p : built.solid.vertices) {
        double best = 1e300;
        for (const auto& q : again.solid.vertices) best = std::min(best, Length(p - q));
        // The file's meets, merged by the reader, are written as single
        // points: a plane re-cut through its meet moves by up to 1e-9 of the
        // stone's size, a vertex at a shallow meet a few times that.
        EXPECT_LT(best, 5e-9 * kDefaultWidthMm);
    }
}

}  // namespace
