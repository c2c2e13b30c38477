// A ranking as one self-contained HTML page: a row per design with its
// thumbnail, measures and figures; a click on a column's heading sorts by it.
#pragma once

#include "library_rank.hpp"

#include <string>
#include <vector>

namespace cutting::host::library {

std::string RankReportHtml(Library& library, const std::vector<RankedDesign>& ranking, const RankSettings& settings);

}  // namespace cutting::host::library
