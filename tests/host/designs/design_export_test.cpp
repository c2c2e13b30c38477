// The plug-ins' stones written as GemCad designs, as `export -o x.asc`
// writes them: at most four title lines and four footnotes, an index on
// every facet and numbers that read back to the same planes bit for bit;
// the design's solid has the plug-in's vertices and faces; the footnotes'
// --set line rebuilds the stone's parameter record exactly.
#include "core/parameter_edit.hpp"
#include "core/plugin.hpp"
#include "core/stone.hpp"
#include "design_text_checks.hpp"
#include "incremental_cutter.hpp"
#include "designs/design_solid.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/gemcad.hpp"
#include "evaluate/stone_solid.hpp"
#include "report/plugin_stone_design.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace cutting::host;
using namespace cutting::host::designs;

Stone OpenStone(const std::string& path, const std::vector<std::string>& edits = {}) {
    auto plugin = Plugin::Load(path);
    Stone stone(plugin, plugin->Describe(plugin->CuttingIds().front()));
    stone.Init();
    std::vector<ParameterEdit> parsed;
    for (const std::string& edit : edits) parsed.push_back(ParseParameterEdit(stone.GetCutting(), edit));
    ApplyEdits(stone, parsed);
    return stone;
}

// The "--set KEY=VALUE" edits the footnotes carry.
std::vector<std::string> FootnoteEdits(const Design& design) {
    std::vector<std::string> edits;
    for (const std::string& note : design.footnotes) {
        std::istringstream words(note);
        std::string word;
        while (words >> word)
            if (word == "--set" && words >> word) edits.push_back(word);
    }
    return edits;
}

// The absolute tolerances of the incremental readers, in the file's unit
// (half the stone's width). Planes merely fitted to the solid's faces
// failed the finest: a meet of four facets was only as exact as the fit.
constexpr double kReaderTolerances[] = {1e-12, 1e-10, 1e-9};

// Writes the stone as export does and checks everything the file promises.
void ExpectExactDesignFile(Stone& stone) {
    const solid::Solid solid = BuildStoneSolid(stone);
    const Design design =
        report::PluginStoneDesign(stone, solid, AnalyseFacets(solid, kDefaultGear), 2.41726);
    const Design back = designs_tests::ExpectExactRoundTrip(design);

    const DesignSolid rebuilt = BuildDesignSolid(back);
    EXPECT_TRUE(rebuilt.notes.empty());
    EXPECT_EQ(rebuilt.solid.vertices.size(), solid.vertices.size());
    EXPECT_EQ(rebuilt.solid.faces.size(), solid.faces.size());
    const double size = std::max({solid.bounds.Size().x, solid.bounds.Size().y, solid.bounds.Size().z});
    double worst = 0.0;
    for (const auto& p : solid.vertices) {
        double best = 1e300;
        for (const auto& q : rebuilt.solid.vertices) best = std::min(best, Length(p - q));
        worst = std::max(worst, best);
    }
    // The planes are turned to pass exactly through the meets of the planes
    // cut before them; where two such meets lie close together that turns a
    // plane by up to 1e-10 of the size (the round with its culet off-centre).
    EXPECT_LT(worst, 1e-9 * size);

    // A reader that cuts the planes one at a time from a block, with
    // absolute tolerances, rebuilds the same solid, also from the file
    // written at other sizes.
    for (const double scale : {1.0, 0.5, 0.8, 0.9, 1.1, 1.25}) {
        for (const double tolerance : kReaderTolerances) {
            const designs_tests::CutResult cut = designs_tests::CutIncrementally(back, tolerance, scale);
            EXPECT_EQ(cut.failure, "") << "scale " << scale << ", tolerance " << tolerance;
            EXPECT_EQ(cut.vertices, solid.vertices.size()) << "scale " << scale << ", tolerance " << tolerance;
            EXPECT_EQ(cut.faces, solid.faces.size()) << "scale " << scale << ", tolerance " << tolerance;
        }
    }

    ASSERT_GE(back.titles.size(), 1u);
    EXPECT_EQ(back.titles.front(), stone.GetCutting().name);
    // The footnotes' edits, applied to the defaults, give the same record
    // byte for byte.
    Stone again = OpenStone(stone.GetPlugin().Path().string(), FootnoteEdits(back));
    ASSERT_EQ(again.Block().size(), stone.Block().size());
    EXPECT_EQ(std::memcmp(again.Block().data(), stone.Block().data(), stone.Block().size()), 0)
        << ::testing::PrintToString(back.footnotes);
    // And to a stone with every parameter first moved off its default: the
    // line leans on no default value.
    Stone moved = OpenStone(stone.GetPlugin().Path().string());
    const auto defaults = moved.GetAll();
    for (std::size_t i = 0; i < defaults.size(); ++i)
        if (defaults[i]) moved.Set(moved.GetCutting().parameters[i].id, *defaults[i] * 0.97 - 0.003);
    std::vector<ParameterEdit> parsed;
    for (const std::string& edit : FootnoteEdits(back)) parsed.push_back(ParseParameterEdit(moved.GetCutting(), edit));
    ApplyEdits(moved, parsed);
    EXPECT_EQ(std::memcmp(moved.Block().data(), stone.Block().data(), stone.Block().size()), 0)
        << "from moved values: " << ::testing::PrintToString(back.footnotes);
}

TEST(DesignExport, TavoletDefaults) {
    Stone stone = OpenStone(TAVOLET_PATH, {"diameter=7.25mm"});
    ExpectExactDesignFile(stone);
}

#ifdef LIRENTO_PATH
TEST(DesignExport, LirentoDefaultsLongAndAsymmetric) {
    for (const std::vector<std::string>& edits : std::vector<std::vector<std::string>>{
             {},
             {"ratio=1.5"},
             {"ratio=1.5", "square-deviation=0.4"},
             {"ratio=1.0", "culet-offset-x=0.05", "culet-offset-y=0.03"},
             {"culet-offset-x=4%", "culet-offset-y=-3%", "crown-angle=33.3deg"}}) {
        SCOPED_TRACE(::testing::PrintToString(edits));
        Stone stone = OpenStone(LIRENTO_PATH, edits);
        ASSERT_TRUE(stone.IsCorrect());
        ExpectExactDesignFile(stone);
    }
}

TEST(DesignExport, RandomAcceptedLirentoStones) {
    std::mt19937 random(1917);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int accepted = 0;
    for (int tried = 0; tried < 200 && accepted < 12; ++tried) {
        const std::vector<std::string> edits{
            "ratio=" + std::to_string(1.0 + 0.6 * u(random)),
            "table=" + std::to_string(50 + 15 * u(random)) + "%",
            "crown-angle=" + std::to_string(28 + 12 * u(random)) + "deg",
            "pavilion-angle=" + std::to_string(38 + 5 * u(random)) + "deg",
            "girdle=" + std::to_string(1 + 4 * u(random)) + "%",
            "square-deviation=" + std::to_string(0.4 * u(random)),
            "lower-facets-depth=" + std::to_string(70 + 15 * u(random)) + "%",
            "culet-offset-x=" + std::to_string(-3 + 6 * u(random)) + "%",
        };
        Stone stone = OpenStone(LIRENTO_PATH, edits);
        if (!stone.IsCorrect()) continue;
        ++accepted;
        SCOPED_TRACE(::testing::PrintToString(edits));
        ExpectExactDesignFile(stone);
    }
    EXPECT_EQ(accepted, 12);
}
#endif

}  // namespace
