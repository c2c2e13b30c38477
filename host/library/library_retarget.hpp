// `library retarget`: every design optimised for a material, the result
// stored beside the original with the gain.
//
// How a design is optimised is a Retargeter. The one the front ends use,
// RetargetDesign, takes either kind of design: a design written from a
// plug-in's stone carries the --set line that rebuilds it, and the optimiser
// searches that stone's parameters; a design of facets alone has its
// pavilion and crown tiers re-angled by the design optimiser, the later
// tiers re-met (as `optimize design.asc --retarget M`). Either way the
// retargeted design file, in the original's format (.asc or .gem), is stored
// with the gain.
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
// --set ..."), then its parameters optimised for the material; skipped for a
// design of facets alone.
RetargetResult RetargetPluginStone(const DesignEntry& design, const std::string& bytes,
                                   const RetargetSettings& settings);

// The design's pavilion and crown tiers re-angled for the material, every
// later tier re-met, its designer's names and notes kept and a footnote
// saying what changed.
RetargetResult RetargetFacetDesign(const DesignEntry& design, const std::string& bytes,
                                   const RetargetSettings& settings);

// A plug-in's stone through its parameters, any other design through its
// tiers.
RetargetResult RetargetDesign(const DesignEntry& design, const std::string& bytes, const RetargetSettings& settings);

struct RetargetReport {
    std::size_t designs = 0;
    std::size_t optimised = 0;  // by this run
    std::size_t done = 0;       // already stored for the material
    std::size_t skipped = 0;
    std::vector<std::pair<std::string, std::string>> skips;  // title, why
    bool stopped = false;
};

// Throws LibraryError for settings no design can be retargeted with (an
// unknown material).
void CheckRetargetSettings(const RetargetSettings& settings);

RetargetReport RetargetLibrary(Library& library, const RetargetSettings& settings, const Retargeter& retargeter,
                               const RunControl& control = {});

}  // namespace cutting::host::library
