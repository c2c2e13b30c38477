// Cutting instructions from a solid: every face as a facet with its angle,
// azimuth and index on a gear, grouped into tiers named in cutting order.
//
// A tier is the facets of one side (pavilion, girdle, crown) that share an
// angle within 0.01° and a distance from the centre: the facets a stone's
// symmetry repeats. Tiers are told apart by what they touch (the table,
// the culet, the girdle) and named P1, P2, ... (pavilion mains, lower
// girdle facets, other pavilion facets, culet), G1, ... (girdle), C1, ...
// (crown mains, stars, upper girdle facets, other crown facets) and T.
#pragma once

#include "solid/face_contacts.hpp"
#include "solid/solid.hpp"
#include "solid/vec3.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::designs {

enum class TierKind { PavilionMain, LowerGirdle, Pavilion, Culet, Girdle, CrownMain, Star, UpperGirdle, Crown, Table };

// "pavilion main", "lower girdle", ..., "table": the faceting names.
std::string_view TierKindName(TierKind kind);

inline constexpr int kDefaultGear = 96;
inline constexpr double kTierAngleTolerance = solid::kFacetAngleTolerance;  // degrees

// The gears --gear accepts.
bool IsKnownGear(int gear);

struct FacetInfo {
    int face = 0;                 // index into the solid's faces
    solid::Vec3 normal;           // unit, outward
    double distanceMm = 0.0;      // of the plane from the centre (the origin)
    double angleDeg = 0.0;        // from the girdle plane, negative on the pavilion (-0 for a culet)
    double azimuthDeg = 0.0;      // of the normal, 0 along +y, clockwise seen from the crown
    double fractionalIndex = 0.0; // on the gear, in (0, gear]
    int index = 0;                // the nearest tooth, 1..gear
    double cheaterDeg = 0.0;      // azimuth of the facet minus that of the nearest tooth
};

struct Tier {
    std::string name;             // P1, G1, C1, T
    TierKind kind = TierKind::Crown;
    double angleDeg = 0.0;        // of its first facet
    double distanceMm = 0.0;
    std::vector<FacetInfo> facets;  // by fractional index
    std::vector<std::string> meets; // earlier tiers its facets meet
    std::string cue;              // the meet-point cue: "meet P1, G1"
    std::string note;             // a design's own instruction for the tier (its `G` text), else ""
    int line = 0;                 // a design's facet line the tier is, 0 for a tier found in a solid
    double distance = 0.0;        // a design's line's distance as written, in the design's unit
    std::vector<double> indices;  // and its indices as written, those that cut nothing too
    bool named = true;            // false for a design's line without a name of its own
};

struct FacetAnalysis {
    int gear = kDefaultGear;      // a design's as written: negative counts counterclockwise
    double gearOffset = 0.0;      // a design's offset of the top view, in teeth
    bool designerTiers = false;   // the tiers are a design's own lines, names and order
    std::vector<Tier> tiers;      // in cutting order
    int symmetry = 1;             // rotational symmetry of the facets on the gear
    bool mirror = false;          // mirror symmetry across the 0 - gear/2 line
};

// Analyses every face of a convex solid. `gear` is the number of teeth (any
// positive number; the CLI offers the usual ones).
FacetAnalysis AnalyseFacets(const solid::Solid& solid, int gear);

// Fills every tier's `meets` (the earlier tiers whose facets share a vertex
// with its own) and its `cue` ("meet P1, G1", "to the culet point", "cut to
// depth"), taking `tiers` as the cutting order.
void AddMeetCues(std::vector<Tier>& tiers, const solid::FaceContacts& contacts);

// The unit normal of a facet at `angleDeg` (negative or -0 for the pavilion)
// and `azimuthDeg`.
solid::Vec3 FacetNormal(double angleDeg, double azimuthDeg);

// The azimuth in degrees of an index on a gear; a negative gear counts
// counterclockwise.
double AzimuthOfIndex(double index, int gear);

}  // namespace cutting::host::designs
