// Light traced through the default oval face-up: the 512 × 512 trace that
// gives all six brightness figures, converged (by roulette, and by the
// deterministic cut-off) on one and two threads, at
// depth 9 and as it was (depth 10, every pixel traced), and converged at
// several sizes; pixel trees and internal segments per second of the
// tracer alone, and the plain reference tracer of the tests on the same
// image for the speed ratio.
#include "../tests/host/optics/reference_tracer.hpp"
#include "core/plugin.hpp"
#include "core/stone.hpp"
#include "evaluate/stone_solid.hpp"
#include "optics/face_up_image.hpp"
#include "optics/light_trace.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace cutting::host;

solid::Solid DefaultOval() {
    const std::shared_ptr<const Plugin> plugin = Plugin::Load(LIRENTO_PATH);
    Stone stone(plugin, plugin->Describe(plugin->CuttingIds().front()));
    stone.Init();
    return BuildStoneSolid(stone);
}

// The six brightness figures (no fire, no pictures) of the untilted default
// oval at `size`², with internal segments traced per second.
void SixFigures(benchmark::State& state, int size, int depth, bool symmetry, unsigned threads,
                double roulette = optics::kRouletteWeight) {
    const solid::Solid oval = DefaultOval();
    optics::LightRequest request;
    request.index = solid::FindMaterial("diamond")->index;
    request.size = size;
    request.limits.depth = depth;
    if (depth == optics::kMaxDepth) request.limits.rouletteWeight = roulette;
    request.symmetry = symmetry;
    request.fire = false;
    request.views = false;
    request.threads = threads;
    long long segments = 0;
    optics::LightFigures figures;
    for (auto _ : state) {
        const optics::LightResult result = optics::TraceLight(oval, request);
        segments += result.segments;
        figures = result.figures;
        benchmark::DoNotOptimize(figures);
    }
    // The figures, to see the roulette's noise beside the cut-off's bias.
    state.counters["iso"] = figures.iso;
    state.counters["leakage"] = figures.leakage;
    state.counters["dropped"] = figures.dropped;
    state.counters["segments/s"] = benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kIsRate);
    state.counters["segments"] = benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kAvgIterations);
}

// The roulette's weight (in thousandths) against the segments and time it takes.
void RouletteWeights(benchmark::State& state) {
    SixFigures(state, 512, optics::kMaxDepth, true, 1u, static_cast<double>(state.range(0)) / 1000.0);
}
BENCHMARK(RouletteWeights)->Name("OpticsRouletteWeight")->Arg(5)->Arg(10)->Arg(20)->Arg(50)->Arg(100)
    ->Unit(benchmark::kMillisecond);

// Light followed until it has left (the default), on one and two threads.
BENCHMARK_CAPTURE(SixFigures, Converged, 512, optics::kMaxDepth, true, 1u)
    ->Name("OpticsSixFigures512OneThread")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SixFigures, ConvergedTwoThreads, 512, optics::kMaxDepth, true, 2u)
    ->Name("OpticsSixFigures512TwoThreads")->UseRealTime()->Unit(benchmark::kMillisecond);
// Light followed until every branch carries less than 0.001, without roulette.
BENCHMARK_CAPTURE(SixFigures, ConvergedByCutOff, 512, optics::kMaxDepth, true, 1u, 0.0)
    ->Name("OpticsSixFigures512CutOffOneThread")->UseRealTime()->Unit(benchmark::kMillisecond);
// The field's convention: the eye ray and nine internal segments.
BENCHMARK_CAPTURE(SixFigures, DepthNine, 512, 9, true, 1u)
    ->Name("OpticsSixFigures512DepthNine")->UseRealTime()->Unit(benchmark::kMillisecond);
// The trace as it was: ten internal segments, every pixel traced.
BENCHMARK_CAPTURE(SixFigures, FullDepthTen, 512, 10, false, 1u)
    ->Name("OpticsSixFigures512FullTraceDepthTen")->UseRealTime()->Unit(benchmark::kMillisecond);

// How the converged trace grows with the image's side.
void ConvergedBySize(benchmark::State& state) {
    SixFigures(state, static_cast<int>(state.range(0)), optics::kMaxDepth, true, 1u);
}
BENCHMARK(ConvergedBySize)->Name("OpticsConvergedBySize")->Arg(128)->Arg(256)->Arg(512)->Arg(1024)
    ->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr int kCompareSize = 96;

// Pixel trees and internal segments per second of one thread.
void FastTracer(benchmark::State& state) {
    const optics::OpticalStone stone = optics::PrepareStone(DefaultOval(), {});
    optics::FaceUpSettings settings;
    settings.size = kCompareSize;
    settings.symmetry = false;  // every pixel's tree traced
    std::int64_t trees = 0, segments = 0;
    for (auto _ : state) {
        const optics::FaceUpImage image = optics::TraceFaceUp(stone, settings);
        for (const optics::PixelLight& p : image.pixels) {
            trees += p.inside ? 1 : 0;
            segments += p.segments;
        }
    }
    state.counters["trees/s"] = benchmark::Counter(static_cast<double>(trees), benchmark::Counter::kIsRate);
    state.counters["segments/s"] = benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kIsRate);
}
BENCHMARK(FastTracer)->Name("OpticsFastTracer96")->Unit(benchmark::kMillisecond);

void ReferenceTracer(benchmark::State& state) {
    const optics::OpticalStone stone = optics::PrepareStone(DefaultOval(), {});
    optics::FaceUpSettings settings;
    settings.size = kCompareSize;
    optics::FaceUpImage frame;
    frame.size = kCompareSize;
    frame.halfFrame = stone.halfFrame;
    for (auto _ : state) {
        double sum = 0.0;
        for (int row = 0; row < kCompareSize; ++row) {
            for (int column = 0; column < kCompareSize; ++column) {
                sum += reference::TracePixel(stone, frame.X(column), frame.Y(row), settings.index, settings.sky,
                                             settings.limits).iso;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ReferenceTracer)->Name("OpticsReferenceTracer96")->Unit(benchmark::kMillisecond);

}  // namespace
