// The diagram's layout: every piece of text inside the printable page of
// both A4 and Letter, and no two text boxes overlapping, for a brilliant
// and for a design with more tiers than the page holds.
#include "designs/design_sheet.hpp"
#include "designs/design_solid.hpp"
#include "designs/diagram.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/gemcad.hpp"
#include "fixture_text.hpp"
#include "solid/materials.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

using namespace cutting::host::designs;

// Every box must lie inside the page margins (to within 1e-9 mm of rounding), and each pair of
// boxes is tested once for overlap, so the check is quadratic in the number of boxes.
void ExpectLaidOut(const Diagram& d) {
    // Stops here on an empty diagram, because the loops below would pass with no boxes at all.
    ASSERT_FALSE(d.boxes.empty());
    for (std::size_t i = 0; i < d.boxes.size(); ++i) {
        const TextBox& a = d.boxes[i];
        EXPECT_GE(a.x, kPageMarginMm - 1e-9) << a.text;
        EXPECT_GE(a.y, kPageMarginMm - 1e-9) << a.text;
        EXPECT_LE(a.x + a.width, kPageWidthMm - kPageMarginMm + 1e-9) << a.text;
        EXPECT_LE(a.y + a.height, kPageHeightMm - kPageMarginMm + 1e-9) << a.text;
        for (std::size_t j = i + 1; j < d.boxes.size(); ++j)
            EXPECT_FALSE(Overlap(a, d.boxes[j])) << "'" << a.text << "' and '" << d.boxes[j].text << "'";
    }
    // The page fits A4 (210 × 297 mm) and Letter (215.9 × 279.4 mm).
    EXPECT_LE(kPageWidthMm, 210.0);
    // The width is checked against A4's 210 mm and the height against Letter's 279.4 mm, the
    // smaller of each, so one page fits both papers.
    EXPECT_LE(kPageHeightMm, 279.4);
    EXPECT_NE(d.svg.find("width=\"210mm\" height=\"279mm\""), std::string::npos);
}

// With designersSheet set, tiers come from the file's own lines through DesignSheet; otherwise
// AnalyseFacets finds them on a 96 gear. The title holds & and < so the SVG's escaping can be
// checked.
Diagram Draw(const std::string& text, bool designersSheet = false) {
    const Design design = ParseGemCad(text, "d.asc");
    const DesignSolid built = BuildDesignSolid(design);
    const FacetAnalysis a =
        designersSheet ? DesignSheet(design, built.solid, built.lineOfFace) : AnalyseFacets(built.solid, 96);
    // 2.417 is the refractive index that a designer's sheet prints as "n = 2.4170".
    const DiagramFigures f = MeasureFigures(built.solid, cutting::host::solid::kDiamondDensity, "diamond", 2.417);
    return RenderDiagram(built.solid, a, f, "A title & <more>", {"a subtitle"});
}

TEST(Diagram, TheBrilliantsLabelsAndTableNeverOverlap) {
    const Diagram d = Draw(designs_tests::FixtureText("tolkowsky.asc"));
    ExpectLaidOut(d);
    std::set<std::string> labelled;
    for (const TextBox& b : d.boxes)
        if (b.label) labelled.insert(b.text);
    EXPECT_EQ(labelled, (std::set<std::string>{"P1", "P2", "C1", "C2", "C3", "T"}));
    EXPECT_EQ(d.tableRows, 7);
    EXPECT_EQ(d.omittedTiers, 0);
    EXPECT_NE(d.svg.find("A title &amp; &lt;more&gt;"), std::string::npos);
}

TEST(Diagram, MoreTiersThanThePageHoldsAreCountedNotCrammed) {
    // Adds 120 tiers after the header lines. For example, k = 1 writes "a 10.500000 0.989900 2"
    // and k = 120 writes "a 70.000000 0.978000 25", since the index wraps modulo 96.
    std::string text = "GemCad 5.0\ng 96 0\na -0 0.5 96\na 90 1 3 27 51 75\na 0 0.5 96\n";
    for (int k = 1; k <= 120; ++k) {
        text += "a ";
        text += std::to_string(10 + k * 0.5);
        text += ' ';
        text += std::to_string(0.99 - k * 1e-4);
        text += ' ';
        text += std::to_string(k % 96 + 1);
        text += '\n';
    }
    for (const bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "the designer's sheet, a note on every tier" : "the facet analysis");
        std::string noted;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // rfind at position 0 matches only lines that begin with "a ", so only the sheet's
            // facet lines gain a note.
            if (sheet && line.rfind("a ", 0) == 0) line += " G Meet the girdle and the facet before";
            noted += line + "\n";
        }
        const Diagram d = Draw(noted, sheet);
        ExpectLaidOut(d);
        // The page cannot hold all of these tiers, so some must be left out and counted rather
        // than drawn.
        EXPECT_GT(d.omittedTiers, 0);
        if (sheet) {
            EXPECT_NE(d.svg.find("Meet the girdle and the facet before"), std::string::npos);
        }
    }
}

TEST(Diagram, ADesignersSheetShowsItsNamesNotesAndGearAsWritten) {
    const Diagram d = Draw(designs_tests::FixtureText("reversed-gear.asc"), true);
    ExpectLaidOut(d);
    EXPECT_EQ(d.tableRows, 7);
    EXPECT_EQ(d.omittedTiers, 0);
    std::set<std::string> labelled, text;
    // Puts each box's text into one of two sets, depending on whether the box is a label.
    for (const TextBox& b : d.boxes) (b.label ? labelled : text).insert(b.text);
    EXPECT_EQ(labelled, (std::set<std::string>{"1", "2", "A", "B", "C", "T"}));
    // Each note must appear exactly once, inside curly quotes.
    for (const char* note : {"\u201cFix girdle width.\u201d", "\u201cMeet A-girdle\u201d", "\u201c(Star: optional)\u201d"})
        EXPECT_EQ(text.count(note), 1u) << note;
    EXPECT_EQ(text.count("n = 2.4170, gear -96 offset 48.0"), 1u);
}

TEST(Diagram, IndexListsUseTwoDigitsOnSmallGears) {
    Tier t;
    t.facets.resize(2);
    t.facets[0].index = 3;
    t.facets[1].index = 96;
    // On a 96 gear the indices are padded to two digits, and on a 120 gear to three.
    EXPECT_EQ(IndexList(t, 96), "03-96");
    EXPECT_EQ(IndexList(t, 120), "003-096");
}

}  // namespace
