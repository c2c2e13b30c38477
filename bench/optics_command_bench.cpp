// The light trace as the field's tracer was measured against it: the whole
// `cutting-host optics` process on the default oval, 512 × 512, six figures,
// no fire, one thread, converged and at depth 9. Its ratio is what the
// speed against the field's depth-9 trace is read from (docs/performance.md).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void OpticsCommand(benchmark::State& state, const char* depth) {
    const std::string command = std::string("'") + CUTTING_HOST_PATH + "' optics '" + LIRENTO_PATH +
                                "' --size 512 --no-fire --threads 1" + depth + " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cutting-host optics failed");
            return;
        }
    }
}

BENCHMARK_CAPTURE(OpticsCommand, Converged, "")
    ->Name("OpticsCommand512Converged")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpticsCommand, DepthNine, " --depth 9")
    ->Name("OpticsCommand512DepthNine")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
