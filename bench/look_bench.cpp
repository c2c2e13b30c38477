// The look view of the default diamond oval: the page's 256² preview at
// four samples a pixel, and a 512² still at 64 samples, on two threads,
// with paths traced per second.
#include "core/plugin.hpp"
#include "core/stone.hpp"
#include "evaluate/stone_solid.hpp"
#include "look/look_trace.hpp"
#include "optics/optical_stone.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace cutting::host;

void LookView(benchmark::State& state, int size, int samples, look::Rig rig) {
    const std::shared_ptr<const Plugin> plugin = Plugin::Load(LIRENTO_PATH);
    Stone stone(plugin, plugin->Describe(plugin->CuttingIds().front()));
    stone.Init();
    const optics::OpticalStone oval = optics::PrepareStone(BuildStoneSolid(stone), {});
    look::LookRequest request;
    request.index = solid::FindMaterial("diamond")->index;
    request.lighting = look::Lighting::Builtin(rig);
    request.size = size;
    request.samples = samples;
    request.threads = 2;
    for (auto _ : state) {
        const look::LookImage image = look::TraceLook(oval, request);
        benchmark::DoNotOptimize(image.stone.data());
    }
    state.counters["samples/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * size * size * samples, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(LookView, Preview, 256, 4, look::Rig::Tent)
    ->Name("LookPreview256x4TwoThreads")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LookView, Still, 512, 64, look::Rig::Tent)
    ->Name("LookStill512x64TwoThreads")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
