// Tier edits and re-meeting on round brilliant fixtures: the culet stays a
// point, every tier still cuts, the stone keeps its facets and vertices,
// and an edit that takes away a tier's meet point fails naming the tier.
#include "designs/design_error.hpp"
#include "designs/design_solid.hpp"
#include "designs/design_text.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/meet_points.hpp"
#include "designs/tier_edit.hpp"
#include "fixture_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace cutting::host;
using namespace cutting::host::designs;

Design Fixture(const std::string& name) { return ParseGemCad(designs_tests::FixtureText(name), name); }

const FacetLine& Line(const Design& design, const std::string& name) {
    return *std::find_if(design.facets.begin(), design.facets.end(), [&](const FacetLine& l) { return l.name == name; });
}

// The vertices every face of the tier touches: one for a culet point.
std::size_t VerticesSharedByTier(const DesignSolid& built, const Design& design, const std::string& tier) {
    std::vector<std::uint32_t> shared;
    bool first = true;
    for (std::size_t f = 0; f < built.solid.faces.size(); ++f) {
        if (design.facets[static_cast<std::size_t>(built.lineOfFace[f])].name != tier) continue;
        std::vector<std::uint32_t> loop = built.solid.faces[f].loop;
        std::sort(loop.begin(), loop.end());
        if (first) {
            shared = loop;
            first = false;
            continue;
        }
        std::vector<std::uint32_t> both;
        std::set_intersection(shared.begin(), shared.end(), loop.begin(), loop.end(), std::back_inserter(both));
        shared = both;
    }
    return shared.size();
}

// Every facet of a line whose plane passes within `tolerance` of a vertex
// made by earlier lines: the meet as the solid shows it.
double LargestMiss(const Design& design, const std::vector<std::optional<MeetPoint>>& meets) {
    double worst = 0.0;
    const std::vector<std::optional<MeetPoint>> now = FindMeetPoints(design, 1e-12);
    for (std::size_t l = 0; l < meets.size(); ++l)
        if (meets[l] && !now[l]) worst = std::max(worst, 1.0);
    return worst;
}

TEST(MeetPoints, RoundBrilliantTiersMeetWhatTheyWereCutTo) {
    const Design design = Fixture("tolkowsky.asc");
    const std::vector<std::optional<MeetPoint>> meets = FindMeetPoints(design);
    ASSERT_EQ(meets.size(), design.facets.size());
    // The pavilion mains are cut first: there is nothing to meet.
    EXPECT_FALSE(meets[0].has_value());
    // The girdle meets the lower girdle facets' points on the mains, the
    // upper girdle facets the mains, stars and girdle, the table the stars'
    // points. The lower girdle facets, the crown mains and the stars are cut
    // to a length: the point they end at is made by later tiers.
    for (const char* tier : {"P2", "C1", "C2"})
        EXPECT_FALSE(meets[static_cast<std::size_t>(&Line(design, tier) - design.facets.data())].has_value()) << tier;
    for (const char* tier : {"G1", "C3", "T"}) {
        const auto l = static_cast<std::size_t>(&Line(design, tier) - design.facets.data());
        ASSERT_TRUE(meets[l].has_value()) << tier;
        EXPECT_GE(meets[l]->through.size(), 3u) << tier;
        for (const FacetKey& key : meets[l]->through) EXPECT_LT(key.line, static_cast<int>(l)) << tier;
    }
}

TEST(MeetPoints, RemeetWithoutEditsChangesNoDistanceBeyondTheFilesDigits) {
    for (const char* name : {"tolkowsky.asc", "brilliant-42-43.asc"}) {
        const Design design = Fixture(name);
        Design again = design;
        Remeet(again, FindMeetPoints(design), 0);
        for (std::size_t l = 0; l < design.facets.size(); ++l)
            EXPECT_NEAR(again.facets[l].distance, design.facets[l].distance, 1e-6 * design.facets[l].distance)
                << name << " line " << l + 1;
        // Re-met planes pass through their meet points to the last bits.
        EXPECT_EQ(LargestMiss(again, FindMeetPoints(design)), 0.0) << name;
    }
}

struct EditCase {
    std::vector<std::string> edits;
    std::string changed;     // the tier whose angle must read as edited
    double angleDeg;
};

TEST(MeetPoints, EditedBrilliantKeepsEveryFacetAndItsCulet) {
    const Design original = Fixture("tolkowsky.asc");
    const DesignSolid before = BuildDesignSolid(original);
    const std::vector<EditCase> cases = {
        {{"P1:angle=41deg"}, "P1", -41.0},
        {{"P1:angle=40.5"}, "P1", -40.5},
        {{"P1:angle=41.5deg", "P2:angle=43deg"}, "P2", -43.0},
        {{"P2:angle=42.5deg"}, "P2", -42.5},
        {{"C1:angle=32deg"}, "C1", 32.0},
        {{"C1:angle=36deg", "P1:angle=41deg"}, "C1", 36.0},
        {{"C2:angle=20deg"}, "C2", 20.0},
        {{"C3:angle=42deg"}, "C3", 42.0},
        {{"P1:angle=0.7112rad"}, "P1", -0.7112 * 180.0 / 3.14159265358979323846},
    };
    for (const EditCase& c : cases) {
        const std::string label = c.edits.front();
        Design design = original;
        EditDesign(design, {c.edits, true});
        EXPECT_DOUBLE_EQ(Line(design, c.changed).angleDeg, c.angleDeg) << label;
        const DesignSolid after = BuildDesignSolid(design);
        EXPECT_TRUE(after.notes.empty()) << label << ": " << (after.notes.empty() ? "" : after.notes.front());
        EXPECT_EQ(after.solid.faces.size(), before.solid.faces.size()) << label;
        EXPECT_EQ(VerticesSharedByTier(after, design, "P1"), 1u) << label << ": the culet is no longer a point";
        EXPECT_TRUE(after.solid.convex && after.solid.closed) << label;
    }
}

TEST(MeetPoints, WithoutMeetingOnlyTheEditedTierMoves) {
    const Design original = Fixture("tolkowsky.asc");
    Design design = original;
    EditDesign(design, {{"C1:angle=33deg"}, false});
    for (std::size_t l = 0; l < design.facets.size(); ++l)
        EXPECT_EQ(design.facets[l].distance, original.facets[l].distance) << design.facets[l].name;
    // Met again, the star facets and the table follow the crown mains.
    Design met = original;
    EditDesign(met, {{"C1:angle=33deg"}, true});
    EXPECT_NE(Line(met, "T").distance, Line(original, "T").distance);
    EXPECT_NE(Line(met, "C3").distance, Line(original, "C3").distance);
}

TEST(MeetPoints, DistanceAndIndexEdits) {
    const Design original = Fixture("tolkowsky.asc");
    const double unitMm = BuildDesignSolid(original).unitMm;
    {
        // A distance given is kept; in mm it is the design's millimetres.
        Design design = original;
        EditDesign(design, {{"T:distance=0.35"}, true});
        EXPECT_EQ(Line(design, "T").distance, 0.35);
        Design inMm = original;
        EditDesign(inMm, {{"G1:distance=" + ExactNumber(1.01 * unitMm) + "mm"}, true});
        EXPECT_NEAR(Line(inMm, "G1").distance, 1.01, 1e-12);
        EXPECT_TRUE(BuildDesignSolid(inMm).notes.empty());
    }
    {
        // The table as a flat facet on another index stays the same table.
        Design design = original;
        EditDesign(design, {{"T:index=48"}, true});
        EXPECT_EQ(Line(design, "T").indices, std::vector<double>{48});
        EXPECT_EQ(BuildDesignSolid(design).solid.faces.size(), BuildDesignSolid(original).solid.faces.size());
    }
}

TEST(MeetPoints, AnEditThatLosesAMeetPointNamesTheTier) {
    // Lower girdle facets moved off the mains' teeth no longer make the
    // points the girdle was cut to.
    Design design = Fixture("tolkowsky.asc");
    try {
        EditDesign(design, {{"P2:index=2,8,14,20,26,32,38,44,50,56,62,68,74,80,86,92"}, true});
        FAIL() << "the girdle's meet point is gone, yet the edit passed";
    } catch (const DesignError& e) {
        EXPECT_NE(std::string(e.what()).find("tier 'G1'"), std::string::npos) << e.what();
    }
}

TEST(TierEdits, MalformedEditsAndUnknownTiersAreRefused) {
    const Design original = Fixture("tolkowsky.asc");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"P1=41", "expected NAME:angle=DEG"},
        {":angle=41", "the tier's name is missing"},
        {"P1:angle=forty", "'forty' is not a number"},
        {"P1:angle=95deg", "at most 90 degrees"},
        {"P1:angle=41mm", "'41mm' is not a number"},
        {"G1:distance=-1", "must be positive"},
        {"G1:distance=0", "must be positive"},
        {"T:index=", "no index given"},
        {"T:index=4,,5", "is not a number"},
        {"T:index=97", "beyond the gear's 96 teeth"},
        {"X9:angle=41", "names no tier of the design (its tiers: P1, P2, G1, C1, C2, C3, T)"},
    };
    for (const auto& [edit, message] : cases) {
        Design design = original;
        try {
            EditDesign(design, {{edit}, true});
            ADD_FAILURE() << edit << " was taken";
        } catch (const DesignError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << edit << ": " << e.what();
        }
    }
}

TEST(TierEdits, TheFootnoteSaysWhatChanged) {
    Design design = Fixture("tolkowsky.asc");
    EditDesign(design, {{"P1:angle=41deg", "C1:angle=33deg"}, true});
    ASSERT_FALSE(design.footnotes.empty());
    EXPECT_EQ(design.footnotes.back(), "cutting-host: edited P1:angle=41deg, C1:angle=33deg; the later tiers re-met");
    const Design back = ParseGemCad(WriteGemCad(design), "");
    EXPECT_EQ(back.facets.size(), design.facets.size());
    for (std::size_t l = 0; l < design.facets.size(); ++l) EXPECT_EQ(back.facets[l].distance, design.facets[l].distance);
}

}  // namespace
