/*
 * Builds a GemCad design from a plug-in stone's facet analysis and titles, refits its facet planes
 * through the meets, then attaches the footnotes that rebuild the stone.
 */
#include "report/plugin_stone_design.hpp"

#include "designs/design_solid.hpp"
#include "designs/meet_fit.hpp"
#include "report/stone_titles.hpp"

#include <utility>

namespace cutting::host::report {

designs::Design PluginStoneDesign(const Stone& stone, const solid::Solid& solid, const designs::FacetAnalysis& analysis,
                                  double refractiveIndex) {
    DesignNotes notes = StoneDesignNotes(stone);
    designs::Design design = designs::FitPlanesThroughMeets(
        designs::DesignFromAnalysis(analysis, solid, refractiveIndex, std::move(notes.titles)));
    design.footnotes = std::move(notes.footnotes);
    return design;
}

}  // namespace cutting::host::report
