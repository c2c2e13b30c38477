// The optimiser's evaluations per second: the default merit (brightness over
// 13 tilts at 96 pixels) of the oval's crown angle, pavilion angle and
// table, two starts of a fixed budget each, on one thread and on two.
// Run: build/default/bin/plugin_bench --benchmark_filter=Optimize
#include "core/plugin.hpp"
#include "core/stone.hpp"
#include "optimize/goal.hpp"
#include "optimize/optimize_run.hpp"
#include "optimize/search.hpp"
#include "optimize/search_space.hpp"
#include "solid/materials.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace cutting::host;
using namespace cutting::host::optimize;

void OptimizeEvaluations(benchmark::State& state, unsigned threads) {
    const std::shared_ptr<const Plugin> plugin = Plugin::Load(LIRENTO_PATH);
    Stone base(plugin, plugin->Describe(plugin->CuttingIds().front()));
    base.Init();
    SearchProblem problem;
    problem.base = &base;
    problem.varied = ParseVaried(base.GetCutting(), {"crown-angle", "pavilion-angle", "table"});
    FindBounds(base, problem.varied);
    problem.startValues = ReadValues(base, problem.varied);
    problem.merit = ChooseMerit(std::nullopt, std::nullopt);
    SearchSettings settings;
    settings.starts = 2;
    settings.threads = threads;
    settings.evaluationsPerStart = 8;
    settings.evaluation.size = 96;
    settings.evaluation.tilts = TiltSeries(30.0, 10.0);
    settings.evaluation.fire = false;
    double evaluations = 0.0;
    for (auto _ : state) {
        const SearchResult result = RunSearch(problem, settings);
        evaluations += static_cast<double>(result.evaluations);
    }
    state.counters["evaluations_per_second"] = benchmark::Counter(evaluations, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(OptimizeEvaluations, OneThread, 1u)
    ->Name("OptimizeOneThread")
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(OptimizeEvaluations, TwoThreads, 2u)
    ->Name("OptimizeTwoThreads")
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The default example, `optimize Lirento --vary crown-angle,pavilion-angle,table`
// as the command runs it on two threads: the search at 96 pixels over 13
// tilts throughout, and coarse to fine; the result as counters (degrees, the table in the plug-in's unit).
void OptimizeDefaultExample(benchmark::State& state, bool coarseToFine) {
    const std::shared_ptr<const Plugin> plugin = Plugin::Load(LIRENTO_PATH);
    Stone base(plugin, plugin->Describe(plugin->CuttingIds().front()));
    base.Init();
    OptimizeRequest request;
    request.vary = {"crown-angle", "pavilion-angle", "table"};
    request.threads = 2;
    request.coarseToFine = coarseToFine;
    request.index = solid::FindMaterial("diamond")->index;  // as the command's default material
    OptimizeReport report;
    for (auto _ : state) report = RunOptimize(base, request);
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    state.counters["crown_deg"] = report.after.at(0) / kDegree;
    state.counters["pavilion_deg"] = report.after.at(1) / kDegree;
    state.counters["table"] = report.after.at(2);  // the plug-in's unit
    state.counters["evaluations"] = static_cast<double>(report.search.evaluations);
    state.counters["search_s"] = report.search.seconds;
    state.counters["merit"] = report.meritAfter;
}
BENCHMARK_CAPTURE(OptimizeDefaultExample, FullSize, false)
    ->Name("OptimizeDefaultExample")->UseRealTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(OptimizeDefaultExample, CoarseToFine, true)
    ->Name("OptimizeDefaultExampleCoarseToFine")->UseRealTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
