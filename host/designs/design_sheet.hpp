// A design's own cutting sheet: the tiers as the designer wrote them, one
// per facet line, in the file's order (the cutting order), with the
// designer's names, notes and index numbers on the gear as written (a
// negative gear counts counterclockwise, its offset kept). Beside them stand
// what the solid shows: each tier's kind (pavilion main, girdle, star, ...)
// and the meet points it reaches on the tiers cut before it, named as the
// designer names them.
#pragma once

#include "facet_analysis.hpp"
#include "gemcad.hpp"
#include "solid/solid.hpp"

#include <optional>
#include <vector>

namespace cutting::host::designs {

// The sheet of `design`, whose solid is `solid` with `lineOfFace` the facet
// line of every face (as BuildDesignSolid gives them).
//
// A line without a name is named as the facet analysis would name its
// tier (P1, C2, ...), or "line N" where that name is taken. A line whose
// facets all cut nothing stays on the sheet without facets.
//
// With `regear`, the indices are those of the same facets on that gear
// (positive, clockwise), the designer's names, order and notes kept.
FacetAnalysis DesignSheet(const Design& design, const solid::Solid& solid, const std::vector<int>& lineOfFace,
                          std::optional<int> regear = std::nullopt);

}  // namespace cutting::host::designs
