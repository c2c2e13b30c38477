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

#include <cmath>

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
    ASSERT_TRUE(p.crownAngleDeg);
    EXPECT_NEAR(*p.crownAngleDeg, 34.5, 1e-6);
    EXPECT_NEAR(p.girdleThicknessPct, 1.0, 0.01);
    EXPECT_TRUE(p.closed);
    EXPECT_TRUE(p.convex);
    // 8 + 16 pavilion, 16 girdle, 8 + 8 + 16 crown facets and the table.
    EXPECT_EQ(built.solid.faces.size(), 73u);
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
        EXPECT_LT(best, 1e-9 * kDefaultWidthMm);
    }
}

}  // namespace
