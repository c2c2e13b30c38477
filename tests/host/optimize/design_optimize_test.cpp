// A design's tiers optimised as a faceter retargets a design: a round
// brilliant written for quartz, searched for diamond over its pavilion and
// crown mains, ends brighter and nearer a diamond's classic angles, with
// every tier still cut and the designer's names and notes kept.
#include "core/errors.hpp"
#include "designs/design_solid.hpp"
#include "designs/gemcad.hpp"
#include "optimize/design_optimize.hpp"
#include "solid/materials.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace cutting::host;
using namespace cutting::host::optimize;

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

designs::Design QuartzBrilliant() {
    std::ifstream in(std::string(DESIGN_FIXTURES) + "/brilliant-42-43.asc", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    designs::Design design = designs::ParseGemCad(text.str(), "brilliant-42-43.asc");
    design.refractiveIndex = 1.5443;
    // As our own writer writes it, read back.
    return designs::ParseGemCad(designs::WriteGemCad(design), "quartz.asc");
}

// How far an angle lies outside [low, high].
double Outside(double angle, double low, double high) { return std::max({0.0, low - angle, angle - high}); }

double Angle(const designs::Design& design, const std::string& tier) {
    for (const designs::FacetLine& line : design.facets)
        if (line.name == tier) return std::fabs(line.angleDeg);
    return NAN;
}

TEST(DesignOptimize, QuartzBrilliantRetargetedForDiamond) {
    const designs::Design quartz = QuartzBrilliant();
    OptimizeRequest request;
    request.vary = {"P1", "C1"};
    request.tilts = "10:10";
    request.starts = 1;
    request.threads = 2;
    request.evaluationsPerStart = 40;
    request.searchSize = 32;
    request.confirmSize = 64;
    request.index = solid::FindMaterial("diamond")->index;

    const DesignOptimizeResult result = OptimizeDesign(quartz, request);
    const OptimizeReport& report = result.report;
    ASSERT_EQ(report.outcome, OptimizeOutcome::Found);
    EXPECT_GT(report.meritAfter, report.meritBefore);

    const double pavilionBefore = report.before[0] * kDegrees, pavilionAfter = report.after[0] * kDegrees;
    const double crownBefore = report.before[1] * kDegrees, crownAfter = report.after[1] * kDegrees;
    EXPECT_LT(Outside(pavilionAfter, 40.0, 42.0), Outside(pavilionBefore, 40.0, 42.0)) << pavilionAfter;
    EXPECT_LT(Outside(crownAfter, 31.0, 36.0), Outside(crownBefore, 31.0, 36.0)) << crownAfter;

    // The design written is the one reported: every tier cut, the
    // designer's names and notes in the file's order, a footnote saying
    // what changed.
    const designs::Design& after = result.design;
    EXPECT_NEAR(Angle(after, "P1"), pavilionAfter, 1e-9);
    EXPECT_NEAR(Angle(after, "C1"), crownAfter, 1e-9);
    EXPECT_TRUE(designs::BuildDesignSolid(after).notes.empty());
    ASSERT_EQ(after.facets.size(), quartz.facets.size());
    for (std::size_t l = 0; l < after.facets.size(); ++l) {
        EXPECT_EQ(after.facets[l].name, quartz.facets[l].name);
        EXPECT_EQ(after.facets[l].instruction, quartz.facets[l].instruction);
    }
    ASSERT_FALSE(after.footnotes.empty());
    EXPECT_NE(after.footnotes.back().find("P1: 43 -> "), std::string::npos) << after.footnotes.back();
    EXPECT_EQ(after.titles, quartz.titles);
}

TEST(DesignOptimize, TiersThatCannotBeVariedAreRefusedByName) {
    const designs::Design quartz = QuartzBrilliant();
    EXPECT_EQ(DefaultDesignTiers(quartz), (std::vector<std::string>{"P1", "P2", "C1", "C2", "C3"}));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"T", "tier 'T' lies at 0 degrees"},
        {"G1", "tier 'G1' lies at 90 degrees"},
        {"X", "no tier 'X' (tiers to vary: P1, P2, C1, C2, C3)"},
        {"P1=44:40", "the low bound is not below the high one"},
        {"P1=40", "expected TIER or TIER=LOW:HIGH"},
    };
    for (const auto& [vary, message] : cases) {
        OptimizeRequest request;
        request.vary = {vary};
        try {
            OptimizeDesign(quartz, request);
            ADD_FAILURE() << vary << " was taken";
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << vary << ": " << e.what();
        }
    }
}

}  // namespace
