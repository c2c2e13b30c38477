/*
 * Refuses over-large requests with a 413 ApiError before any work starts. CheckTraceWork applies
 * the facet bound first, then compares TraceWork's estimate with kMaxTraceWork. The message gives
 * both figures in millions.
 */
#include "serve/work_bound.hpp"

#include "serve/api_error.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace cutting::host::serve {

namespace {
constexpr double kDiamondIndex = 2.42;
}

void CheckFacetCount(std::size_t facets) {
    // Exactly kMaxServedFacets facets is still served.
    if (facets <= kMaxServedFacets) return;
    throw ApiError(kPayloadTooLarge, "the design has " + std::to_string(facets) + " facets; the server takes designs of at most " +
                                         std::to_string(kMaxServedFacets) +
                                         " (the command line, e.g. cutting-host optics, has no bound)");
}

double TraceWork(std::size_t facets, int size, int passes, double index) {
    const double pixels = static_cast<double>(size) * size;
    // For 1000 facets at size 256 (65536 pixels), 3 passes and n = 1.76, the factor is max(1,
    // 0.73) = 1 and the work 196,608,000. With n = 4.84 the factor is 2, doubling it.
    return static_cast<double>(facets) * pixels * passes * std::max(1.0, index / kDiamondIndex);
}

void CheckTraceWork(std::size_t facets, int size, int passes, double index) {
    CheckFacetCount(facets);
    const double work = TraceWork(facets, size, passes, index);
    if (work <= kMaxTraceWork) return;
    const auto rounded = [](double value) { return std::to_string(static_cast<long long>(std::llround(value / 1e6))) + " million"; };
    throw ApiError(kPayloadTooLarge,
                   "this trace is too large for the server: about " + rounded(work) +
                       " units of work (facets × pixels × passes × index allowance), beyond its bound of " +
                       rounded(kMaxTraceWork) +
                       "; ask for fewer pixels, or trace it with the command line (cutting-host optics or render), "
                       "which has no bound");
}

}  // namespace cutting::host::serve
