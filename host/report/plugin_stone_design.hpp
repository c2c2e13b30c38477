// A plug-in's stone as a GemCad design, as `export -o x.asc` writes it: the
// facet analysis of its solid on the chosen gear, titled with the cutting's
// name and origin, the --set line that rebuilds it in the footnotes.
#pragma once

#include "core/stone.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/gemcad.hpp"
#include "solid/solid.hpp"

namespace cutting::host::report {

// Throws DesignError for a solid without width.
designs::Design PluginStoneDesign(const Stone& stone, const solid::Solid& solid, const designs::FacetAnalysis& analysis,
                                  double refractiveIndex);

}  // namespace cutting::host::report
