// Evaluating a two-parameter sweep: for every grid point, the stone with the
// two values written (x first, then y) is judged by IsCorrect and, when
// asked, measured. The work is spread over threads; plug-ins keep no state,
// so each thread simply works on its own copy of the stone.
#pragma once

#include "core/stone.hpp"
#include "evaluate/sweep_axis.hpp"
#include "export/sweep_map.hpp"
#include "solid/solid.hpp"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace cutting::host {

// A measure of the accepted stones' solids to shade their cells by.
struct SweepShade {
    std::string name;  // "carats"
    std::string unit;  // "ct"
    std::function<double(const solid::Solid&)> read;
};

// Called now and then from the calling thread with the cells done so far.
using SweepProgress = std::function<void(std::size_t done, std::size_t total)>;

// Sweeps x and y over `base` (left unchanged) on `threads` threads. A
// plug-in's failure (PluginCallError) in any cell stops the sweep and is
// thrown from here. A raised `stop` ends the sweep after the rows begun; the
// map's remaining cells are then left rejected.
exporter::SweepMap RunSweep(const Stone& base, const SweepAxis& x, const SweepAxis& y,
                            const std::optional<SweepShade>& shade, unsigned threads,
                            const SweepProgress& progress = {}, const std::atomic<bool>* stop = nullptr);

}  // namespace cutting::host
