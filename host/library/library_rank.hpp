// `library rank`: converged light figures of every design in a library for
// one material, the mean over a tilt series, cached per design and per
// settings so that a second rank of the same library traces nothing.
//
// The figures of one design come from RankDesign alone, whoever calls it:
// this machine's threads, or a worker of a cluster given the design's bytes
// and the settings' key. Each trace runs on one thread, so the figures are
// the same wherever they are computed.
#pragma once

#include "library_store.hpp"
#include "optics/light_trace.hpp"
#include "run_control.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::library {

struct RankSettings {
    std::string material = "diamond";
    std::string tilts;      // FROM:TO:STEP in degrees about both axes; empty: face-up only
    int size = 256;
    bool fire = true;
};

// The settings as the canonical text the cache is keyed by, and back.
// Throws LibraryError for an unknown material, a size outside 16…4096 or a
// tilt series that does not read.
std::string SettingsKey(const RankSettings& settings);
RankSettings SettingsFromKey(const std::string& key);

// The light request and the tilts of the settings (the request's tilt left
// at 0, one thread).
struct RankPlan {
    optics::LightRequest request;
    std::vector<optics::Tilt> tilts;
};
RankPlan PlanRank(const RankSettings& settings);

// The figures of one design's bytes (the mean over the tilts, by their
// names, as `optics --json` prints them), or the message of a design that
// cannot be read or traced.
CachedFigures RankDesign(std::string_view bytes, const std::string& source, const RankPlan& plan);

struct RankReport {
    std::size_t designs = 0;
    std::size_t traced = 0;  // by this run
    std::size_t cached = 0;  // found in the cache
    std::size_t failed = 0;  // could not be traced (of all, cached or not)
    bool stopped = false;
};

// The designs the cache has no figures of under `key`.
std::vector<std::int64_t> DesignsToRank(Library& library, const std::string& key);

// Ranks every design not yet cached on `threads` threads (0: one per core),
// storing each result as it comes.
RankReport RankLibrary(Library& library, const RankSettings& settings, unsigned threads,
                       const RunControl& control = {});

// One row of a ranking: the design and its figures under `key`.
struct RankedDesign {
    DesignEntry design;
    std::optional<nlohmann::json> figures;  // none when not ranked yet
    std::string error;
};

// Every design with its figures, brightest (ISO) first; those without
// figures last.
std::vector<RankedDesign> Ranking(Library& library, const std::string& key);

}  // namespace cutting::host::library
