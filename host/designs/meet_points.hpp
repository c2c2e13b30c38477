// Meet points: where each tier of a design was cut to, and re-cutting the
// tiers to the same points after an earlier tier has changed.
//
// A faceter cuts the tiers in order (the order of the facet lines) and
// stops each one where it reaches a point made by tiers cut before it: the
// lower girdle facets meet where two pavilion mains and the girdle meet.
// That point is the tier's meet point: a vertex of the solid the earlier
// lines alone make, named by the facets that make it, which one of the
// tier's facets passes through (of several, the one nearest the girdle). A tier that reaches no such vertex (the
// first one, a girdle cut to a width) has none and keeps its distance.
//
// Re-meeting gives a tier the distance of its facet's plane through the
// point the same facets make now, computed from the plane as it is written
// (angle and index), so the plane passes through that point to the last bit
// and a meet of four or more facets stays one point for any reader.
#pragma once

#include "gemcad.hpp"
#include "solid/vec3.hpp"

#include <compare>
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::designs {

// One facet of a design: its facet line and its index on that line. It
// names the same facet through edits of other lines' angles and distances.
struct FacetKey {
    int line = 0;
    double index = 0.0;
    friend auto operator<=>(const FacetKey&, const FacetKey&) = default;
};

struct MeetPoint {
    double index = 0.0;              // the tier's facet that passes through the point
    std::vector<FacetKey> through;   // the earlier facets that make it, sorted
};

// How close, relative to the design's largest distance, a facet must pass
// to a vertex to meet it. Published files write distances to about six
// digits.
inline constexpr double kMeetTolerance = 1e-5;

// The most facets a design may have to be re-met: every line costs a cut
// of the block by the facets before it.
inline constexpr std::size_t kMaxMeetFacets = 1000;

// Every line's meet point in the design as it is, in the lines' order;
// nullopt for a line that reaches none. `tolerance` is relative to the
// largest distance. Throws DesignError when the lines before one do not
// make a solid or the design has more than kMaxMeetFacets facets.
std::vector<std::optional<MeetPoint>> FindMeetPoints(const Design& design, double tolerance = kMeetTolerance);

// The point a tier without a meet point turns about when its angle changes:
// of the points of the design's solid that its first facet reaches, the
// one farthest from the stone's axis (where it meets the girdle), in the
// design's unit.
struct OuterPoint {
    double index = 0.0;  // the facet
    solid::Vec3 at;
};

// Every line's outer point in the design as it is; nullopt for a line
// that cuts nothing. Throws DesignError when the design makes no solid.
std::vector<std::optional<OuterPoint>> FindOuterPoints(const Design& design);

// Both, found once for a design that is edited many times.
struct MeetPlan {
    std::vector<std::optional<MeetPoint>> meets;
    std::vector<std::optional<OuterPoint>> outer;
};
MeetPlan PlanMeets(const Design& design);

// Re-cuts, in order, every line from `firstLine` on that has a meet point
// and is not in `keep` (indexed by line; shorter is fine), through the
// point its meet's facets make in `design` as it is now. A line whose meet
// facet is no longer among its indices keeps its distance. Throws
// DesignError naming the tier when those facets no longer make a vertex.
void Remeet(Design& design, const std::vector<std::optional<MeetPoint>>& meets, std::size_t firstLine,
            const std::vector<bool>& keep = {});

// How close, relative to the largest distance, a facet of a design written
// from a solid must pass to a vertex to be re-cut through it.
inline constexpr double kExactMeetTolerance = 1e-9;

// Re-cuts every facet, one at a time in the file's order, through the
// vertex of the facets before it that it reaches within `tolerance`
// (relative), so that a meet of four or more facets is one point to the
// last bit for a reader that cuts them in that order. The facets of a line
// that then differ in distance go on lines of their own, in the same order.
// A design of more than kMaxMeetFacets facets is left as it is.
void MeetExactly(Design& design, double tolerance = kExactMeetTolerance);

// A line's name for messages: "tier 'P2' (line 9)", or "the tier on
// line 9" for a line without a name; the file's line where it was read.
std::string TierLabel(const Design& design, std::size_t line);

}  // namespace cutting::host::designs
