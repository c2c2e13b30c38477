// What the user types for a search: constraints, merits, varied parameters
// with bounds, the tilt series; and the bounds found along each axis.
#include "core/errors.hpp"
#include "optimize/figure_catalogue.hpp"
#include "optimize/goal.hpp"
#include "optimize/search_space.hpp"
#include "optimize/stone_evaluation.hpp"
#include "stone_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace cutting::host;
using namespace cutting::host::optimize;

// One row of the constraint table: the text handed to ParseConstraint and the figure name,
// direction and bound it must yield; atLeast is true for both ">=" and ">", false for both "<="
// and "<".
struct ConstraintCase {
    const char* text;
    const char* figure;
    bool atLeast;
    double bound;
};

TEST(OptimizeInput, ConstraintsReadFigureDirectionAndBound) {
    // The bound comes back as the number written, with its unit dropped: 65% stays 65.0 and
    // 33.5deg stays 33.5, not a fraction or radians. Spaces around the operator are allowed, and a
    // bare number with no unit is read too.
    const ConstraintCase cases[] = {
        {"weight>=1.5ct", "weight", true, 1.5},
        {"depth <= 65%", "depth", false, 65.0},
        {"bow-tie<5", "bow-tie", false, 5.0},
        {"crown-angle>=33.5deg", "crown-angle", true, 33.5},
        {"volume<=60mm^3", "volume", false, 60.0},
        {"length-to-width>1.3", "length-to-width", true, 1.3},
        {"fire >= 2", "fire", true, 2.0},
    };
    for (const ConstraintCase& c : cases) {
        const Constraint constraint = ParseConstraint(c.text);
        // constraint.figure is an index into FigureCatalogue(), so the expected name is checked
        // through the catalogue entry at that index.
        EXPECT_EQ(FigureCatalogue()[constraint.figure].name, c.figure) << c.text;
        EXPECT_EQ(constraint.atLeast, c.atLeast) << c.text;
        EXPECT_DOUBLE_EQ(constraint.bound, c.bound) << c.text;
    }
    // Violation is above zero while the constraint is broken and at most zero once it is met, the
    // bound itself included: 1.2 ct against ">=1.5ct" violates, while exactly 1.5 does not.
    EXPECT_GT(Violation(ParseConstraint("weight>=1.5ct"), 1.2), 0.0);
    EXPECT_LE(Violation(ParseConstraint("weight>=1.5ct"), 1.5), 0.0);
    // For an upper bound the sign flips: a depth of 65.5 against "<=65%" is a violation.
    EXPECT_GT(Violation(ParseConstraint("depth<=65%"), 65.5), 0.0);
}

TEST(OptimizeInput, BadConstraintsSayWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"weight=1.5ct", "FIGURE<=VALUE"},
        {"sparkle>=3", "valid figures: weight"},
        {"weight>=heavy", "not a number"},
        {"weight>=1.5mm", "weight is in ct"},
        {">=1", "names no figure"},
        {"depth<=65deg", "depth is in %"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseConstraint(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const InputError& error) {
            // Only a substring of the message is checked. "weight=1.5ct" has no comparison, so the
            // message shows the FIGURE<=VALUE form, and a wrong unit names the figure's own unit.
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << text << ": " << error.what();
        }
    }
}

TEST(OptimizeInput, TheDefaultMeritIsTheMeanBrightness) {
    // With neither a figure to maximize nor one to minimize, the merit is brightness, maximized.
    const Merit merit = ChooseMerit(std::nullopt, std::nullopt);
    EXPECT_EQ(merit.name, "brightness");
    EXPECT_EQ(merit.direction, Direction::Maximize);
    // Every figure is zeroed except iso, cos and sc2, so the brightness merit can only be their
    // mean: (60 + 40 + 50) / 3 = 50.
    std::vector<double> figures(FigureCatalogue().size(), 0.0);
    figures[FindFigure("iso")] = 60.0;
    figures[FindFigure("cos")] = 40.0;
    figures[FindFigure("sc2")] = 50.0;
    EXPECT_DOUBLE_EQ(MeritValue(merit, figures), 50.0);
    // The brightness merit needs the light trace but not the fire trace. With weight as the merit,
    // a trace is needed only when a constraint names one of its figures: a depth constraint needs
    // neither, and a fire constraint needs the fire trace.
    EXPECT_FALSE(NeedsFire(merit, {}));
    EXPECT_TRUE(NeedsLight(merit, {}));
    EXPECT_FALSE(NeedsLight(ChooseMerit(std::string("weight"), std::nullopt), {ParseConstraint("depth<=60%")}));
    EXPECT_TRUE(NeedsFire(ChooseMerit(std::string("weight"), std::nullopt), {ParseConstraint("fire>=1")}));

    // The second argument names the figure to minimize, so bow-tie gives Direction::Minimize.
    EXPECT_EQ(ChooseMerit(std::nullopt, std::string("bow-tie")).direction, Direction::Minimize);
    // Naming both a figure to maximize and one to minimize is refused.
    EXPECT_THROW(ChooseMerit(std::string("iso"), std::string("head")), InputError);
    try {
        ChooseMerit(std::string("sparkle"), std::nullopt);
        ADD_FAILURE();
    } catch (const InputError& error) {
        // An unknown merit name is answered with the list of valid ones, which begins "brightness,
        // weight".
        EXPECT_NE(std::string(error.what()).find("brightness, weight"), std::string::npos) << error.what();
    }
}

// The look figures are asked for only when named, and then come from the
// look renderer: the box has no flash and some contrast.
TEST(OptimizeInput, LookFiguresAreTracedOnlyWhenNamed) {
    // NeedsLook turns true when either the merit or any constraint names a look- figure; fire
    // alone does not ask for it.
    EXPECT_TRUE(NeedsLook(ChooseMerit(std::string("look-scintillation"), std::nullopt), {}));
    EXPECT_TRUE(NeedsLook(ChooseMerit(std::string("iso"), std::nullopt), {ParseConstraint("look-contrast>=5")}));
    EXPECT_FALSE(NeedsLook(ChooseMerit(std::string("fire"), std::nullopt), {}));
    Stone box = OpenTestStone(TAVOLET_PATH);
    EvaluationSettings settings;
    settings.size = 32;
    settings.threads = 2;
    // The same box is traced at 32 pixels on 2 threads, once with the look renderer off and once
    // with it on.
    for (const bool look : {false, true}) {
        settings.look = look;
        const Evaluation evaluation = EvaluateStone(box, settings);
        ASSERT_TRUE(evaluation.accepted);
        for (const char* name : {"look-fire", "look-scintillation", "look-flashes", "look-contrast"}) {
            // The four look figures are finite exactly when settings.look is on; otherwise they
            // are left non-finite.
            EXPECT_EQ(std::isfinite(evaluation.figures[FindFigure(name)]), look) << name;
        }
        if (look) {
            EXPECT_EQ(evaluation.figures[FindFigure("look-scintillation")], 0.0);
            EXPECT_GT(evaluation.figures[FindFigure("look-contrast")], 0.0);
        }
    }
}

TEST(OptimizeInput, TheTiltSeriesCoversBothAxesWithFaceUpOnce) {
    // A span of 30 in steps of 10 is 3 steps on each side of face-up, on two axes: 3 × 2 × 2 = 12
    // tilted views plus face-up once, 13. "20deg:5" gives 4 × 2 × 2 + 1 = 17, and "0" gives
    // face-up alone.
    EXPECT_EQ(TiltSeries(30.0, 10.0).size(), 13u);
    EXPECT_EQ(ParseTiltSeries("30:10").size(), 13u);
    EXPECT_EQ(ParseTiltSeries("0").size(), 1u);
    EXPECT_EQ(ParseTiltSeries("20deg:5").size(), 17u);
    // A zero step, a 90-degree span and text that is not a number are all refused.
    EXPECT_THROW(ParseTiltSeries("30:0"), InputError);
    EXPECT_THROW(ParseTiltSeries("90:10"), InputError);
    EXPECT_THROW(ParseTiltSeries("thirty"), InputError);
}

TEST(OptimizeInput, VariedParametersTakeKeysAndBoundsAsSetDoes) {
    const Stone oval = OpenTestStone(LIRENTO_PATH);
    // Three forms are accepted: a bare key with its bounds left untyped, KEY=LOW:HIGH with units
    // (table 50%:65% is stored as the fractions 0.5 and 0.65), and a parameter number, where 4
    // resolves to pavilion-angle on this stone.
    const auto varied = ParseVaried(oval.GetCutting(), {"crown-angle", "table=50%:65%", "4=38deg:42deg"});
    ASSERT_EQ(varied.size(), 3u);
    EXPECT_FALSE(varied[0].boundsTyped);
    EXPECT_DOUBLE_EQ(varied[1].low, 0.5);
    EXPECT_DOUBLE_EQ(varied[1].high, 0.65);
    EXPECT_EQ(varied[2].parameter.shortName, "pavilion-angle");
}

TEST(OptimizeInput, BadVariedParametersSayWhatIsWrong) {
    const Stone oval = OpenTestStone(LIRENTO_PATH);
    // The low bound must be strictly below the high one, so equal bounds fail as well. A single
    // value lacks LOW:HIGH. An unknown key is answered with valid keys such as crown-angle.
    // "table" and parameter 7 count as naming one parameter twice.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"table=65%:50%"}, "not below the high bound"},
        {{"table=60%:60%"}, "not below the high bound"},
        {{"table=50%"}, "LOW:HIGH"},
        {{"sparkle"}, "crown-angle"},
        {{"table", "7"}, "twice"},
        {{"crown-angle=30:40deg"}, "30"},
    };
    for (const auto& [texts, message] : cases) {
        try {
            ParseVaried(oval.GetCutting(), texts);
            ADD_FAILURE() << texts.front() << " was accepted";
        } catch (const InputError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << texts.front() << ": " << error.what();
        }
    }
}

TEST(OptimizeInput, TheDefaultVariesEveryStoredParameterButSizeRatioGirdleAndCulet) {
    // Collects the short name of each parameter DefaultVaried picks, in the order it returns them.
    const auto keys = [](const std::string& path) {
        std::vector<std::string> out;
        for (const VariedParameter& v : DefaultVaried(OpenTestStone(path).GetCutting())) out.push_back(v.parameter.shortName);
        return out;
    };
    // On the oval the defaults come in this order. On the box nothing is varied by default,
    // because its only free parameter is girdle.
    EXPECT_EQ(keys(LIRENTO_PATH),
              (std::vector<std::string>{"crown-angle", "pavilion-angle", "table", "square-deviation",
                                        "lower-facets-depth", "square-table"}));
    EXPECT_TRUE(keys(TAVOLET_PATH).empty());
}

// The bounds found are the edges of what the plug-in accepts along each axis.
TEST(OptimizeInput, FoundBoundsAreTheEdgesOfAcceptance) {
    const Stone oval = OpenTestStone(LIRENTO_PATH);
    // FindBounds moves each parameter's low and high out to the last values the stone still
    // accepts.
    auto varied = ParseVaried(oval.GetCutting(), {"crown-angle", "pavilion-angle", "table"});
    FindBounds(oval, varied);
    for (const VariedParameter& v : varied) {
        const double current = *oval.Get(v.parameter.id);
        EXPECT_LE(v.low, current);
        EXPECT_GE(v.high, current);
        // The probe step is 1e-4 of the found range: for a range of 0.2, each outside probe lies
        // 2e-5 beyond the edge.
        const double step = 1e-4 * (v.high - v.low);
        for (const double inside : {v.low, v.high, 0.5 * (v.low + v.high)}) {
            Stone stone(oval);
            // A value counts as accepted only if Set takes it and the stone then passes IsCorrect;
            // each probe starts from a fresh copy of the oval so the probes do not add up.
            EXPECT_TRUE(stone.Set(v.parameter.id, inside) && stone.IsCorrect()) << v.parameter.name << " " << inside;
        }
        for (const double outside : {v.low - step, v.high + step}) {
            Stone stone(oval);
            EXPECT_FALSE(stone.Set(v.parameter.id, outside) && stone.IsCorrect()) << v.parameter.name << " " << outside;
        }
    }
}

}  // namespace
