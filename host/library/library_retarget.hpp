// `library retarget`: every design optimised for a material, the result
// stored beside the original with the gain.
//
// How a design is optimised is a Retargeter. The one built in re-angles the
// stones of plug-ins: a design written from a plug-in's stone carries the
// --set line that rebuilds it, and the optimiser searches that stone's
// parameters. A design of facets alone needs an optimiser of facet angles,
// which plugs in here as another Retargeter; until there is one, such
// designs are reported as skipped.
#pragma once

#include "library_store.hpp"
#include "run_control.hpp"

#include <functional>
#include <optional>
#include <string>

namespace cutting::host::library {

struct RetargetSettings {
    std::string material = "diamond";
    std::string tilts = "30:10";  // the optimiser's tilt series: limit:step in degrees
    int starts = 2;
    int evaluations = 0;          // per start; 0: the optimiser's default
    int searchSize = 64;
    int confirmSize = 256;
};

// The outcome for one design: a result, or why there is none.
struct RetargetResult {
    std::optional<Retarget> retarget;
    std::string skipped;  // why the design was not optimised; empty with a result
};

using Retargeter = std::function<RetargetResult(const DesignEntry& design, const std::string& bytes,
                                                const RetargetSettings& settings)>;

// The plug-in rebuilt from a design's footnotes ("Lirento.so cutting 1:
// --set ..."), then its parameters optimised for the material.
RetargetResult RetargetPluginStone(const DesignEntry& design, const std::string& bytes,
                                   const RetargetSettings& settings);

struct RetargetReport {
    std::size_t designs = 0;
    std::size_t optimised = 0;  // by this run
    std::size_t done = 0;       // already stored for the material
    std::size_t skipped = 0;
    std::vector<std::pair<std::string, std::string>> skips;  // title, why
    bool stopped = false;
};

RetargetReport RetargetLibrary(Library& library, const RetargetSettings& settings, const Retargeter& retargeter,
                               const RunControl& control = {});

}  // namespace cutting::host::library
