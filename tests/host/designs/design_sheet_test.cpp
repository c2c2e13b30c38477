// A design's own sheet: the file's lines as tiers, in the file's order, with
// the designer's names and notes and the indices as written, every facet on
// the plane its written index gives; names for unnamed lines; lines that
// cut nothing kept; another gear asked for.
#include "designs/design_sheet.hpp"
#include "designs/design_solid.hpp"
#include "designs/gemcad.hpp"
#include "fixture_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace cutting::host::designs;

// Builds each design's solid and passes the design, the solid and its lineOfFace (the facet line
// each face came from) to DesignSheet, then compares the sheet with the file. The sheet must hold
// one tier per facet line, in file order, carrying that line's number, note, indices and distance,
// and each facet's face must match the plane of its written angle and index. Further tests clear
// or split names, insert a line that cuts nothing, and ask for another gear.
Design Fixture(const std::string& name) { return ParseGemCad(designs_tests::FixtureText(name), name); }

// Builds the solid first, since the sheet needs its faces and lineOfFace; an empty regear keeps
// the design's gear, and a value such as 80 asks for that gear instead.
FacetAnalysis SheetOf(const Design& design, std::optional<int> regear = std::nullopt) {
    const DesignSolid built = BuildDesignSolid(design);
    return DesignSheet(design, built.solid, built.lineOfFace, regear);
}

std::vector<std::string> Names(const FacetAnalysis& sheet) {
    std::vector<std::string> names;
    for (const Tier& tier : sheet.tiers) names.push_back(tier.name);
    return names;
}

TEST(DesignSheet, EveryFacetLiesOnThePlaneItsWrittenIndexGives) {
    for (const char* name : {"reversed-gear.asc", "tolkowsky.asc", "asymmetric.asc", "brilliant-42-43.asc"}) {
        SCOPED_TRACE(name);
        const Design design = Fixture(name);
        const DesignSolid built = BuildDesignSolid(design);
        const FacetAnalysis sheet = DesignSheet(design, built.solid, built.lineOfFace);
        EXPECT_EQ(sheet.gear, design.gear);
        EXPECT_EQ(sheet.gearOffset, design.gearOffset);
        ASSERT_EQ(sheet.tiers.size(), design.facets.size());
        std::size_t facets = 0;
        for (std::size_t t = 0; t < sheet.tiers.size(); ++t) {
            const Tier& tier = sheet.tiers[t];
            const FacetLine& line = design.facets[t];
            EXPECT_EQ(tier.line, line.line);
            EXPECT_EQ(tier.note, line.instruction);
            EXPECT_EQ(tier.indices, line.indices);
            EXPECT_EQ(tier.distance, line.distance);
            if (!line.name.empty()) {
                EXPECT_EQ(tier.name, line.name);
            }
            for (const FacetInfo& f : tier.facets) {
                // The written angle and the azimuth of the facet's fractional index give the plane
                // the file meant; for unit normals, a dot product within 1e-12 of 1 puts the face
                // on that plane, facing the same way.
                const auto normal = FacetNormal(line.angleDeg, AzimuthOfIndex(f.fractionalIndex, design.gear));
                EXPECT_NEAR(Dot(normal, built.solid.faces[static_cast<std::size_t>(f.face)].normal), 1.0, 1e-12)
                    << tier.name << " index " << f.fractionalIndex;
            }
            facets += tier.facets.size();
        }
        // Summed over all tiers, the sheet holds as many facets as the solid has faces.
        EXPECT_EQ(facets, built.solid.faces.size());
    }
}

TEST(DesignSheet, UnnamedLinesTakeTheDerivedNameUnlessItIsTaken) {
    Design design = Fixture("tolkowsky.asc");
    for (FacetLine& line : design.facets) line.name.clear();
    EXPECT_EQ(Names(SheetOf(design)), (std::vector<std::string>{"P1", "P2", "G1", "C1", "C2", "C3", "T"}));

    // The pavilion mains split over two lines: the second is named by its line.
    FacetLine second = design.facets[0];
    second.indices = {48, 60, 72, 84};
    second.line = 99;
    design.facets[0].indices = {96, 12, 24, 36};
    design.facets.insert(design.facets.begin() + 1, second);
    const FacetAnalysis sheet = SheetOf(design);
    EXPECT_EQ(Names(sheet), (std::vector<std::string>{"P1", "line 99", "P2", "G1", "C1", "C2", "C3", "T"}));
    // Names the sheet supplies, the line-number fallback included, leave named false.
    for (const Tier& tier : sheet.tiers) EXPECT_FALSE(tier.named) << tier.name;
}

TEST(DesignSheet, ALineThatCutsNothingStaysWithItsIndices) {
    Design design = Fixture("tolkowsky.asc");
    const FacetLine outside{30.0, 5.0, {3, 51}, "X", "Optional", 0};  // far beyond the crown
    // Inserted after C1, so it becomes the fifth of eight tiers: a crown tier with no facets.
    design.facets.insert(design.facets.begin() + 4, outside);
    const FacetAnalysis sheet = SheetOf(design);
    ASSERT_EQ(sheet.tiers.size(), 8u);
    const Tier& x = sheet.tiers[4];
    EXPECT_EQ(x.name, "X");
    EXPECT_EQ(x.kind, TierKind::Crown);
    EXPECT_TRUE(x.facets.empty());
    EXPECT_EQ(x.indices, (std::vector<double>{3, 51}));
    EXPECT_EQ(x.note, "Optional");
    EXPECT_EQ(x.cue, "cut to depth");
}

TEST(DesignSheet, AnotherGearKeepsTheNamesAndNotes) {
    const Design design = Fixture("reversed-gear.asc");
    // Regearing to 80 recomputes the indices and sets the offset to 0, while names and notes stay
    // with their lines.
    const FacetAnalysis sheet = SheetOf(design, 80);
    EXPECT_EQ(sheet.gear, 80);
    EXPECT_EQ(sheet.gearOffset, 0.0);
    EXPECT_EQ(Names(sheet), (std::vector<std::string>{"1", "2", "G1", "A", "B", "C", "T"}));
    EXPECT_EQ(sheet.tiers[2].note, "Fix girdle width.");
    // The crown mains, every 45 degrees, are every tenth tooth of 80.
    EXPECT_EQ(sheet.tiers[3].indices, (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80}));
}

}  // namespace
