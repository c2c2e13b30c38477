// Hostile design files: each gets a clear error (DesignError, with the file
// and line where one is to blame) or a correct solid, and never a crash.
#include "designs/design_error.hpp"
#include "designs/design_solid.hpp"
#include "designs/gemcad.hpp"
#include "fixture_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace cutting::host::designs;

// solid is true only when both parsing and building succeeded; otherwise error holds the
// DesignError's message. Other exceptions are not caught here.
struct Outcome {
    bool solid = false;
    std::string error;
    DesignSolid built;
};

Outcome Open(const std::string& text) {
    Outcome o;
    try {
        // The name given here prefixes every located error, as in hostile.asc:5.
        o.built = BuildDesignSolid(ParseGemCad(text, "hostile.asc"));
        o.solid = true;
    } catch (const DesignError& e) {
        o.error = e.what();
    }
    return o;
}

void ExpectCorrectSolid(const Outcome& o) {
    // ASSERT stops at a failed build and prints its message.
    ASSERT_TRUE(o.solid) << o.error;
    EXPECT_TRUE(o.built.solid.closed);
    EXPECT_TRUE(o.built.solid.convex);
    EXPECT_GT(o.built.solid.volume, 0.0);
}

const std::string kHeader = "GemCad 5.0\ng 96 0.0\ny 4 y\nI 1.54\n";
// A box: pavilion culet, four girdle facets and a table.
const std::string kBox = "a -0 0.5 96\na 90 1 96 24 48 72\na 0 0.5 96\n";

TEST(HostileFiles, EveryTruncationIsAnErrorOrASolid) {
    const std::string text = designs_tests::FixtureText("tolkowsky.asc");
    int solids = 0;
    // Prefixes are taken every third length, starting from the empty text. Each cut-off file must
    // give either a closed solid or a non-empty message.
    for (std::size_t n = 0; n <= text.size(); n += 3) {
        const Outcome o = Open(text.substr(0, n));
        if (o.solid) {
            ++solids;
            EXPECT_TRUE(o.built.solid.closed);
        } else {
            EXPECT_FALSE(o.error.empty());
        }
    }
    EXPECT_GT(solids, 0);
}

TEST(HostileFiles, HugeNumbersAreRefusedWithTheirLine) {
    EXPECT_EQ(Open(kHeader + "a 41 1e308 3\n").error,
              "hostile.asc:5: expected a distance (a number from -1e+06 to 1e+06), found '1e308'");
    EXPECT_EQ(Open(kHeader + "a 41 1 1e300\n").error, "hostile.asc:5: expected an index (a finite number), found '1e300'");
    EXPECT_EQ(Open("GemCad 5.0\ng 99999999999 0\n" + kBox).error,
              "hostile.asc:2: expected the gear's number of teeth (a whole number from -1000 to 1000), found '99999999999'");
    // An index of five thousand digits is refused with some message.
    EXPECT_NE(Open(kHeader + "a 41 1 3 " + std::string(5000, '9') + "\n").error, "");
    // Large but finite: a box a hundred thousand units wide is still a box.
    ExpectCorrectSolid(Open(kHeader + "a -0 1e5 96\na 90 1e5 96 24 48 72\na 0 1e5 96\n"));
}

TEST(HostileFiles, NotANumberIsRefused) {
    EXPECT_EQ(Open(kHeader + "a nan 1 3\n").error,
              "hostile.asc:5: expected an angle in degrees (a number from -90 to 90), found 'nan'");
    EXPECT_EQ(Open(kHeader + "a 41 inf 3\n").error,
              "hostile.asc:5: expected a distance (a number from -1e+06 to 1e+06), found 'inf'");
    EXPECT_EQ(Open(kHeader + "a 41 1 -nan\n").error, "hostile.asc:5: expected an index (a finite number), found '-nan'");
}

TEST(HostileFiles, AFacetThroughTheCentreHalvesTheStone) {
    const Outcome whole = Open(kHeader + kBox + "F cutting-host: 1 unit = 1 mm\n");
    // The extra vertical facet at distance 0 on index 48 passes through the centre and keeps half
    // of the box.
    const Outcome half = Open(kHeader + kBox + "a 90 0 48\nF cutting-host: 1 unit = 1 mm\n");
    ExpectCorrectSolid(whole);
    ExpectCorrectSolid(half);
    EXPECT_NEAR(half.built.solid.volume, whole.built.solid.volume / 2.0, 1e-12);
    // Every facet through the centre bounds nothing.
    EXPECT_NE(Open(kHeader + "a 41 0 3 27 51 75\na -41 0 3 27 51 75\n").error, "");
}

TEST(HostileFiles, AMissingPavilionLeavesTheSolidUnbounded) {
    // Every facet here has angle 90, 41 or 0, so nothing closes the stone below.
    const Outcome o = Open(kHeader + "a 90 1 96 24 48 72\na 41 1.2 96 24 48 72\na 0 0.5 96\n");
    EXPECT_EQ(o.error,
              "the facets do not close a bounded solid: it is open towards -z (below: is the pavilion missing?)");
}

TEST(HostileFiles, TenThousandFacetsMakeACorrectSolid) {
    std::string text = kHeader;
    int facets = 0;
    // There are 105 tiers from -88.4 to 88.4 degrees in steps of 1.7, each on all 96 indices at
    // distance 1, for 10080 facets. The k = 0 tier repeats one flat plane 96 times.
    for (int k = -52; k <= 52; ++k) {
        const double angle = k * 1.7;
        text += "a ";
        text += std::to_string(angle);
        text += " 1";
        for (int i = 1; i <= 96; ++i) {
            text += ' ';
            text += std::to_string(i);
        }
        text += "\n";
        facets += 96;
    }
    text += "a 90 1.0001 3 27 51 75\n";
    ASSERT_GT(facets, 10000);
    const Outcome o = Open(text);
    ExpectCorrectSolid(o);
    EXPECT_GT(o.built.solid.faces.size(), 5000u);
    // More than the reader takes is refused.
    std::string tooMany = kHeader + "a 41 1";
    // One line naming kMaxFacets + 1 indices goes over the reader's limit by exactly one.
    for (std::size_t i = 0; i <= kMaxFacets; ++i) tooMany += " 3";
    EXPECT_EQ(Open(tooMany + "\n").error, "hostile.asc:5: more than 20000 facets");
}

TEST(HostileFiles, NonAsciiBytesAreTextOrAnError) {
    // Windows-1252 degrees and a stray control byte in the title; UTF-8 in a name.
    const Outcome o = Open("GemCad 5.0\nH 41\xB0 Stern \x01 design\n" + kBox + "a 45 0.9 12 n \xC3\xA9toile\n");
    ExpectCorrectSolid(o);
    const Design d = ParseGemCad("GemCad 5.0\nH 41\xB0 Stern \x01 design\n" + kBox + "a 45 0.9 12 n \xC3\xA9toile\n", "x.asc");
    // The Windows-1252 degree byte is read as U+00B0 in UTF-8 and the control byte as a space,
    // which leaves three spaces between the words. The valid UTF-8 in the name is kept as it is.
    EXPECT_EQ(d.titles.front(), "41\xC2\xB0 Stern   design");
    EXPECT_EQ(d.facets.back().name, "\xC3\xA9toile");
    EXPECT_EQ(Open(kHeader + "a 4\xFF 1 3\n").error,
              "hostile.asc:5: expected an angle in degrees (a number from -90 to 90), found '4\xC3\xBF'");
    // The explicit length keeps the NUL bytes in the string. A UTF-16 byte-order mark and NULs
    // after the first line are both refused.
    EXPECT_NE(Open(std::string("\xFF\xFE" "G\0e\0m\0", 8)).error, "");
    EXPECT_NE(Open(std::string("GemCad 5.0\n\0\0\0", 14)).error, "");
}

}  // namespace
