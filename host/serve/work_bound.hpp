// What one request may ask the server to compute. A design's facet count
// and a trace's estimated work have bounds; beyond them the request is
// refused (413) before any work starts, with a pointer to the command line,
// which has none.
//
// A trace's work is estimated as
//   facets × pixels × passes × max(1, n / 2.42)
// passes: 1 for the figures, 3 with fire, 4 with the colour view; the last
// factor allows for the longer paths light takes in a stone of higher
// refractive index n (more internal reflections than diamond's 2.42).
#pragma once

#include <cstddef>

namespace cutting::host::serve {

inline constexpr std::size_t kMaxServedFacets = 2000;
inline constexpr double kMaxTraceWork = 4.0e9;

// Throws ApiError 413 for a design of more than kMaxServedFacets facets.
void CheckFacetCount(std::size_t facets);

// Throws ApiError 413 (or, for too many facets, as CheckFacetCount) when
// the trace's estimated work exceeds kMaxTraceWork.
void CheckTraceWork(std::size_t facets, int size, int passes, double index);

double TraceWork(std::size_t facets, int size, int passes, double index);

}  // namespace cutting::host::serve
