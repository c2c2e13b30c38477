// Planes re-fitted through the meets of the planes cut before them: a
// square stone whose culet and girdle corners are meets of four facets,
// one pavilion main written a hair off its meet, as a fit to a solid's
// faces leaves it.
#include "designs/design_solid.hpp"
#include "designs/gemcad.hpp"
#include "designs/meet_fit.hpp"
#include "incremental_cutter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace cutting::host::designs;

// Four pavilion mains to a culet point, four girdle facets over them, a
// table: 9 vertices (the culet and the four girdle corners joined by four
// facets each), 9 faces.
Design SquareStone(double offMeet) {
    Design design;
    design.facets.push_back({-41.0, 0.66, {96, 24, 48}, "P1", "", 0});
    design.facets.push_back({-41.0, 0.66 + offMeet, {72}, "P1", "", 0});
    design.facets.push_back({90.0, 1.0, {96, 24, 48, 72}, "G", "", 0});
    design.facets.push_back({0.0, 0.3, {96}, "T", "", 0});
    return design;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(MeetFit, AMainOffItsMeetIsBroughtBackForAReaderWithAbsoluteTolerances) {
    const Design off = SquareStone(3e-11);
    const designs_tests::CutResult before = designs_tests::CutIncrementally(off, 1e-12);
    EXPECT_NE(before.vertices, 9u) << "the fixture shows the micro-edge";

    const Design fitted = FitPlanesThroughMeets(off);
    for (const double tolerance : {1e-12, 1e-10}) {
        const designs_tests::CutResult cut = designs_tests::CutIncrementally(fitted, tolerance);
        EXPECT_EQ(cut.failure, "") << tolerance;
        EXPECT_EQ(cut.vertices, 9u) << tolerance;
        EXPECT_EQ(cut.faces, 9u) << tolerance;
    }
    // Every facet keeps its tier, and moves no further than the miss; the
    // table stays flat.
    const std::vector<Plane> was = DesignPlanes(off), now = DesignPlanes(fitted);
    ASSERT_EQ(now.size(), was.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_LT(Length(now[i].normal - was[i].normal), 1e-9) << i;
        EXPECT_NEAR(now[i].distance, was[i].distance, 1e-9) << i;
    }
    ASSERT_FALSE(fitted.facets.empty());
    EXPECT_EQ(fitted.facets.back().name, "T");
    EXPECT_TRUE(SameBits(fitted.facets.back().angleDeg, 0.0));
    for (const FacetLine& line : fitted.facets) EXPECT_FALSE(line.name.empty());
}

TEST(MeetFit, PlanesThatMeetAlreadyStayWhereTheyAre) {
    const Design exact = SquareStone(0.0);
    const Design fitted = FitPlanesThroughMeets(exact);
    EXPECT_EQ(designs_tests::CutIncrementally(fitted, 1e-12).vertices, 9u);
    // The culet is a meet of the three mains before the fourth: the fourth
    // stays at its distance, within the rounding of that meet.
    EXPECT_NEAR(DesignPlanes(fitted)[3].distance, 0.66, 1e-15);
    EXPECT_EQ(BuildDesignSolid(fitted).solid.vertices.size(), 9u);
}

}  // namespace
