#include "design_solid.hpp"

#include "design_error.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace cutting::host::designs {

std::vector<Plane> DesignPlanes(const Design& design, std::vector<int>* lineOf) {
    std::vector<Plane> planes;
    if (lineOf) lineOf->clear();
    for (std::size_t l = 0; l < design.facets.size(); ++l) {
        const FacetLine& facet = design.facets[l];
        std::vector<double> indices = facet.indices;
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
        for (Plane& p : planes) p.distance *= result.unitMm;
    }
    Intersection cut = IntersectHalfspaces(planes);
    if (!design.unitMm) {
        // Scale to the default width.
        const solid::Vec3 size = cut.solid.bounds.Size();
        const double width = std::min(size.x, size.y);
        result.unitMm = kDefaultWidthMm / width;
        for (Plane& p : planes) p.distance *= result.unitMm;
        cut = IntersectHalfspaces(planes);
    }
    result.solid = std::move(cut.solid);
    for (int plane : cut.planeOfFace) result.lineOfFace.push_back(lineOfPlane[static_cast<std::size_t>(plane)]);
    std::map<int, std::vector<std::string>> idle;
    for (int plane : cut.idlePlanes) {
        const FacetLine& facet = design.facets[static_cast<std::size_t>(lineOfPlane[static_cast<std::size_t>(plane)])];
        int first = plane;
        while (first > 0 && lineOfPlane[static_cast<std::size_t>(first - 1)] == lineOfPlane[static_cast<std::size_t>(plane)]) --first;
        const std::size_t k = static_cast<std::size_t>(plane - first);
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

Design DesignFromAnalysis(const FacetAnalysis& analysis, const solid::Solid& solid, double refractiveIndex,
                          std::vector<std::string> titles) {
    Design design;
    design.gear = analysis.gear;
    design.symmetry = analysis.symmetry;
    design.mirror = analysis.mirror;
    design.refractiveIndex = refractiveIndex;
    design.titles = std::move(titles);
    const solid::Vec3 size = solid.bounds.Size();
    const double unit = std::min(size.x, size.y) / 2.0;
    if (!(unit > 0.0) || !std::isfinite(unit)) throw DesignError("the solid has no width to write a design of");
    design.unitMm = unit;
    for (const Tier& tier : analysis.tiers) {
        // Facets whose angle and distance read back the same share a line.
        std::vector<FacetLine> lines;
        std::vector<std::pair<std::string, std::string>> keys;
        for (const FacetInfo& facet : tier.facets) {
            const double distance = facet.distanceMm / unit;
            std::pair<std::string, std::string> key{FormatNumber(facet.angleDeg, 12, 2), FormatNumber(distance, 14, 6)};
            auto it = std::find(keys.begin(), keys.end(), key);
            if (it == keys.end()) {
                keys.push_back(key);
                FacetLine line;
                line.angleDeg = facet.angleDeg;
                line.distance = distance;
                line.name = tier.name;
                line.instruction = tier.cue;
                lines.push_back(line);
                it = keys.end() - 1;
            }
            const std::size_t at = static_cast<std::size_t>(it - keys.begin());
            lines[at].indices.push_back(facet.fractionalIndex);
        }
        for (FacetLine& line : lines) design.facets.push_back(std::move(line));
    }
    return design;
}

}  // namespace cutting::host::designs
