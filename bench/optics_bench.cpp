// Light traced through the default oval face-up: the 512 × 512 trace that
// gives all six brightness figures on one and two threads, pixel trees and
// internal segments per second, and the plain reference tracer of the
// tests on the same image for the speed ratio.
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

void SixFigures512(benchmark::State& state, unsigned threads) {
    const solid::Solid oval = DefaultOval();
    optics::LightRequest request;
    request.index = solid::FindMaterial("diamond")->index;
    request.size = 512;
    request.fire = false;
    request.threads = threads;
    for (auto _ : state) benchmark::DoNotOptimize(optics::TraceLight(oval, request).figures);
}
BENCHMARK_CAPTURE(SixFigures512, OneThread, 1u)->Name("OpticsSixFigures512OneThread")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SixFigures512, TwoThreads, 2u)->Name("OpticsSixFigures512TwoThreads")->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr int kCompareSize = 96;

// Pixel trees and internal segments per second of one thread.
void FastTracer(benchmark::State& state) {
    const optics::OpticalStone stone = optics::PrepareStone(DefaultOval(), {});
    optics::FaceUpSettings settings;
    settings.size = kCompareSize;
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
