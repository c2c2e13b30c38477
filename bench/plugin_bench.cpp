// Every entry point of both plug-ins, loaded as the host loads them, and the
// reference workloads the oval's speed is judged against. Ends with the ratio
// table. Run: build/default/bin/plugin_bench --benchmark_repetitions=5
#include "cutting_plugin.h"
#include "girdle_outline.hpp"
#include "oval_description.hpp"
#include "oval_params.hpp"
#include "ratio_reporter.hpp"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Holds the seven entry points resolved from one shared library. Only function pointers are kept;
// the library handle is dropped and never closed, so the library stays loaded for the rest of the
// process.
struct Plugin {
    GetCuttingListFn getCuttingList;
    GetCuttingInfoFn getCuttingInfo;
    InitDiamondFn initDiamond;
    InitVertexFn initVertex;
    IsCorrectFn isCorrect;
    GetParameterFn getParameter;
    SetParameterFn setParameter;
};

template <class Fn>
Fn Lookup(void* library, const char* name) {
    // A missing symbol ends the whole benchmark run with exit status 2, so every field of a
    // returned Plugin is non-null.
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "missing entry point %s\n", name);
        std::exit(2);
    }
    Fn fn;
    // Copies the pointer's bytes rather than casting it, because converting an object pointer to a
    // function pointer is only conditionally supported in C++.
    std::memcpy(&fn, &symbol, sizeof fn);
    return fn;
}

Plugin Load(const char* path) {
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here and not
    // inside a timed loop. RTLD_LOCAL keeps this library's symbols out of the global scope, so the
    // second plug-in, which exports the same names, loads beside the first.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        std::exit(2);
    }
    return Plugin{Lookup<GetCuttingListFn>(library, "GetCuttingList"),
                  Lookup<GetCuttingInfoFn>(library, "GetCuttingInfo"),
                  Lookup<InitDiamondFn>(library, "InitDiamond"),
                  Lookup<InitVertexFn>(library, "InitVertex"),
                  Lookup<IsCorrectFn>(library, "IsCorrect"),
                  Lookup<GetParameterFn>(library, "GetParameter"),
                  Lookup<SetParameterFn>(library, "SetParameter")};
}

// The function-local static loads the oval plug-in on the first call only; every later call
// returns the same table.
const Plugin& Oval() {
    static const Plugin plugin = Load(LIRENTO_PATH);
    return plugin;
}

// Same as Oval(), for the box plug-in at TAVOLET_PATH, with its own once-only load.
const Plugin& Box() {
    static const Plugin plugin = Load(TAVOLET_PATH);
    return plugin;
}

// A block and a vertex buffer as a host holds them.
struct Stone {
    // The plug-in's parameter block, zeroed before initDiamond fills it. The 8-byte alignment lets
    // oval() view it as a struct of doubles.
    alignas(8) unsigned char block[128] = {};
    // Room for 160 vertices of three doubles each, which initVertex writes into.
    double vertices[3 * 160] = {};
    // Declared after the two buffers and pointing into them, so a Stone must not be copied or
    // moved: a copy's diamond would still point at the original's buffers.
    Diamond diamond{0, block, 0, vertices};

    // A single initDiamond call, with the count of 1 and its result ignored, puts the plug-in's
    // starting values in the block before any benchmark uses it.
    explicit Stone(const Plugin& plugin) { plugin.initDiamond(&diamond, 1); }
    // The block read as the oval's parameter struct; this is meaningful only for a Stone built
    // from Oval().
    oval::OvalParams& oval() { return *reinterpret_cast<oval::OvalParams*>(block); }
};

// ---- The reference workload: the 64-sample outline as the oval samples it ----

void OutlineBaseline(benchmark::State& state) {
    oval::Vec2 outline[oval::kGirdleSamples];
    // The ratio goes through DoNotOptimize on each iteration, so the compiler cannot fold the
    // outline call on constant arguments.
    double ratio = 1.2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ratio);
        oval::SuperellipseOutline(oval::kGirdleSamples, 0.0, 0.5, -0.5 * ratio, 0.0, outline);
        benchmark::DoNotOptimize(outline);
    }
}
// Registered first. Its time is the denominator of the first ratio that main prints.
BENCHMARK(OutlineBaseline);

// ---- The oval plug-in ----

void OvalGetCuttingList(benchmark::State& state) {
    CuttingId ids[4];
    for (auto _ : state) benchmark::DoNotOptimize(Oval().getCuttingList(ids, 4));
}
BENCHMARK(OvalGetCuttingList);

void OvalGetCuttingInfo(benchmark::State& state) {
    CuttingInfo info;
    ParameterNameQuery query{4109, nullptr};
    ParameterId ids[32];
    for (auto _ : state) {
        // Rebuilt inside the loop, so each iteration's list request starts from the same fields.
        ParameterList list{32, 0, 1, ids};
        benchmark::DoNotOptimize(Oval().getCuttingInfo(&info, 1, InfoRequestGeneral));
        benchmark::DoNotOptimize(Oval().getCuttingInfo(&query, 1, InfoRequestParameterName));
        benchmark::DoNotOptimize(Oval().getCuttingInfo(&list, 1, InfoRequestParameterList));
    }
}
BENCHMARK(OvalGetCuttingInfo);

void OvalInitDiamond(benchmark::State& state) {
    // Building the Stone, with its one initDiamond, happens before the loop and so stays out of
    // the measured time.
    Stone stone(Oval());
    for (auto _ : state) benchmark::DoNotOptimize(Oval().initDiamond(&stone.diamond, 1));
}
BENCHMARK(OvalInitDiamond);

void OvalInitVertex(benchmark::State& state) {
    Stone stone(Oval());
    for (auto _ : state) {
        benchmark::DoNotOptimize(Oval().initVertex(&stone.diamond, 1));
        // ClobberMemory makes the vertex writes count as observable, so they cannot be dropped as
        // dead stores.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(OvalInitVertex);

void OvalIsCorrect(benchmark::State& state) {
    Stone stone(Oval());
    for (auto _ : state) benchmark::DoNotOptimize(Oval().isCorrect(&stone.diamond, 1));
}
BENCHMARK(OvalIsCorrect);

void OvalIsCorrectRangeRejected(benchmark::State& state) {
    Stone stone(Oval());
    // Written straight into the block and not through setParameter, so isCorrect sees an
    // out-of-range table. main sets this time against 0.01 of InitVertex.
    stone.oval().table = 0.005;  // below the smallest table
    for (auto _ : state) benchmark::DoNotOptimize(Oval().isCorrect(&stone.diamond, 1));
}
BENCHMARK(OvalIsCorrectRangeRejected);

void OvalGetAllParameters(benchmark::State& state) {
    Stone stone(Oval());
    double values[std::size(oval::kParameterList)];
    for (auto _ : state)
        benchmark::DoNotOptimize(Oval().getParameter(values, oval::kParameterList,
                                                     std::size(oval::kParameterList), &stone.diamond, 1));
}
BENCHMARK(OvalGetAllParameters);

void OvalGetOne(benchmark::State& state, ParameterId id) {
    Stone stone(Oval());
    double value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Oval().getParameter(&value, &id, 1, &stone.diamond, 1));
}
// These names are the ones main looks up for its ratios, so renaming one means changing the
// matching PrintRatio line.
BENCHMARK_CAPTURE(OvalGetOne, StarFacets, oval::ParameterStarFacets)->Name("OvalGetStarFacets");
BENCHMARK_CAPTURE(OvalGetOne, CrownAngle, ParameterCrownAngle)->Name("OvalGetCrownAngle");
BENCHMARK_CAPTURE(OvalGetOne, Table, ParameterTable)->Name("OvalGetTable");

// Each write starts from the defaults, so every iteration does the same work.
void OvalSetOne(benchmark::State& state, ParameterId id, double value) {
    Stone stone(Oval());
    for (auto _ : state) {
        // Resetting to the defaults before each write keeps every iteration from starting at the
        // previous write's result. The reset is inside the loop, so it is part of the measured
        // time.
        stone.oval() = oval::kDefaults;
        benchmark::DoNotOptimize(Oval().setParameter(&value, &id, 1, &stone.diamond, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(OvalSetOne, Table, ParameterTable, 0.55)->Name("OvalSetTable");
BENCHMARK_CAPTURE(OvalSetOne, CrownAngle, ParameterCrownAngle, 0.6)->Name("OvalSetCrownAngle");
BENCHMARK_CAPTURE(OvalSetOne, TotalHeightPercent, oval::ParameterTotalHeightPercent, 0.7)
    ->Name("OvalSetTotalHeightPercent");
BENCHMARK_CAPTURE(OvalSetOne, TotalHeightFixMm, oval::ParameterTotalHeightFixMm, 0.7)
    ->Name("OvalSetTotalHeightFixMm");
BENCHMARK_CAPTURE(OvalSetOne, TotalHeightMm, oval::ParameterTotalHeightMm, 4.2)->Name("OvalSetTotalHeightMm");
BENCHMARK_CAPTURE(OvalSetOne, StarFacetsReachable, oval::ParameterStarFacets, 0.6)
    ->Name("OvalSetStarFacetsReachable");
// 1.3 lies beyond the measure's reach: the search runs all 502 measures.
BENCHMARK_CAPTURE(OvalSetOne, StarFacetsUnreachable, oval::ParameterStarFacets, 1.3)
    ->Name("OvalSetStarFacetsUnreachable");

// ---- The box plug-in ----

void BoxAllEntryPoints(benchmark::State& state) {
    Stone stone(Box());
    CuttingId cuttings[1];
    CuttingInfo info;
    ParameterId ids[3] = {ParameterDiameter, ParameterGirdle, ParameterRatio};
    // getParameter fills this array before setParameter writes the same values back, so each
    // iteration makes an unchanged round trip.
    double values[3];
    for (auto _ : state) {
        benchmark::DoNotOptimize(Box().getCuttingList(cuttings, 1));
        benchmark::DoNotOptimize(Box().getCuttingInfo(&info, 1, InfoRequestGeneral));
        // initDiamond comes first in each iteration and resets the block. The calls then run in
        // the order a host makes them: read, write, check, then build the vertices.
        benchmark::DoNotOptimize(Box().initDiamond(&stone.diamond, 1));
        benchmark::DoNotOptimize(Box().getParameter(values, ids, 3, &stone.diamond, 1));
        benchmark::DoNotOptimize(Box().setParameter(values, ids, 3, &stone.diamond, 1));
        benchmark::DoNotOptimize(Box().isCorrect(&stone.diamond, 1));
        benchmark::DoNotOptimize(Box().initVertex(&stone.diamond, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BoxAllEntryPoints);

void BoxInitVertex(benchmark::State& state) {
    Stone stone(Box());
    for (auto _ : state) {
        benchmark::DoNotOptimize(Box().initVertex(&stone.diamond, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BoxInitVertex);

void BoxIsCorrect(benchmark::State& state) {
    Stone stone(Box());
    for (auto _ : state) benchmark::DoNotOptimize(Box().isCorrect(&stone.diamond, 1));
}
BENCHMARK(BoxIsCorrect);

}  // namespace

// A custom main in place of BENCHMARK_MAIN, so the ratio table can print after every benchmark has
// run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Unknown flags stop the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    // The reporter passed here records each result by name. PrintRatio and PrintSpeedUp read those
    // results back below.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Each line names two benchmarks by the exact strings given to Name() at registration,
    // including those registered in optics_bench.cpp and optics_command_bench.cpp. The last
    // argument is the figure the quotient is set against. For PrintSpeedUp the first name is the
    // slower run.
    std::printf("\nRatios (medians when repeated):\n");
    reporter.PrintRatio("oval InitVertex / outline baseline", "OvalInitVertex", "OutlineBaseline", 1.25);
    reporter.PrintRatio("oval IsCorrect (defaults) / InitVertex", "OvalIsCorrect", "OvalInitVertex", 1.05);
    reporter.PrintRatio("oval IsCorrect (range-rejected) / InitVertex", "OvalIsCorrectRangeRejected",
                        "OvalInitVertex", 0.01);
    reporter.PrintRatio("oval read Star facets / InitVertex", "OvalGetStarFacets", "OvalInitVertex", 0.25);
    reporter.PrintRatio("oval write Star facets, 502 measures / InitVertex", "OvalSetStarFacetsUnreachable",
                        "OvalInitVertex", 2.0);
    reporter.PrintRatio("oval write Total Height % / InitVertex", "OvalSetTotalHeightPercent", "OvalInitVertex", 0.1);
    reporter.PrintRatio("oval write TotalHeightFix mm / InitVertex", "OvalSetTotalHeightFixMm", "OvalInitVertex", 0.1);
    reporter.PrintRatio("oval write Total Height mm / InitVertex", "OvalSetTotalHeightMm", "OvalInitVertex", 0.1);
    reporter.PrintRatio("oval write crown angle / InitVertex", "OvalSetCrownAngle", "OvalInitVertex", 0.1);
    reporter.PrintRatio("oval read crown angle / InitVertex", "OvalGetCrownAngle", "OvalInitVertex", 0.1);
    reporter.PrintSpeedUp("sweep 512 x 512: 1 thread / 2 threads", "SweepOneThread", "SweepTwoThreads", 1.8);
    reporter.PrintSpeedUp("light 96 x 96: reference tracer / fast tracer", "OpticsReferenceTracer96",
                          "OpticsFastTracer96", 20.0);
    reporter.PrintSpeedUp("light 512 x 512, six figures: 1 thread / 2 threads", "OpticsSixFigures512OneThread",
                          "OpticsSixFigures512TwoThreads", 1.9);
    reporter.PrintSpeedUp("light 512 x 512, six figures: depth 10 full trace / depth 9 mirrored",
                          "OpticsSixFigures512FullTraceDepthTen", "OpticsSixFigures512DepthNine", 4.0);
    // The field's tracer at depth 9 took 2.05 times our whole depth-9 process
    // (measured side by side on this machine; our depth 9 has kept its speed
    // since): converged light at that speed or better is a process at most
    // 2.05 times our depth-9 process.
    reporter.PrintRatio("light 512 x 512, six figures, whole optics processes: converged / depth 9",
                        "OpticsCommand512Converged", "OpticsCommand512DepthNine", 2.05);
    reporter.PrintSpeedUp("light 512 x 512, six figures: converged by cut-off / by roulette",
                          "OpticsSixFigures512CutOffOneThread", "OpticsSixFigures512OneThread", 1.0);
    reporter.PrintRatio("light 512 x 512, six figures: converged mirrored / depth 10 full trace",
                        "OpticsSixFigures512OneThread", "OpticsSixFigures512FullTraceDepthTen", 1.0);
    return 0;
}
