/*
 * Converts between designs and solids in both directions. DesignPlanes turns every index of every
 * facet line into a plane and records which line each plane came from. BuildDesignSolid intersects
 * those half-spaces, scaled to the footnote unit or to kDefaultWidthMm, maps each face back to its
 * line, and reports planes that cut nothing as notes. DesignFromAnalysis goes the other way,
 * grouping each tier's facets into facet lines of bit-identical angle and distance, measured in
 * units of half the stone's width.
 */
#include "design_solid.hpp"

#include "design_error.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace cutting::host::designs {

std::vector<Plane> DesignPlanes(const Design& design, std::vector<int>* lineOf) {
    std::vector<Plane> planes;
    if (lineOf) lineOf->clear();
    for (std::size_t l = 0; l < design.facets.size(); ++l) {
        const FacetLine& facet = design.facets[l];
        std::vector<double> indices = facet.indices;
        // A line with no indices yields one plane, at the index equal to the gear's magnitude.
        if (indices.empty()) indices.push_back(static_cast<double>(std::abs(design.gear)));
        for (double index : indices) {
            planes.push_back({FacetNormal(facet.angleDeg, AzimuthOfIndex(index, design.gear)), facet.distance});
            if (lineOf) lineOf->push_back(static_cast<int>(l));
        }
    }
    return planes;
}

DesignSolid BuildDesignSolid(const Design& design) {
    std::vector<int> lineOfPlane;
    std::vector<Plane> planes = DesignPlanes(design, &lineOfPlane);
    DesignSolid result;
    if (design.unitMm) {
        result.unitMm = *design.unitMm;
        // Distances are scaled before intersecting, so the solid comes out in millimetres.
        for (Plane& p : planes) p.distance *= result.unitMm;
    }
    Intersection cut = IntersectHalfspaces(planes);
    if (!design.unitMm) {
        // Scale to the default width.
        const solid::Vec3 size = cut.solid.bounds.Size();
        // Without a unit, the solid is cut once in design units just to measure it, then rescaled
        // and cut again: a smaller extent of 2 units gives unitMm 5, so the stone is 10 mm wide.
        const double width = std::min(size.x, size.y);
        result.unitMm = kDefaultWidthMm / width;
        for (Plane& p : planes) p.distance *= result.unitMm;
        cut = IntersectHalfspaces(planes);
    }
    result.solid = std::move(cut.solid);
    // planeOfFace maps each face to its plane and lineOfPlane maps that plane to its line, which
    // gives each face's line.
    for (int plane : cut.planeOfFace) result.lineOfFace.push_back(lineOfPlane[static_cast<std::size_t>(plane)]);
    result.notes = design.notes;
    // Keyed by line in a std::map, so the notes come out in line order with each line's idle
    // indices grouped together.
    std::map<int, std::vector<std::string>> idle;
    for (int plane : cut.idlePlanes) {
        const FacetLine& facet = design.facets[static_cast<std::size_t>(lineOfPlane[static_cast<std::size_t>(plane)])];
        // Walks back to the first plane of the same line, so that k is this plane's position among
        // the line's indices.
        int first = plane;
        while (first > 0 && lineOfPlane[static_cast<std::size_t>(first - 1)] == lineOfPlane[static_cast<std::size_t>(plane)]) --first;
        const std::size_t k = static_cast<std::size_t>(plane - first);
        // "-" marks the single implicit plane of a line written without indices.
        idle[lineOfPlane[static_cast<std::size_t>(plane)]].push_back(
            k < facet.indices.size() ? FormatNumber(facet.indices[k], 6, 0) : std::string("-"));
    }
    for (const auto& [line, indices] : idle) {
        const FacetLine& facet = design.facets[static_cast<std::size_t>(line)];
        std::string list;
        for (std::size_t i = 0; i < indices.size(); ++i) list += (i ? " " : "") + indices[i];
        result.notes.push_back(fmt::format("{}facet line {}{}: index {} cuts nothing (outside the stone or on another facet)",
                                           "", facet.line > 0 ? facet.line : line + 1,
                                           facet.name.empty() ? std::string() : " (" + facet.name + ")", list));
    }
    return result;
}

namespace {

// Compares bit patterns, so -0.0 and 0.0 stay distinct, which keeps the culet and table apart.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A facet's index on the gear, in (0, gear]: the whole tooth when it lies
// within rounding of one (a facet the stone's symmetry puts on the 0 - 48
// line, say), else the fractional index, so that an azimuth between teeth
// is kept exactly.
double IndexAsWritten(double fractionalIndex, int gear) {
    const double nearest = std::round(fractionalIndex);
    // Within 1e-10 of a whole number counts as that tooth; 0 and negative teeth wrap into (0,
    // gear], so -3 on 96 gives 93.
    if (std::fabs(fractionalIndex - nearest) > 1e-10) return fractionalIndex;
    const double teeth = std::abs(gear);
    double tooth = std::fmod(nearest, teeth);
    if (tooth <= 0.0) tooth += teeth;
    return tooth;
}

}  // namespace

Design DesignFromAnalysis(const FacetAnalysis& analysis, const solid::Solid& solid, double refractiveIndex,
                          std::vector<std::string> titles) {
    Design design;
    design.gear = analysis.gear;
    design.gearOffset = analysis.gearOffset;
    design.symmetry = analysis.symmetry;
    design.mirror = analysis.mirror;
    design.refractiveIndex = refractiveIndex;
    design.titles = std::move(titles);
    const solid::Vec3 size = solid.bounds.Size();
    // The unit is half the smaller horizontal extent: a stone 8 by 6 mm gives 3 mm, so a facet 3
    // mm out is written as distance 1.
    const double unit = std::min(size.x, size.y) / 2.0;
    // The negated comparison also catches a NaN width.
    if (!(unit > 0.0) || !std::isfinite(unit)) throw DesignError("the solid has no width to write a design of");
    design.unitMm = unit;
    for (const Tier& tier : analysis.tiers) {
        // Facets of the same angle and distance, to the last bit, share a line.
        std::vector<FacetLine> lines;
        for (const FacetInfo& facet : tier.facets) {
            const double distance = facet.distanceMm / unit;
            auto it = std::find_if(lines.begin(), lines.end(), [&](const FacetLine& l) {
                return SameBits(l.angleDeg, facet.angleDeg) && SameBits(l.distance, distance);
            });
            if (it == lines.end()) {
                FacetLine line;
                line.angleDeg = facet.angleDeg;
                line.distance = distance;
                line.name = tier.name;
                // A sheet built from a design carries the designer's notes; a derived analysis
                // carries its cues instead.
                line.instruction = analysis.designerTiers ? tier.note : tier.cue;
                lines.push_back(line);
                it = lines.end() - 1;
            }
            // Indices are appended in the tier's facet order, so a line keeps the order the
            // analysis gave its facets.
            it->indices.push_back(IndexAsWritten(facet.fractionalIndex, analysis.gear));
        }
        for (FacetLine& line : lines) design.facets.push_back(std::move(line));
    }
    return design;
}

}  // namespace cutting::host::designs
