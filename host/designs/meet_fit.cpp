/*
 * Re-fits a design's facet planes so that every vertex where four or more facets meet is exactly
 * the point made by the first three planes through it. FitPlanesThroughMeets splits each line into
 * one WrittenFacet per index, cuts the solid once with IntersectHalfspaces, and records which
 * planes pass through each vertex. Then, in file order, each later plane is refitted by FitThrough
 * to the points MeetOfThree computes from planes that have already been fitted. ReaderPlane is the
 * single route from written angle, index and distance to a plane, so every miss is measured on the
 * plane a reader rebuilds. At the end the facets are regrouped into lines.
 */
#include "meet_fit.hpp"

#include "design_error.hpp"
#include "design_solid.hpp"
#include "facet_analysis.hpp"
#include "halfspace.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

namespace cutting::host::designs {

namespace {

using solid::Vec3;

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// One facet as written: its line's angle, distance, name and instruction,
// and its own index.
struct WrittenFacet {
    double angleDeg = 0.0;
    double distance = 0.0;
    double index = 0.0;
    // False when the line had no indices: `index` is then unused, and the reader takes the index
    // |gear|.
    bool hasIndex = false;
    // Position of the source line in design.facets, used to regroup facets into lines.
    std::size_t line = 0;
};

Plane ReaderPlane(const WrittenFacet& facet, int gear) {
    // A facet written without an index is read at index |gear|.
    const double index = facet.hasIndex ? facet.index : static_cast<double>(std::abs(gear));
    return {FacetNormal(facet.angleDeg, AzimuthOfIndex(index, gear)), facet.distance};
}

// The point where three planes meet.
std::optional<Vec3> MeetOfThree(const Plane& a, const Plane& b, const Plane& c) {
    // Solves the three plane equations by the triple-product formula; e.g. normals x, y, z with
    // distances 1, 2, 3 give bc = x, ca = y, ab = z, det = 1 and the point (1, 2, 3).
    const Vec3 bc = Cross(b.normal, c.normal), ca = Cross(c.normal, a.normal), ab = Cross(a.normal, b.normal);
    const double det = Dot(a.normal, bc);
    // With unit normals, det is the volume spanned by the normals: near-parallel planes (|det| at
    // most 1e-9) have no single meet. The negated test also rejects a NaN det.
    if (!(std::fabs(det) > 1e-9)) return std::nullopt;
    return (1.0 / det) * (a.distance * bc + b.distance * ca + c.distance * ab);
}

double WorstMiss(const Plane& plane, const std::vector<Vec3>& points) {
    double worst = 0.0;
    // Absolute offset of each point from the plane; 0 when there are no points.
    for (const Vec3& p : points) worst = std::max(worst, std::fabs(Dot(plane.normal, p) - plane.distance));
    return worst;
}

// The facet moved, its normal kept, to pass through the middle of the
// points as a reader's plane reaches them.
WrittenFacet MovedThrough(const WrittenFacet& facet, const std::vector<Vec3>& points, int gear) {
    WrittenFacet moved = facet;
    const Vec3 read = ReaderPlane(facet, gear).normal;
    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    for (const Vec3& p : points) {
        lowest = std::min(lowest, Dot(read, p));
        highest = std::max(highest, Dot(read, p));
    }
    // Midpoint of the projections' range, e.g. projections 2.0 and 2.2 give 2.1. Callers pass at
    // least one point; with none the range would be infinite.
    moved.distance = lowest + (highest - lowest) / 2.0;
    return moved;
}

// The facet turned to `normal`, its angle and index as a reader takes them
// back, then moved through the points.
WrittenFacet Turned(const WrittenFacet& facet, Vec3 normal, const std::vector<Vec3>& points, int gear) {
    WrittenFacet turned = facet;
    const double horizontal = std::hypot(normal.x, normal.y);
    // Tilt from the axis, e.g. normal (0, 0.6, 0.8) gives atan2(0.6, 0.8) = 36.87 degrees,
    // positive because z > 0.
    const double tilt = std::atan2(horizontal, std::fabs(normal.z)) * kDegreesPerRadian;
    turned.angleDeg = normal.z < 0.0 ? -tilt : tilt;
    if (turned.hasIndex && horizontal > 0.0) {
        const double teeth = std::abs(gear);
        // Azimuth as a fraction of a turn times the gear, e.g. normal (1, 0, 0) on gear 96 gives
        // 90/360*96 = 24.
        double index = std::atan2(normal.x, normal.y) * kDegreesPerRadian / 360.0 * static_cast<double>(gear);
        index = std::fmod(index, teeth);
        // Wraps into (0, teeth], so an index of 0 is written as 96 on a 96 gear; a facet without
        // an index, or with a vertical normal, keeps its index.
        if (index <= 0.0) index += teeth;
        turned.index = index;
    }
    return MovedThrough(turned, points, gear);
}

// The plane nearest the facet's own through the points that earlier
// planes fixed: moved through one, turned about the line through two, and
// through three or more the plane of the widest triangle, unless the
// facet's own plane, moved, misses them less. A flat facet (a table, a
// flat culet) is only moved: turned, it would no longer be one.
WrittenFacet FitThrough(const WrittenFacet& facet, const std::vector<Vec3>& points, int gear) {
    const Vec3 own = ReaderPlane(facet, gear).normal;
    if (points.empty()) return facet;
    // A single point only fixes the distance, and a facet at angle 0 keeps its angle whatever the
    // points are.
    if (points.size() == 1 || facet.angleDeg == 0.0) return MovedThrough(facet, points, gear);
    if (points.size() == 2) {
        const Vec3 along = points[1] - points[0];
        if (!(Length(along) > 0.0)) return MovedThrough(facet, points, gear);
        const Vec3 u = Normalized(along);
        // Removing the part of own along the edge gives the unit normal nearest own among planes
        // that contain the edge.
        return Turned(facet, Normalized(own - Dot(own, u) * u), points, gear);
    }
    // The merely moved plane is the baseline; a turned plane replaces it only if it misses less.
    WrittenFacet best = MovedThrough(facet, points, gear);
    double bestMiss = WorstMiss(ReaderPlane(best, gear), points);
    double widest = 0.0;
    Vec3 normal{};
    // Tries every triple (cubic in the number of points) and keeps the largest cross product,
    // which is twice the widest triangle's area.
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j)
            for (std::size_t k = j + 1; k < points.size(); ++k) {
                const Vec3 n = Cross(points[j] - points[i], points[k] - points[i]);
                if (Length(n) > widest) {
                    widest = Length(n);
                    normal = n;
                }
            }
    if (widest > 0.0) {
        normal = Normalized(normal);
        // Flips the normal to own's side, so the turned facet faces outward as before.
        if (Dot(normal, own) < 0.0) normal = -1.0 * normal;
        const WrittenFacet turned = Turned(facet, normal, points, gear);
        // Measured on the plane rebuilt from the turned angle and index, which is the plane a
        // reader sees, not on `normal` itself.
        const double miss = WorstMiss(ReaderPlane(turned, gear), points);
        if (miss < bestMiss) best = turned;
    }
    return best;
}

// Bitwise equality: 0.0 and -0.0 differ.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

Design FitPlanesThroughMeets(const Design& design) {
    std::vector<WrittenFacet> facets;
    for (std::size_t l = 0; l < design.facets.size(); ++l) {
        const FacetLine& line = design.facets[l];
        // A line without indices gives one facet without an index.
        if (line.indices.empty()) facets.push_back({line.angleDeg, line.distance, 0.0, false, l});
        for (double index : line.indices) facets.push_back({line.angleDeg, line.distance, index, true, l});
    }
    std::vector<Plane> planes;
    for (const WrittenFacet& facet : facets) planes.push_back(ReaderPlane(facet, design.gear));
    Intersection cut;
    try {
        cut = IntersectHalfspaces(planes);
    } catch (const DesignError&) {
        // A design whose planes make no solid is returned unchanged.
        return design;
    }

    // The planes through every vertex, in the file's order.
    std::vector<std::vector<int>> planesAt(cut.solid.vertices.size());
    for (std::size_t f = 0; f < cut.solid.faces.size(); ++f)
        for (std::uint32_t v : cut.solid.faces[f].loop) planesAt[v].push_back(cut.planeOfFace[f]);
    std::map<int, std::vector<std::size_t>> laterMeets;  // plane -> the vertices it must pass through
    for (std::size_t v = 0; v < planesAt.size(); ++v) {
        std::vector<int>& at = planesAt[v];
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
        // After sorting, at[0..2] are the three earliest planes in file order, and each plane from
        // the fourth on must pass through v; e.g. at = {2, 5, 9, 12} makes planes 9 and 12 pass
        // through the meet of 2, 5 and 5's neighbour 9? No: through the meet of 2, 5 and 9, with
        // only 12 added to laterMeets.
        for (std::size_t k = 3; k < at.size(); ++k) laterMeets[at[k]].push_back(v);
    }

    // Cached meets: the first plane to ask for v is at[3], and by then at[0..2], which are
    // smaller, have already been refitted, so the cache holds the meet of the final planes.
    std::vector<std::optional<Vec3>> meet(planesAt.size());
    for (std::size_t i = 0; i < facets.size(); ++i) {
        const auto later = laterMeets.find(static_cast<int>(i));
        if (later == laterMeets.end()) continue;
        std::vector<Vec3> points;
        for (std::size_t v : later->second) {
            if (!meet[v]) {
                const std::vector<int>& at = planesAt[v];
                meet[v] = MeetOfThree(planes[static_cast<std::size_t>(at[0])], planes[static_cast<std::size_t>(at[1])],
                                      planes[static_cast<std::size_t>(at[2])]);
            }
            // A vertex whose three planes make no single point is left out of the fit.
            if (meet[v]) points.push_back(*meet[v]);
        }
        facets[i] = FitThrough(facets[i], points, design.gear);
        // The refitted plane replaces the old one so that later meets use it.
        planes[i] = ReaderPlane(facets[i], design.gear);
    }

    Design fitted = design;
    fitted.facets.clear();
    std::size_t lastSource = 0;
    for (const WrittenFacet& facet : facets) {
        const FacetLine& source = design.facets[facet.line];
        // A facet joins the previous line only if it comes from the same source line and has a
        // bit-identical angle and distance.
        const bool joins = !fitted.facets.empty() && lastSource == facet.line &&
                           SameBits(fitted.facets.back().angleDeg, facet.angleDeg) &&
                           SameBits(fitted.facets.back().distance, facet.distance);
        if (joins) {
            fitted.facets.back().indices.push_back(facet.index);
            continue;
        }
        lastSource = facet.line;
        // Copying the source keeps every other field of the line, such as its name.
        FacetLine line = source;
        line.angleDeg = facet.angleDeg;
        line.distance = facet.distance;
        line.indices.clear();
        if (facet.hasIndex) line.indices.push_back(facet.index);
        fitted.facets.push_back(std::move(line));
    }
    return fitted;
}

}  // namespace cutting::host::designs
