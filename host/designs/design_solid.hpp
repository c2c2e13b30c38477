// A design and a solid, each from the other.
//
//   solid -> design   the facet analysis written as facet lines, distances
//                     in units of half the stone's width, the size kept in
//                     the "F cutting-host: 1 unit = X mm" footnote
//   design -> solid   the intersection of the facets' half-spaces, in
//                     millimetres: the unit footnote's size, or a width of
//                     kDefaultWidthMm for a design without it
#pragma once

#include "facet_analysis.hpp"
#include "gemcad.hpp"
#include "halfspace.hpp"
#include "solid/solid.hpp"

#include <string>
#include <vector>

namespace cutting::host::designs {

inline constexpr double kDefaultWidthMm = 10.0;

struct DesignSolid {
    solid::Solid solid;
    std::vector<int> lineOfFace;     // the facet line (index into design.facets) of every face
    std::vector<std::string> notes;  // what is degenerate: facets that cut nothing
    double unitMm = 1.0;             // millimetres per unit of the design
};

// Every facet of the design as a plane, in the design's units, in the order
// of the facet lines and their indices; `lineOf` receives the line of each.
std::vector<Plane> DesignPlanes(const Design& design, std::vector<int>* lineOf = nullptr);

// The design's solid. Throws DesignError (from the intersection) for facets
// that bound no solid or one without volume.
DesignSolid BuildDesignSolid(const Design& design);

// The analysis as a design: one facet line per tier, or more where a tier's
// facets differ in angle or distance as written, named as the tiers and
// instructed with their cues (a design's sheet: with the designer's notes).
// Titles and the refractive index come from the caller.
Design DesignFromAnalysis(const FacetAnalysis& analysis, const solid::Solid& solid, double refractiveIndex,
                          std::vector<std::string> titles);

}  // namespace cutting::host::designs
