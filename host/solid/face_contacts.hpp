// What each face of a cut stone touches: the table, the culet, the girdle.
// The facet analysis tells its tiers' kinds by it (a crown main touches the
// table and the girdle, a pavilion main the culet and the girdle), and the
// landmarks pick the main facets a grader measures by it, so both agree on
// which facets are the mains, whatever their azimuth.
//
//   side     girdle for a facet within 0.01° of vertical (or whose normal
//            is horizontal to 1e-8), else crown or pavilion by the normal
//   flat     within 0.01° of horizontal: the table on the crown, the
//            culet on the pavilion
//   girdle   a face shares a vertex with a girdle face; without girdle
//            faces, it reaches the top (crown) or bottom (pavilion) of the
//            outline's widest ring
//   culet    shares a vertex with a flat pavilion face; without one, it
//            reaches the lowest point
#pragma once

#include "solid.hpp"

#include <cstdint>
#include <set>
#include <vector>

namespace cutting::host::solid {

inline constexpr double kFacetAngleTolerance = 0.01;  // degrees

enum class FaceSide { Pavilion, Girdle, Crown };

// A face's tilt from the girdle plane in degrees: positive on the crown,
// negative on the pavilion, exactly 90 for a vertical face.
double FaceAngleDeg(Vec3 normal);

FaceSide SideOfAngle(double angleDeg);

class FaceContacts {
public:
    explicit FaceContacts(const Solid& solid);

    FaceSide Side(int face) const { return sides_[Index(face)]; }
    bool Flat(int face) const;  // the table or the culet
    bool TouchesTable(int face) const { return TouchesAny(face, tableFaces_); }
    bool TouchesCulet(int face) const;
    bool TouchesGirdle(int face) const;
    bool HasCulet() const { return !culetFaces_.empty(); }
    bool SharesVertex(int a, int b) const;

private:
    static std::size_t Index(int face) { return static_cast<std::size_t>(face); }
    bool TouchesAny(int face, const std::vector<int>& others) const;

    const Solid& solid_;
    double tolerance_ = 0.0;
    std::vector<FaceSide> sides_;
    std::vector<double> angles_;
    std::vector<std::set<std::uint32_t>> vertices_;
    std::vector<int> tableFaces_, culetFaces_, girdleFaces_;
    double ringTop_ = 0.0, ringBottom_ = 0.0;  // of the outline's widest ring
};

}  // namespace cutting::host::solid
