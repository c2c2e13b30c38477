/*
 * Opens a design given as text: parses it with ParseGemCad, applies any requested tier edits,
 * builds its solid, and fills in the title and facet count that callers show.
 */
#include "design_text.hpp"

#include "tier_edit.hpp"

#include <algorithm>
#include <utility>

namespace cutting::host::designs {

void EditDesign(Design& design, const DesignEdits& edits) {
    if (edits.tiers.empty()) return;
    std::vector<TierEdit> parsed;
    for (const std::string& edit : edits.tiers) parsed.push_back(ParseTierEdit(edit));
    // The edits need the design's scale in millimetres. A design without a unit footnote has its
    // solid built once to get the default-width scale, and that scale is then stored so that later
    // builds use the same size.
    const double unitMm = design.unitMm ? *design.unitMm : BuildDesignSolid(design).unitMm;
    ApplyTierEdits(design, parsed, edits.meet, unitMm);
    design.unitMm = unitMm;
    std::string changed;
    // The footnote lists the edit texts joined by ", ", such as "cutting-host: edited P1=42,
    // C1=35; the other tiers as they were".
    for (const TierEdit& edit : parsed) changed += (changed.empty() ? "" : ", ") + edit.text;
    design.footnotes.push_back("cutting-host: edited " + changed +
                               (edits.meet ? "; the later tiers re-met" : "; the other tiers as they were"));
}

OpenedDesign OpenDesignText(std::string_view text, std::string_view source, std::string_view fallbackTitle,
                            const DesignEdits& edits) {
    OpenedDesign opened;
    opened.design = ParseGemCad(text, source);
    EditDesign(opened.design, edits);
    opened.built = BuildDesignSolid(opened.design);
    opened.title = DesignTitle(opened.design);
    if (opened.title.empty()) opened.title = std::string(fallbackTitle);
    // A line with no indices counts as one facet, matching the single plane DesignPlanes gives it.
    for (const FacetLine& line : opened.design.facets) opened.facets += std::max<std::size_t>(1, line.indices.size());
    return opened;
}

}  // namespace cutting::host::designs
