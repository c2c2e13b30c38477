// The search on the built plug-ins: it finds a known optimum, never returns
// a set the plug-in rejects, honours the constraints, repeats itself for a
// seed whatever the thread count, and its --set edits reproduce its figures.
#include "core/errors.hpp"
#include "core/parameter_edit.hpp"
#include "optimize/figure_catalogue.hpp"
#include "optimize/optimize_run.hpp"
#include "stone_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace cutting::host;
using namespace cutting::host::optimize;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Small traces keep these quick; the behaviour does not depend on the size.
OptimizeRequest QuickRequest() {
    static const std::string kFaceUpOnly("0");
    OptimizeRequest request;
    request.tilts = kFaceUpOnly;
    request.searchSize = 48;
    request.confirmSize = 48;
    request.starts = 4;
    request.threads = 2;
    return request;
}

bool Accepts(const Stone& base, const OptimizeReport& report) {
    Stone stone(base);
    return WriteValues(stone, report.varied, report.after) && stone.IsCorrect();
}

double Figure(const OptimizeReport& report, const char* name) {
    return report.afterEvaluation.figures.at(FindFigure(name));
}

// A vertical ray through the table comes straight back up, into the
// viewer's head, when the pavilion mains lie near 45 degrees: for a head of
// 10 degrees the band of pavilion angles that returns it is 43.97-46.03.
// Searched at 64 pixels throughout, and coarse to fine from 32.
TEST(OptimizeSearch, FindsThePavilionAngleThatShowsTheHeadInARoundStone) {
    const Stone round = OpenTestStone(LIRENTO_PATH, {"ratio=1"});
    for (const bool coarseToFine : {false, true}) {
        SCOPED_TRACE(coarseToFine);
        OptimizeRequest request = QuickRequest();
        request.fixedEdits = {"ratio=1"};
        request.maximize = "head";
        request.vary = {"pavilion-angle=38deg:50deg"};
        request.searchSize = 64;
        request.coarseToFine = coarseToFine;
        const OptimizeReport report = RunOptimize(round, request);
        ASSERT_EQ(report.outcome, OptimizeOutcome::Found);
        EXPECT_GE(report.after[0] / kDegree, 43.97);
        EXPECT_LE(report.after[0] / kDegree, 46.03);
        EXPECT_GT(report.meritAfter, report.meritBefore);
    }
}

// Raising the weight drives the stone against the limits of what the plug-in
// accepts along every default parameter: the result must stay inside.
TEST(OptimizeSearch, TheResultIsAcceptedAndMeetsItsConstraints) {
    for (const char* path : {LIRENTO_PATH, TAVOLET_PATH}) {
        const Stone start = OpenTestStone(path);
        OptimizeRequest request = QuickRequest();
        request.maximize = "weight";
        request.constraints = {"depth<=60%", "table>=55%", "crown-angle<=36deg"};
        if (std::string(path) == TAVOLET_PATH) {
            request.vary = {"girdle"};  // the box's only free parameter, kept unless named
            request.constraints = {"depth<=20%"};
        }
        const OptimizeReport report = RunOptimize(start, request);
        ASSERT_EQ(report.outcome, OptimizeOutcome::Found) << path;
        EXPECT_TRUE(Accepts(start, report)) << path;
        EXPECT_TRUE(report.afterEvaluation.accepted) << path;
        for (double violation : report.violations) EXPECT_LE(violation, 1e-6) << path;
        EXPECT_GT(report.meritAfter, report.meritBefore) << path;
    }
    // Constrained to stay at most 20 % deep, the box ends at 20 %.
    const OptimizeReport box = [] {
        OptimizeRequest request = QuickRequest();
        request.maximize = "weight";
        request.vary = {"girdle"};
        request.constraints = {"depth<=20%"};
        return RunOptimize(OpenTestStone(TAVOLET_PATH), request);
    }();
    EXPECT_NEAR(Figure(box, "depth"), 20.0, 0.01);
}

TEST(OptimizeSearch, TheSameSeedGivesTheSameResultOnAnyThreadCount) {
    const Stone oval = OpenTestStone(LIRENTO_PATH);
    OptimizeRequest request = QuickRequest();
    request.vary = {"crown-angle", "pavilion-angle"};
    request.searchSize = 32;
    request.starts = 3;
    request.evaluationsPerStart = 30;
    request.seed = 7;
    request.threads = 1;
    const OptimizeReport one = RunOptimize(oval, request);
    request.threads = 2;
    const OptimizeReport two = RunOptimize(oval, request);
    const OptimizeReport again = RunOptimize(oval, request);
    EXPECT_EQ(one.after, two.after);
    EXPECT_EQ(two.after, again.after);
    EXPECT_EQ(one.search.evaluations, two.search.evaluations);
    EXPECT_EQ(one.setLine, two.setLine);
    request.seed = 8;
    const OptimizeReport other = RunOptimize(oval, request);
    EXPECT_EQ(other.outcome, OptimizeOutcome::Found);
}

TEST(OptimizeSearch, TheSetEditsReproduceTheResultsFigures) {
    const std::vector<std::string> fixed{"ratio=1.35", "girdle=3%"};
    const Stone start = OpenTestStone(LIRENTO_PATH, fixed);
    OptimizeRequest request = QuickRequest();
    request.fixedEdits = fixed;
    request.vary = {"crown-angle", "table", "pavilion-angle"};
    request.evaluationsPerStart = 25;
    const OptimizeReport report = RunOptimize(start, request);
    ASSERT_EQ(report.outcome, OptimizeOutcome::Found);
    EXPECT_NE(report.setLine.find("--set ratio=1.35 --set girdle=3% --set crown-angle="), std::string::npos)
        << report.setLine;

    std::vector<std::string> edits = fixed;
    edits.insert(edits.end(), report.resultEdits.begin(), report.resultEdits.end());
    Stone again = OpenTestStone(LIRENTO_PATH, edits);
    const Evaluation evaluation = EvaluateStone(again, report.confirmSettings);
    ASSERT_TRUE(evaluation.accepted);
    for (std::size_t i = 0; i < evaluation.figures.size(); ++i) {
        const double expected = report.afterEvaluation.figures[i];
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(evaluation.figures[i])) << FigureCatalogue()[i].name;
        } else {
            EXPECT_EQ(evaluation.figures[i], expected) << FigureCatalogue()[i].name;
        }
    }
}

TEST(OptimizeSearch, ConstraintsThatCannotBeMetGiveTheLeastViolatingSet) {
    OptimizeRequest request = QuickRequest();
    request.maximize = "weight";
    request.vary = {"crown-angle", "table"};
    request.constraints = {"weight>=50ct", "depth<=70%"};
    const Stone oval = OpenTestStone(LIRENTO_PATH);
    const OptimizeReport report = RunOptimize(oval, request);
    EXPECT_EQ(report.outcome, OptimizeOutcome::Infeasible);
    EXPECT_TRUE(Accepts(oval, report));
    EXPECT_GT(report.violations[0], 0.0);
    EXPECT_FALSE(report.setLine.empty());
}

TEST(OptimizeSearch, ARejectedStartNeedsForceAndThenMovesToAnAcceptedSet) {
    const Stone rejected = OpenTestStone(LIRENTO_PATH, {"square-table=0.5"});
    ASSERT_FALSE(rejected.IsCorrect());
    OptimizeRequest request = QuickRequest();
    request.maximize = "weight";
    request.vary = {"square-table", "table"};
    EXPECT_EQ(RunOptimize(rejected, request).outcome, OptimizeOutcome::RejectedStart);

    request.force = true;
    const OptimizeReport forced = RunOptimize(rejected, request);
    ASSERT_EQ(forced.outcome, OptimizeOutcome::Found);
    EXPECT_TRUE(forced.startMoved);
    EXPECT_TRUE(Accepts(rejected, forced));
    EXPECT_TRUE(std::isnan(forced.meritBefore));
}

}  // namespace
