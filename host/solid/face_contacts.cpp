/*
 * Sorts each face of a solid into crown, pavilion or girdle by its normal's tilt, and answers
 * which faces a given face touches. The constructor fills per-face tables of angle, side and
 * vertex set, lists the girdle, table and culet faces, and records the z-range of vertices on the
 * bounding box's sides. The query methods only read these tables. Contact means sharing a vertex
 * index, and the code falls back to heights when the stone has no girdle or culet faces. The Solid
 * is held by reference and must outlive this object.
 */
#include "face_contacts.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cutting::host::solid {

namespace {

constexpr double kVerticalTolerance = 1e-8;  // of a unit normal's z

}  // namespace

double FaceAngleDeg(Vec3 normal) {
    const double horizontal = std::hypot(normal.x, normal.y);
    // Tilt from horizontal in 0..90° regardless of which way the face looks; e.g. normal (0.6, 0,
    // 0.8) gives atan2(0.6, 0.8) = 36.87°.
    const double tilt = std::atan2(horizontal, std::fabs(normal.z)) / (std::numbers::pi / 180.0);
    // A vertical facet is a girdle facet at +90° whichever way rounding
    // tips it (a design's meets written to 8 decimals tilt it by ~1e-9).
    if (std::fabs(normal.z) <= kVerticalTolerance) return 90.0;
    // A downward normal such as (0.6, 0, -0.8) gives -36.87°; a straight-down (0, 0, -1) gives
    // -0.0, which SideOfAngle still reads as pavilion.
    return normal.z < 0.0 ? -tilt : tilt;
}

FaceSide SideOfAngle(double angleDeg) {
    // Anything within 0.01° of vertical on either side counts as girdle, e.g. ±89.995°. signbit
    // rather than < 0 sends -0.0 (a downward flat face) to the pavilion.
    if (std::fabs(angleDeg) >= 90.0 - kFacetAngleTolerance) return FaceSide::Girdle;
    return std::signbit(angleDeg) ? FaceSide::Pavilion : FaceSide::Crown;
}

FaceContacts::FaceContacts(const Solid& s) : solid_(s) {
    const Vec3 size = s.bounds.Size();
    // The tolerance scales with the largest box edge, e.g. 1e-5 for a 10 mm stone; the 1e-300
    // floor keeps it positive for a degenerate box.
    tolerance_ = 1e-6 * std::max({size.x, size.y, size.z, 1e-300});
    for (std::size_t f = 0; f < s.faces.size(); ++f) {
        const int face = static_cast<int>(f);
        angles_.push_back(FaceAngleDeg(s.faces[f].normal));
        sides_.push_back(SideOfAngle(angles_.back()));
        // Sets of vertex indices let SharesVertex test membership without scanning loops.
        vertices_.emplace_back(s.faces[f].loop.begin(), s.faces[f].loop.end());
        // Flat reads this face's sides_ and angles_ entries, so they must be pushed first; girdle
        // faces are never flat, and flat ones go to the table or culet list by side.
        if (sides_.back() == FaceSide::Girdle) girdleFaces_.push_back(face);
        else if (Flat(face)) (sides_.back() == FaceSide::Crown ? tableFaces_ : culetFaces_).push_back(face);
    }
    // Start at ±1e300 so the first vertex on the outline sets both ends of the ring.
    ringTop_ = -1e300;
    ringBottom_ = 1e300;
    for (const Vec3& v : s.vertices) {
        const bool onOutline = std::fabs(v.x - s.bounds.min.x) <= tolerance_ || std::fabs(v.x - s.bounds.max.x) <= tolerance_ ||
                               std::fabs(v.y - s.bounds.min.y) <= tolerance_ || std::fabs(v.y - s.bounds.max.y) <= tolerance_;
        if (onOutline) ringTop_ = std::max(ringTop_, v.z), ringBottom_ = std::min(ringBottom_, v.z);
    }
}

bool FaceContacts::Flat(int face) const {
    return sides_[Index(face)] != FaceSide::Girdle && std::fabs(angles_[Index(face)]) < kFacetAngleTolerance;
}

bool FaceContacts::SharesVertex(int a, int b) const {
    // Walks a's set and looks each index up in b's, so the cost is |a|·log|b|.
    for (std::uint32_t v : vertices_[Index(a)])
        if (vertices_[Index(b)].count(v)) return true;
    return false;
}

bool FaceContacts::TouchesAny(int face, const std::vector<int>& others) const {
    // A face that is itself in `others` does not count as touching itself.
    return std::any_of(others.begin(), others.end(), [&](int o) { return o != face && SharesVertex(face, o); });
}

bool FaceContacts::TouchesCulet(int face) const {
    // Without a flat culet, a pavilion point counts: any vertex within tolerance of the box's
    // lowest z.
    if (!culetFaces_.empty()) return TouchesAny(face, culetFaces_);
    for (std::uint32_t v : solid_.faces[Index(face)].loop)
        if (solid_.vertices[v].z <= solid_.bounds.min.z + tolerance_) return true;
    return false;
}

bool FaceContacts::TouchesGirdle(int face) const {
    if (!girdleFaces_.empty()) return TouchesAny(face, girdleFaces_);
    // Without girdle faces, a crown face must reach down to the ring's top, and any other face
    // must reach up to its bottom.
    const bool crown = sides_[Index(face)] == FaceSide::Crown;
    for (std::uint32_t v : solid_.faces[Index(face)].loop) {
        const double z = solid_.vertices[v].z;
        if (crown ? z <= ringTop_ + tolerance_ : z >= ringBottom_ - tolerance_) return true;
    }
    return false;
}

}  // namespace cutting::host::solid
