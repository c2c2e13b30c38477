// The GemCad text reader on what published files contain, and the writer's
// round trip.
#include "designs/design_error.hpp"
#include "designs/design_solid.hpp"
#include "designs/gemcad.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

using namespace cutting::host::designs;

// Returns the parse error's message for a file named x.asc, or an empty string when the text
// parses.
std::string ErrorOf(const std::string& text) {
    try {
        ParseGemCad(text, "x.asc");
    } catch (const DesignError& e) {
        return e.what();
    }
    return "";
}

TEST(GemCadReader, ReadsTheRecordsOfAPublishedFile) {
    // Mixes what such files carry: a byte-order mark, CRLF endings, "g96" without a space, a ';'
    // comment line, indices continued on the next line and an instruction on its own G line.
    const Design d = ParseGemCad(
        "\xEF\xBB\xBFGemCad 5.0\r\n"
        "g96 0.0\r\n"
        "y 8 y\r\n"
        "I 1.54\r\n"
        "H Test design\r\n"
        "H by somebody\r\n"
        "; a comment\r\n"
        "a -42.000000 0.60000000 96 n P1 84 72\r\n"
        "60 48 36 24 12\r\n"
        "G Cut to the centre\r\n"
        "a 0 -0.25 96 n C\r\n"
        "a 41.5 0.8 03 09.5 n c1 G meet\r\n"
        "F For small stones\r\n",
        "test.asc");
    // The version is the text after "GemCad".
    EXPECT_EQ(d.version, "5.0");
    EXPECT_EQ(d.gear, 96);
    EXPECT_EQ(d.symmetry, 8);
    EXPECT_TRUE(d.mirror);
    EXPECT_DOUBLE_EQ(d.refractiveIndex, 1.54);
    EXPECT_EQ(d.titles, (std::vector<std::string>{"Test design", "by somebody"}));
    ASSERT_EQ(d.facets.size(), 3u);
    // The bare number line after the first facet line extends its indices: 96, 84 and 72 from the
    // a line, then 60 down to 12.
    EXPECT_EQ(d.facets[0].indices, (std::vector<double>{96, 84, 72, 60, 48, 36, 24, 12}));
    EXPECT_EQ(d.facets[0].name, "P1");
    // The standalone G line attaches to the facet line before it.
    EXPECT_EQ(d.facets[0].instruction, "Cut to the centre");
    EXPECT_EQ(d.facets[0].line, 8);
    // A culet written as angle 0 with a negative distance: pavilion side.
    EXPECT_TRUE(std::signbit(d.facets[1].angleDeg));
    EXPECT_DOUBLE_EQ(d.facets[1].distance, 0.25);
    // Leading zeros read as plain decimals (03 is 3, 09.5 is 9.5), and the G inside the facet line
    // gives the instruction "meet".
    EXPECT_EQ(d.facets[2].indices, (std::vector<double>{3, 9.5}));
    EXPECT_EQ(d.facets[2].instruction, "meet");
    EXPECT_EQ(d.footnotes, (std::vector<std::string>{"For small stones"}));
    // No footnote has the unit form, so unitMm stays unset.
    EXPECT_FALSE(d.unitMm);
}

// Errors about the whole file carry only the name, while errors on a line carry name:line. Each
// message names what was expected and what was found.
TEST(GemCadReader, NamesTheLineAndWhatWasExpected) {
    EXPECT_EQ(ErrorOf("solid cube\nfacet normal 0 0 1\n"),
              "x.asc: not a GemCad text design: its first line should read 'GemCad' and a version");
    EXPECT_EQ(ErrorOf(""), "x.asc: not a GemCad text design: the file is empty");
    EXPECT_EQ(ErrorOf("GemCad 5.0\ng 96 0\n"), "x.asc: no facet lines ('a angle distance index ... n name')");
    // Distances must lie within ±1e6, angles within ±90 and the refractive index from 1 to 10; a
    // value outside these ranges, or not a number, is reported at its line.
    EXPECT_EQ(ErrorOf("GemCad 5.0\ng 96 0\na 41 abc 3\n"),
              "x.asc:3: expected a distance (a number from -1e+06 to 1e+06), found 'abc'");
    EXPECT_EQ(ErrorOf("GemCad 5.0\na 41\n"), "x.asc:2: expected 'a ANGLE DISTANCE INDEX...': an angle and a distance");
    EXPECT_EQ(ErrorOf("GemCad 5.0\na 41 1\n"), "x.asc:2: expected at least one index after the angle and the distance");
    EXPECT_EQ(ErrorOf("GemCad 5.0\na 95 1 3\n"),
              "x.asc:2: expected an angle in degrees (a number from -90 to 90), found '95'");
    EXPECT_EQ(ErrorOf("GemCad 5.0\na 41 1 3 n\n"), "x.asc:2: expected a facet name after 'n'");
    // A token after the indices that is not a number must start 'n' or 'G'.
    EXPECT_EQ(ErrorOf("GemCad 5.0\na 41 1 3 x7\n"),
              "x.asc:2: expected an index, 'n NAME' or 'G instruction', found 'x7'");
    EXPECT_EQ(ErrorOf("GemCad 5.0\nwhat\n"), "x.asc:2: expected a record (GemCad, g, y, I, H, F or a), found 'what'");
    // A gear of 0 is rejected at its own line even though a valid facet follows.
    EXPECT_EQ(ErrorOf("GemCad 5.0\ng 0 0\na 41 1 3\n"), "x.asc:2: expected the gear's number of teeth, found 0");
    EXPECT_EQ(ErrorOf("GemCad 5.0\ny 8 q\na 41 1 3\n"), "x.asc:2: expected the mirror flag 'y' or 'n', found 'q'");
    EXPECT_EQ(ErrorOf("GemCad 5.0\nI nan\na 41 1 3\n"),
              "x.asc:2: expected the refractive index (a number from 1 to 10), found 'nan'");
}

TEST(GemCadReader, TakesWhatHandWrittenFilesContain) {
    // A table without an index, more title lines than the format's four,
    // footnotes between the facets.
    const Design d = ParseGemCad("GemCad 5.0\nH one\nH two\nH three\nH four\nH five\n"
                                 "a 0.00 0.34 n T\nF a note\na -0 0.1 n C\n",
                                 "hand.asc");
    // All five titles are kept; the four-title limit applies only when writing.
    EXPECT_EQ(d.titles, (std::vector<std::string>{"one", "two", "three", "four", "five"}));
    ASSERT_EQ(d.facets.size(), 2u);
    // A facet line with no index reads back with an empty index list.
    EXPECT_TRUE(d.facets[0].indices.empty());
    // "-0" as an angle keeps its sign, marking the culet on the pavilion side.
    EXPECT_TRUE(std::signbit(d.facets[1].angleDeg));
    EXPECT_EQ(d.footnotes, (std::vector<std::string>{"a note"}));
}

TEST(GemCadReader, TakesTheCorpusQuirks) {
    struct Case {
        const char* what;
        std::string lines;  // after the header
        int gear;
        int symmetry;
        bool mirror;
        double angle;       // of the one facet line
        double distance;
        std::string note;   // the reader's note, if any
    };
    // Each body follows "GemCad 5.0", so its lines count from 2. Where no y line is given, the
    // expected symmetry is 1 and the mirror off.
    const std::vector<Case> cases = {
        {"the mirror glued to the symmetry", "g 96 0\ny8y\na -41 0.9 3\n", 96, 8, true, -41, 0.9, ""},
        {"the mirror glued, upper case", "g 96 0\ny6N\na -41 0.9 3\n", 96, 6, false, -41, 0.9, ""},
        {"a U+2212 minus", "g \u221296 0\ny 1 n\na \u221241 0.9 3\n", -96, 1, false, -41, 0.9, ""},
        {"a glued U+2212 minus", "g96 0\na\u221241 0.9 3\n", 96, 1, false, -41, 0.9, ""},
        {"a gear line without its g", "96 0.0\ny 4 y\na -41 0.9 3\n", 96, 4, true, -41, 0.9, ""},
        {"a bare gear of 64", "64\na -41 0.9 3\n", 64, 1, false, -41, 0.9, ""},
        {"a negative distance on a tilted facet", "g 96 0\na -41 -0.9 3\n", 96, 1, false, -41, 0.9,
         "line 3: the negative distance -0.9 of the facet at -41 degrees is read as 0.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Design d = ParseGemCad("GemCad 5.0\n" + c.lines, "");
        EXPECT_EQ(d.gear, c.gear);
        EXPECT_EQ(d.symmetry, c.symmetry);
        EXPECT_EQ(d.mirror, c.mirror);
        ASSERT_EQ(d.facets.size(), 1u);
        // Angle and distance are compared exactly, so a U+2212 minus must yield the same double as
        // an ASCII one.
        EXPECT_EQ(d.facets[0].angleDeg, c.angle);
        EXPECT_EQ(d.facets[0].distance, c.distance);
        // Only the negative-distance case leaves a note, giving its line and both values.
        EXPECT_EQ(d.notes, c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
    }
    // The note goes with the solid's notes, where every front end shows them.
    const Design negative = ParseGemCad("GemCad 5.0\ng 96 0\na -0 0.5 96\na 90 -1 96 24 48 72\na 0 0.5 96\n", "");
    const DesignSolid built = BuildDesignSolid(negative);
    ASSERT_FALSE(built.notes.empty());
    EXPECT_EQ(built.notes.front(), "line 4: the negative distance -1 of the facet at 90 degrees is read as 1");
    // The solid still closes, so the note reports how a value was read, not a failure.
    EXPECT_TRUE(built.solid.closed);
    // A bare number after a facet line is still an index, not a gear.
    EXPECT_EQ(ParseGemCad("GemCad 5.0\na -41 0.9 3\n96 0\n", "").facets[0].indices.size(), 3u);
}

TEST(GemCadWriter, WrapsLongFacetLinesAsTheFieldsFilesDo) {
    // 32 girdle indices at 17 digits and a long instruction, as an oval
    // with its culet off-centre has them.
    Design d;
    FacetLine girdle{90, 1.0000000000000002, {}, "G1", "", 0};
    // 3k + 0.12345678901234567 gives 32 values up to about 93.12, each needing many digits.
    for (int k = 0; k < 32; ++k) girdle.indices.push_back(3 * k + 0.12345678901234567);
    girdle.instruction = "Meet the pavilion mains and the lower girdle facets at the girdle line, keeping the girdle "
                         "even all round; then polish  twice with care before the crown is cut";
    // A culet and a table around the long girdle line.
    d.facets = {{-0.0, 0.5, {96}, "P0", "", 0}, girdle, {0, 0.4, {96}, "T", "", 0}};
    const std::string text = WriteGemCad(d);
    std::size_t longest = 0, lines = 0;
    // Splits on CRLF, which the writer puts at the end of every line, counting lines and measuring
    // the longest.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = text.find("\r\n", pos);
        longest = std::max(longest, end - pos);
        ++lines;
        pos = end + 2;
    }
    EXPECT_LE(longest, kMaxFacetLineLength);
    EXPECT_GT(lines, 12u);  // the girdle line went on in continuation lines
    // Reading back must restore every index bit for bit and the instruction with its double space,
    // and rewriting must give identical text.
    const Design again = ParseGemCad(text, "wrapped.asc");
    ASSERT_EQ(again.facets.size(), 3u);
    EXPECT_EQ(again.facets[1].indices, girdle.indices);
    EXPECT_EQ(again.facets[1].name, "G1");
    EXPECT_EQ(again.facets[1].instruction, girdle.instruction);
    EXPECT_EQ(WriteGemCad(again), text);
}

TEST(GemCadWriter, WritesTheDocumentedSubsetAndReadsItBack) {
    Design d;
    d.gear = 96;
    d.symmetry = 8;
    d.mirror = true;
    d.refractiveIndex = 2.41726;
    d.titles = {"Round", "second line"};
    d.footnotes = {"a note"};
    d.unitMm = 3.25;
    d.facets.push_back({-40.75, 1.0, {96, 12, 24.5}, "P1", "to the culet point", 0});
    // P2 and T are given no indices; the expected text shows the writer filling in 96, the gear.
    d.facets.push_back({-0.0, 0.1, {}, "P2", "", 0});
    d.facets.push_back({0.0, 0.4, {}, "T", "meet C1", 0});
    d.facets.push_back({90.0, 1.0 / 3.0, {0.1, 47.99999999999999}, "G1", "", 0});
    const std::string text = WriteGemCad(d);
    // Distance 1.0 is written "1" and 1/3 at 16 digits. The G instruction follows the name, and
    // the unit goes out as the last F line.
    EXPECT_EQ(text,
              "GemCad 5.0\r\ng 96 0.0\r\ny 8 y\r\nI 2.41726\r\nH Round\r\nH second line\r\n"
              "a -40.75 1 96 12 24.5 n P1 G to the culet point\r\n"
              "a -0 0.1 96 n P2\r\n"
              "a 0 0.4 96 n T G meet C1\r\n"
              "a 90 0.3333333333333333 0.1 47.99999999999999 n G1\r\n"
              "F a note\r\nF cutting-host: 1 unit = 3.25 mm\r\n");
    const Design back = ParseGemCad(text, "back.asc");
    ASSERT_EQ(back.facets.size(), 4u);
    EXPECT_EQ(back.facets[0].indices, d.facets[0].indices);
    EXPECT_TRUE(std::signbit(back.facets[1].angleDeg));
    EXPECT_FALSE(std::signbit(back.facets[2].angleDeg));
    // The unit line reads back into unitMm, not into footnotes, which stay {"a note"}.
    EXPECT_EQ(back.unitMm, 3.25);
    EXPECT_EQ(back.footnotes, d.footnotes);
    EXPECT_EQ(back.titles, d.titles);
    EXPECT_EQ(WriteGemCad(back), text);
}

TEST(GemCadWriter, WritesAtMostFourTitlesAndFourFootnotes) {
    Design d;
    d.facets.push_back({45.0, 1.0, {3}, "", "", 0});
    d.titles = {"t1", "t2", "t3", "t4", "t5", "", "t7"};
    d.footnotes = {"f1", "f2", "f3", "f4", "f5"};
    d.unitMm = 2.0;
    const std::string text = WriteGemCad(d);
    // Past three titles the rest are joined into the fourth with "; ", and the empty sixth title
    // is dropped, giving "t4; t5; t7".
    EXPECT_NE(text.find("H t1\r\nH t2\r\nH t3\r\nH t4; t5; t7\r\na 45"), std::string::npos) << text;
    // With a unit, the unit line takes the fourth F line, so user footnotes from the third on are
    // joined.
    EXPECT_NE(text.find("F f1\r\nF f2\r\nF f3; f4; f5\r\nF cutting-host: 1 unit = 2 mm\r\n"), std::string::npos) << text;
    d.unitMm.reset();
    // Without a unit all four F lines are free, so only f4 and f5 are joined.
    EXPECT_NE(WriteGemCad(d).find("F f1\r\nF f2\r\nF f3\r\nF f4; f5\r\n"), std::string::npos);
}

TEST(GemCadWriter, NumbersAreTheShortestThatReadBackExactly) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {90.0, "90"},        {0.0, "0"},         {-0.0, "-0"},
        {40.75, "40.75"},    {-40.75, "-40.75"}, {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},       {39.35555313799043, "39.35555313799043"},
        {1e-7, "0.0000001"}, {123456.5, "123456.5"},
    };
    // Each value gets the shortest decimal that reads back to the same double, in plain notation
    // even for 1e-7, and -0.0 keeps its minus.
    for (const auto& c : cases) EXPECT_EQ(ExactNumber(c.value), c.text);
    // Any double reads back to itself, bit for bit.
    std::mt19937_64 random(17);
    for (int i = 0; i < 2000; ++i) {
        const double value = std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(random),
                                        std::uniform_int_distribution<int>(-40, 20)(random));
        const std::string text = ExactNumber(value);
        double back = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        // memcmp compares bits, so even a lost sign of zero would fail, and no result may use
        // exponent notation.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    }
}

TEST(GemCadWriter, RoundsForPeopleWhereAskedTo) {
    // The third argument is the number of decimals, as the cases show. 34.50000000000001 rounds to
    // "34.50", and -0.0 keeps its sign.
    EXPECT_EQ(FormatNumber(34.5, 12, 2), "34.50");
    EXPECT_EQ(FormatNumber(34.50000000000001, 12, 2), "34.50");
    EXPECT_EQ(FormatNumber(-0.0, 12, 2), "-0.00");
    EXPECT_EQ(FormatNumber(12.0, 12, 0), "12");
}

TEST(GemCadWriter, RefusesNumbersThatAreNotFinite) {
    Design d;
    d.facets.push_back({std::nan(""), 1.0, {3}, "", "", 0});
    // A NaN angle makes WriteGemCad throw DesignError rather than write it out.
    EXPECT_THROW(WriteGemCad(d), DesignError);
}

}  // namespace
