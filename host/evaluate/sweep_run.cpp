/*
 * Runs a two-parameter sweep over a plug-in stone. It fills one cell per pair of values as
 * Refused, Rejected or Accepted, with an optional shade. Each worker thread owns a copy of the
 * base stone. Before every cell it restores the base parameter block, then sets the two values.
 * Rows come from a shared atomic counter. The first exception from any worker stops the others and
 * is rethrown after all have joined. An external stop flag also ends the run early.
 */
#include "sweep_run.hpp"

#include "core/errors.hpp"
#include "core/units.hpp"
#include "evaluate/stone_solid.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace cutting::host {

namespace {

using exporter::CellState;

exporter::SweepMapAxis DescribeAxis(const SweepAxis& axis) {
    const ParameterInfo& p = axis.parameter;
    exporter::SweepMapAxis out;
    // A parameter without a short name is keyed by its numeric id.
    out.key = p.shortName.empty() ? std::to_string(p.id) : p.shortName;
    out.name = p.name;
    out.unit = std::string(UnitSymbol(p.unit));
    // Axis values are kept internally and converted to the user's unit only for display.
    for (double v : axis.Values()) out.values.push_back(ToUserUnit(v, p.unit));
    return out;
}

struct CellResult {
    CellState state = CellState::Rejected;
    double shade = std::numeric_limits<double>::quiet_NaN();
};

// Refused means the plug-in would not take one of the values; Rejected means it took them but the
// stone is not correct.
CellResult EvaluateCell(Stone& stone, ParameterId xId, double x, ParameterId yId, double y,
                        const std::optional<SweepShade>& shade) {
    CellResult result;
    if (!stone.Set(xId, x) || !stone.Set(yId, y)) {
        result.state = CellState::Refused;
        return result;
    }
    if (!stone.IsCorrect()) return result;
    result.state = CellState::Accepted;
    if (shade) {
        try {
            result.shade = shade->read(BuildStoneSolid(stone));
        } catch (const PluginCallError&) {
            throw;  // the plug-in failed, not the stone
        } catch (const std::exception&) {
            // A stone that cannot be measured keeps its cell unshaded.
        }
    }
    return result;
}

}  // namespace

exporter::SweepMap RunSweep(const Stone& base, const SweepAxis& x, const SweepAxis& y,
                            const std::optional<SweepShade>& shade, unsigned threads,
                            const SweepProgress& progress, const std::atomic<bool>* stop) {
    exporter::SweepMap map;
    map.title = base.GetCutting().name;
    map.x = DescribeAxis(x);
    map.y = DescribeAxis(y);
    if (const auto current = base.Get(x.parameter.id)) map.currentX = ToUserUnit(*current, x.parameter.unit);
    if (const auto current = base.Get(y.parameter.id)) map.currentY = ToUserUnit(*current, y.parameter.unit);

    const std::vector<double> xs = x.Values(), ys = y.Values();
    const std::size_t total = xs.size() * ys.size();
    std::vector<CellResult> results(total);
    // Workers take whole rows, so the shared counters are touched once per row rather than per
    // cell and each worker writes its own stretch of the results.
    alignas(64) std::atomic<std::size_t> nextRow{0};
    alignas(64) std::atomic<std::size_t> done{0};
    // The first failure of any worker, thrown once all have stopped.
    std::mutex failureMutex;
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    const auto stopping = [&] { return failed.load() || (stop != nullptr && stop->load()); };

    const auto work = [&] {
        try {
            // Each worker has its own stone, so Set calls never race between threads.
            Stone stone(base);
            const auto block = base.Block();
            for (std::size_t row = nextRow++; row < ys.size() && !stopping(); row = nextRow++) {
                for (std::size_t column = 0; column < xs.size(); ++column) {
                    // Restores the base parameters before each cell, so the previous cell's values
                    // do not carry over.
                    std::copy(block.begin(), block.end(), stone.MutableBlock().begin());
                    results[row * xs.size() + column] =
                        EvaluateCell(stone, x.parameter.id, xs[column], y.parameter.id, ys[row], shade);
                }
                done += xs.size();
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            // Keeps only the first exception; later ones are dropped.
            if (!failure) failure = std::current_exception();
            failed = true;
        }
    };

    const std::size_t workers = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(ys.size(), 1));
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < workers; ++t) pool.emplace_back(work);
    // Polling also ends on failure or stop, so join is reached without waiting for a full count.
    while (progress && done.load() < total && !stopping()) {
        progress(done.load(), total);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (std::thread& thread : pool) thread.join();
    // Rethrown only after every thread has joined, so no worker still refers to this frame's
    // locals.
    if (failure) std::rethrow_exception(failure);
    // A stopped or failed run reports no final 100%.
    if (progress && done.load() == total) progress(total, total);

    map.cells.reserve(total);
    // Results stay in row-major order, matching the x-by-y layout of the cells.
    for (const CellResult& r : results) map.cells.push_back(r.state);
    if (shade) {
        map.shade = exporter::SweepMapShade{shade->name, shade->unit, {}};
        for (const CellResult& r : results) map.shade->values.push_back(r.shade);
    }
    return map;
}

}  // namespace cutting::host
