// Checks shared by the tests of written designs: the text keeps the
// format's limits, and a design read back has the same planes, bit for bit.
#pragma once

#include "designs/design_solid.hpp"
#include "designs/gemcad.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace designs_tests {

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline void ExpectSamePlanes(const cutting::host::designs::Design& a, const cutting::host::designs::Design& b) {
    const auto pa = cutting::host::designs::DesignPlanes(a);
    const auto pb = cutting::host::designs::DesignPlanes(b);
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) {
        const bool same = SameBits(pa[i].normal.x, pb[i].normal.x) && SameBits(pa[i].normal.y, pb[i].normal.y) &&
                          SameBits(pa[i].normal.z, pb[i].normal.z) && SameBits(pa[i].distance, pb[i].distance);
        EXPECT_TRUE(same) << "plane " << i;
    }
    EXPECT_EQ(a.unitMm, b.unitMm);
}

// At most four H and four F lines; every facet line has an angle, a
// distance and at least one index before its name; no facet line or
// continuation line is longer than the field's readers take (long index
// lists wrap).
inline void ExpectFieldReadableText(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    int titles = 0, footnotes = 0;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        if (line.rfind("H ", 0) == 0) ++titles;
        if (line.rfind("F ", 0) == 0) ++footnotes;
        if (line.rfind("H ", 0) != 0 && line.rfind("F ", 0) != 0) {
            EXPECT_LE(line.size(), 100u) << line;
        }
        if (line.rfind("a ", 0) != 0) continue;
        std::istringstream words(line.substr(2));
        std::vector<std::string> numbers;
        std::string word;
        while (words >> word && word != "n" && word != "G") numbers.push_back(word);
        EXPECT_GE(numbers.size(), 3u) << line;
        for (const std::string& number : numbers) EXPECT_EQ(number.find_first_of("eE"), std::string::npos) << line;
    }
    EXPECT_LE(titles, 4) << text;
    EXPECT_LE(footnotes, 4) << text;
}

// Writes the design, checks the text and reads it back: the same planes,
// and the same text when written again.
inline cutting::host::designs::Design ExpectExactRoundTrip(const cutting::host::designs::Design& design) {
    using namespace cutting::host::designs;
    const std::string text = WriteGemCad(design);
    ExpectFieldReadableText(text);
    Design back = ParseGemCad(text, "written.asc");
    ExpectSamePlanes(design, back);
    EXPECT_EQ(WriteGemCad(back), text);
    return back;
}

}  // namespace designs_tests
