// A design's tier angles searched as a plug-in's parameters are: the same
// merit, constraints, search and report, each trial the design with the
// varied tiers at their angles and every later tier re-met. A trial is
// accepted when every tier still meets and still cuts a facet.
//
// The tiers varied are typed as "P1" or "P1=39deg:43deg" (the design's tier
// names, angles from the girdle plane), or by default every named tier but
// the table, the culet and the girdle (angles of 0 and 90 degrees). Bounds
// not typed are the start's angle 6 degrees either way, within 1 to 89.
#pragma once

#include "designs/gemcad.hpp"
#include "optimize_run.hpp"

#include <string>
#include <vector>

namespace cutting::host::optimize {

inline constexpr double kDesignAngleReachDeg = 6.0;

struct DesignOptimizeResult {
    OptimizeReport report;   // the varied "parameters" are the tiers' angles (radians)
    designs::Design design;  // the result, the designer's names and notes kept, a footnote saying what changed
};

// The tiers the pavilion and crown re-angle for a material: the named tiers
// that are neither table, culet nor girdle.
std::vector<std::string> DefaultDesignTiers(const designs::Design& design);

// Searches `design` (its edits already made); request.vary names tiers and
// request.fixedEdits are the --tier edits it was made with, for the report.
// Throws InputError for a tier that cannot be varied or a request typed
// wrong.
DesignOptimizeResult OptimizeDesign(const designs::Design& design, const OptimizeRequest& request,
                                    const SearchProgressFn& progress = {});

}  // namespace cutting::host::optimize
