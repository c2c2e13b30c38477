// The printable faceting diagram: one page that fits both A4 and Letter
// (210 × 279 mm), with the stone in plan from above (crown facets named)
// and from below (pavilion facets named), a side view, the stone's figures
// and the facet table in cutting order.
//
// Every piece of text is laid out as a box in a monospaced font, and no two
// boxes overlap: labels that do not fit inside their facet are left out
// (the facet table names every tier).
#pragma once

#include "facet_analysis.hpp"
#include "solid/solid.hpp"

#include <string>
#include <vector>

namespace cutting::host::designs {

inline constexpr double kPageWidthMm = 210.0;   // A4's width; Letter is wider
inline constexpr double kPageHeightMm = 279.0;  // Letter's height; A4 is taller
inline constexpr double kPageMarginMm = 10.0;

struct DiagramFigures {
    double lengthToWidth = 0.0;   // L/W
    double tableToWidth = 0.0;    // T/W, 0 without a table
    double pavilionToWidth = 0.0; // P/W: pavilion depth
    double crownToWidth = 0.0;    // C/W: crown height
    double heightToWidth = 0.0;   // H/W: total depth
    double volumeFactor = 0.0;    // Vol/W³
    double carats = 0.0;
    double widthMm = 0.0;
    double lengthMm = 0.0;
    std::string material;         // "diamond"
    double refractiveIndex = 0.0;
};

// The figures of a solid for a material of `density` g/cm³.
DiagramFigures MeasureFigures(const solid::Solid& solid, double density, std::string material, double refractiveIndex);

struct TextBox {
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;  // mm, y down
    std::string text;
    bool label = false;  // a facet name on a view
};

struct Diagram {
    std::string svg;
    std::vector<TextBox> boxes;  // every piece of text on the page
    int labelledFacets = 0;
    int tableRows = 0;
    int omittedTiers = 0;        // tiers the table had no room for
};

// `subtitle` lines go under the title.
Diagram RenderDiagram(const solid::Solid& solid, const FacetAnalysis& analysis, const DiagramFigures& figures,
                      const std::string& title, const std::vector<std::string>& subtitle);

// Whether two boxes overlap (touching edges do not).
bool Overlap(const TextBox& a, const TextBox& b);

// "gear 96", or a design's gear as written: "gear -96 offset 48.0".
std::string GearText(const FacetAnalysis& analysis);

// The nearest teeth of a tier, "03-09-15" style (two digits on gears under 100).
std::string IndexList(const Tier& tier, int gear);

}  // namespace cutting::host::designs
