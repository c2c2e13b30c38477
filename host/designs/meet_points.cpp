/*
 * Finds and restores each tier's meet point, the vertex of the earlier lines' solid that the tier
 * reaches. EarlierVertices is the shared step: it cuts a large block with the facets of the first
 * `lines` lines and returns the vertices off the block, each with the sorted FacetKeys of the
 * facets through it. FindMeetPoints records, for each line, which earlier facets make the vertex
 * it reaches. Remeet later looks for a vertex made by those same keys in the edited design and
 * moves the line's distance onto it. MeetExactly applies the same reach test facet by facet, and
 * FindOuterPoints gives turning tiers their girdle point.
 */
#include "meet_points.hpp"

#include "design_error.hpp"
#include "design_solid.hpp"
#include "facet_analysis.hpp"
#include "halfspace.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cutting::host::designs {

namespace {

using solid::Vec3;

// The block the earlier lines are cut from is this many times the design's
// largest distance: far beyond any vertex the facets make.
constexpr double kBlockFactor = 20.0;

struct Vertex {
    Vec3 at;
    // Sorted so that meets can be compared with == and std::includes.
    std::vector<FacetKey> through;  // sorted
};

std::vector<double> LineIndices(const Design& design, const FacetLine& line) {
    // A line without indices stands for one facet at index |gear|.
    if (!line.indices.empty()) return line.indices;
    return {static_cast<double>(std::abs(design.gear))};
}

Vec3 FacetNormalOf(const Design& design, const FacetLine& line, double index) {
    return FacetNormal(line.angleDeg, AzimuthOfIndex(index, design.gear));
}

std::size_t FacetCount(const Design& design) {
    std::size_t facets = 0;
    // A line without indices counts as one facet.
    for (const FacetLine& line : design.facets) facets += std::max<std::size_t>(1, line.indices.size());
    return facets;
}

double LargestDistance(const Design& design) {
    double scale = 0.0;
    for (const FacetLine& line : design.facets) scale = std::max(scale, std::fabs(line.distance));
    return scale;
}

// The vertices of the solid the first `lines` facet lines cut from a block,
// each with the facets through it; vertices on the block are left out.
std::vector<Vertex> EarlierVertices(const Design& design, std::size_t lines, double scale) {
    // With no earlier lines there is nothing to meet.
    if (lines == 0) return {};
    std::vector<Plane> planes;
    std::vector<FacetKey> keys;
    for (std::size_t l = 0; l < lines; ++l) {
        const FacetLine& line = design.facets[l];
        for (double index : LineIndices(design, line)) {
            planes.push_back({FacetNormalOf(design, line, index), line.distance});
            // keys runs parallel to the facet planes; the block planes added next have no key.
            keys.push_back({static_cast<int>(l), index});
        }
    }
    const std::size_t facetPlanes = planes.size();
    const double block = kBlockFactor * scale;
    // Six axis planes at ±block; e.g. a largest distance of 3 gives a cube of half-edge 60.
    for (const Vec3& axis : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, -1, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}})
        planes.push_back({axis, block});

    // A DesignError from the cut reaches the caller.
    const Intersection cut = IntersectHalfspaces(planes);
    std::vector<Vertex> vertices(cut.solid.vertices.size());
    std::vector<bool> onBlock(vertices.size(), false);
    for (std::size_t v = 0; v < vertices.size(); ++v) vertices[v].at = cut.solid.vertices[v];
    for (std::size_t f = 0; f < cut.solid.faces.size(); ++f) {
        const auto plane = static_cast<std::size_t>(cut.planeOfFace[f]);
        for (std::uint32_t v : cut.solid.faces[f].loop) {
            // Plane numbers from facetPlanes on are block faces, and any vertex on one is dropped
            // below.
            if (plane >= facetPlanes) onBlock[v] = true;
            else vertices[v].through.push_back(keys[plane]);
        }
    }
    std::vector<Vertex> kept;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        if (onBlock[v]) continue;
        std::sort(vertices[v].through.begin(), vertices[v].through.end());
        kept.push_back(std::move(vertices[v]));
    }
    return kept;
}

std::string MeetDescription(const Design& design, const MeetPoint& meet) {
    std::vector<std::string> names;
    for (const FacetKey& key : meet.through) {
        const FacetLine& line = design.facets[static_cast<std::size_t>(key.line)];
        // Unnamed lines appear as their 1-based position.
        std::string name = line.name.empty() ? fmt::format("line {}", key.line + 1) : line.name;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    std::string list;
    // Joins distinct names as "A", "A and B", or "A, B and C".
    for (std::size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return list;
}

}  // namespace

void MeetExactly(Design& design, double tolerance) {
    const double scale = LargestDistance(design);
    // Leaves the design alone when the largest distance is zero or NaN, or when it has too many
    // facets.
    if (!(scale > 0.0) || FacetCount(design) > kMaxMeetFacets) return;
    // One facet a line, each remembering the line it came from.
    Design single = design;
    single.facets.clear();
    std::vector<std::size_t> from;
    for (std::size_t l = 0; l < design.facets.size(); ++l) {
        const FacetLine& line = design.facets[l];
        for (double index : LineIndices(design, line)) {
            FacetLine facet = line;
            // A line without indices stays without them.
            if (!line.indices.empty()) facet.indices = {index};
            single.facets.push_back(std::move(facet));
            from.push_back(l);
        }
    }
    // Absolute reach, e.g. 1e-9 relative at a largest distance of 1.5 gives 1.5e-9.
    const double reach = tolerance * scale;
    // Facet 0 has nothing before it to meet.
    for (std::size_t l = 1; l < single.facets.size(); ++l) {
        FacetLine& facet = single.facets[l];
        const double index = LineIndices(single, facet).front();
        const Vec3 normal = FacetNormalOf(single, facet, index);
        const Vertex* best = nullptr;
        double bestRadius = -1.0;
        // Recomputed each step from `single`, so distances already moved shape the vertices later
        // facets meet; one cut per facet is what kMaxMeetFacets bounds.
        const std::vector<Vertex> earlier = EarlierVertices(single, l, scale);
        for (const Vertex& vertex : earlier) {
            const double miss = std::fabs(Dot(normal, vertex.at) - facet.distance);
            const double radius = std::hypot(vertex.at.x, vertex.at.y);
            // With a strict > the first of equally distant vertices wins; unlike FindMeetPoints, a
            // rival needs no margin of reach.
            if (miss <= reach && radius > bestRadius) {
                bestRadius = radius;
                best = &vertex;
            }
        }
        if (!best) continue;
        const double distance = Dot(normal, best->at);
        // Computed from the written angle and index, so the plane passes through the vertex as a
        // reader rebuilds it; a distance that is not positive leaves the facet unmoved.
        if (distance > 0.0) facet.distance = distance;
    }
    // Neighbours of one line with the same distance, to the last bit, share a line again.
    std::vector<FacetLine> lines;
    for (std::size_t k = 0; k < single.facets.size(); ++k) {
        FacetLine& facet = single.facets[k];
        // Only consecutive facets from one original line with indices rejoin, and only if their
        // distances are bit-identical; the angle is shared by construction.
        if (k > 0 && from[k] == from[k - 1] && !facet.indices.empty() &&
            std::memcmp(&lines.back().distance, &facet.distance, sizeof facet.distance) == 0) {
            lines.back().indices.push_back(facet.indices.front());
            continue;
        }
        lines.push_back(std::move(facet));
    }
    design.facets = std::move(lines);
}

std::string TierLabel(const Design& design, std::size_t line) {
    const FacetLine& facet = design.facets[line];
    // facet.line, when positive, is the line in the file where the facet was read.
    const int number = facet.line > 0 ? facet.line : static_cast<int>(line) + 1;
    if (facet.name.empty()) return fmt::format("the tier on line {}", number);
    return fmt::format("tier '{}' (line {})", facet.name, number);
}

std::vector<std::optional<MeetPoint>> FindMeetPoints(const Design& design, double tolerance) {
    if (const std::size_t facets = FacetCount(design); facets > kMaxMeetFacets)
        throw DesignError(fmt::format("re-meeting takes designs of at most {} facets; this one has {}", kMaxMeetFacets, facets));
    const double scale = LargestDistance(design);
    std::vector<std::optional<MeetPoint>> meets(design.facets.size());
    // A zero or NaN scale yields no meet points.
    if (!(scale > 0.0)) return meets;
    const double reach = tolerance * scale;
    for (std::size_t l = 1; l < design.facets.size(); ++l) {
        // Computed once per line, shared by all of the line's indices.
        const std::vector<Vertex> earlier = EarlierVertices(design, l, scale);
        const FacetLine& line = design.facets[l];
        for (double index : LineIndices(design, line)) {
            const Vec3 normal = FacetNormalOf(design, line, index);
            // Of the points the facet reaches, the one nearest the girdle
            // (farthest from the axis): a faceter keeps the girdle line.
            const Vertex* best = nullptr;
            double bestRadius = -1.0;
            for (const Vertex& vertex : earlier) {
                const double miss = std::fabs(Dot(normal, vertex.at) - line.distance);
                const double radius = std::hypot(vertex.at.x, vertex.at.y);
                // A vertex replaces the current best only if it is farther out by more than reach,
                // e.g. with reach 2e-5 radii 3.0 then 3.00001 keep the first.
                if (miss <= reach && radius > bestRadius + reach) {
                    bestRadius = radius;
                    best = &vertex;
                }
            }
            if (best) {
                meets[l] = MeetPoint{index, best->through};
                // The first index of the line that reaches any vertex becomes the meet; later
                // indices are not tried.
                break;
            }
        }
    }
    return meets;
}

std::vector<std::optional<OuterPoint>> FindOuterPoints(const Design& design) {
    std::vector<int> lineOf;
    const std::vector<Plane> planes = DesignPlanes(design, &lineOf);
    const Intersection cut = IntersectHalfspaces(planes);
    std::vector<std::optional<OuterPoint>> points(design.facets.size());
    std::vector<int> firstPlane(design.facets.size(), -1);
    // Walking backwards leaves each line's lowest plane number in firstPlane.
    for (std::size_t p = planes.size(); p-- > 0;) firstPlane[static_cast<std::size_t>(lineOf[p])] = static_cast<int>(p);
    for (std::size_t f = 0; f < cut.solid.faces.size(); ++f) {
        const int plane = cut.planeOfFace[f];
        const auto line = static_cast<std::size_t>(lineOf[static_cast<std::size_t>(plane)]);
        // Only faces of the line's first plane count; if that plane makes no face, the line gets
        // no outer point.
        if (firstPlane[line] != plane) continue;
        const double index = LineIndices(design, design.facets[line]).front();
        for (std::uint32_t v : cut.solid.faces[f].loop) {
            const Vec3 at = cut.solid.vertices[v];
            // Squared radius is enough to compare; the strict > keeps the first vertex on ties.
            const double radius = at.x * at.x + at.y * at.y;
            if (!points[line] || radius > points[line]->at.x * points[line]->at.x + points[line]->at.y * points[line]->at.y)
                points[line] = OuterPoint{index, at};
        }
    }
    return points;
}

// Both use the default tolerance and both throw as their parts do.
MeetPlan PlanMeets(const Design& design) { return {FindMeetPoints(design), FindOuterPoints(design)}; }

void Remeet(Design& design, const std::vector<std::optional<MeetPoint>>& meets, std::size_t firstLine,
            const std::vector<bool>& keep) {
    const double scale = LargestDistance(design);
    for (std::size_t l = std::max<std::size_t>(firstLine, 1); l < design.facets.size() && l < meets.size(); ++l) {
        if (!meets[l] || (l < keep.size() && keep[l])) continue;
        const MeetPoint& meet = *meets[l];
        FacetLine& line = design.facets[l];
        const std::vector<double> indices = LineIndices(design, line);
        if (std::find(indices.begin(), indices.end(), meet.index) == indices.end()) continue;

        // `design` is edited in place, so lines re-cut earlier in this loop already shape the
        // vertices seen here; the order matters.
        const std::vector<Vertex> earlier = EarlierVertices(design, l, scale);
        const Vertex* point = nullptr;
        for (const Vertex& vertex : earlier) {
            // Prefers a vertex made by exactly the recorded facets.
            if (vertex.through == meet.through) {
                point = &vertex;
                break;
            }
        }
        // More facets may meet there now than before: the point is still theirs.
        for (const Vertex& vertex : earlier) {
            if (point) break;
            // Otherwise any vertex whose facets include all of the recorded ones; std::includes
            // needs both lists sorted.
            if (std::includes(vertex.through.begin(), vertex.through.end(), meet.through.begin(), meet.through.end()))
                point = &vertex;
        }
        if (!point)
            throw DesignError(fmt::format("{} has lost its meet point: {} no longer meet in one point",
                                          TierLabel(design, l), MeetDescription(design, meet)));
        // Distance of the written facet's plane through the point, so the plane passes through it
        // to the last bit.
        const double distance = Dot(FacetNormalOf(design, line, meet.index), point->at);
        if (!(distance > 0.0))
            throw DesignError(fmt::format("{} would pass through the stone's centre to reach its meet point",
                                          TierLabel(design, l)));
        line.distance = distance;
    }
}

}  // namespace cutting::host::designs
