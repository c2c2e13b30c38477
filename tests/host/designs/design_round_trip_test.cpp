// Designs written and read back: the hand-written fixtures and the designs
// the facet analysis makes of their solids come back with the same planes,
// bit for bit, and the same solid.
#include "design_text_checks.hpp"
#include "designs/design_solid.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/gemcad.hpp"
#include "fixture_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

using namespace cutting::host::designs;

class FixtureRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(FixtureRoundTrip, TheFileReadsBackToTheSamePlanes) {
    const Design read = ParseGemCad(designs_tests::FixtureText(GetParam()), GetParam());
    designs_tests::ExpectExactRoundTrip(read);
}

TEST_P(FixtureRoundTrip, ItsSolidWrittenAsADesignReadsBackToTheSameSolid) {
    const DesignSolid built = BuildDesignSolid(ParseGemCad(designs_tests::FixtureText(GetParam()), GetParam()));
    const Design written = DesignFromAnalysis(AnalyseFacets(built.solid, kDefaultGear), built.solid, 2.417, {"again"});
    const Design back = designs_tests::ExpectExactRoundTrip(written);
    const DesignSolid again = BuildDesignSolid(back);
    EXPECT_TRUE(again.notes.empty());
    EXPECT_EQ(again.solid.vertices.size(), built.solid.vertices.size());
    EXPECT_EQ(again.solid.faces.size(), built.solid.faces.size());
    for (const auto& p : built.solid.vertices) {
        double best = 1e300;
        for (const auto& q : again.solid.vertices) best = std::min(best, Length(p - q));
        // Within the reader's merging of meets (the Tolkowsky design's are
        // written to 8 decimals): the analysis sees the merged solid, and
        // the planes written are re-cut through those merged points.
        EXPECT_LT(best, 5e-9 * kDefaultWidthMm);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureRoundTrip,
                         testing::Values("tolkowsky.asc", "brilliant-42-43.asc", "asymmetric.asc"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             std::string name;
                             for (const char* c = param.param; *c && *c != '.'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
