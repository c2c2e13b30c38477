#include "landmarks.hpp"

#include "face_contacts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cutting::host::solid {

namespace {

double Along(Axis axis, Vec3 v) { return axis == Axis::X ? v.x : v.y; }

bool TouchesBoundsSide(const Bounds& b, Vec3 v, double tol) {
    return v.x <= b.min.x + tol || v.x >= b.max.x - tol || v.y <= b.min.y + tol ||
           v.y >= b.max.y - tol;
}

int TopmostHorizontalFace(const Solid& s, double tol) {
    int best = kNoFace;
    for (std::size_t f = 0; f < s.faces.size(); ++f) {
        const Face& face = s.faces[f];
        // Horizontal: every vertex at the centroid's height.
        const bool flat = face.normal.z > 0.0 &&
                          std::all_of(face.loop.begin(), face.loop.end(), [&](std::uint32_t i) {
                              return std::fabs(s.vertices[i].z - face.centroid.z) <= tol;
                          });
        if (flat && (best == kNoFace || face.centroid.z > s.faces[best].centroid.z)) {
            best = static_cast<int>(f);
        }
    }
    return best;
}

// How squarely a face looks towards +axis in plan: the cosine of the angle
// between its horizontal normal and the axis.
double Facing(Axis axis, Vec3 normal) {
    const double horizontal = std::hypot(normal.x, normal.y);
    return horizontal > 0.0 ? Along(axis, normal) / horizontal : -2.0;
}

template <typename Pred>
int MostFacing(const Solid& s, Axis axis, Pred isCandidate) {
    int best = kNoFace;
    double bestFacing = -std::numeric_limits<double>::infinity();
    for (std::size_t f = 0; f < s.faces.size(); ++f) {
        if (!isCandidate(s.faces[f])) continue;
        const double facing = Facing(axis, s.faces[f].normal);
        // Mirror-image faces face +axis equally; the first one stays.
        if (facing > bestFacing + 1e-12) {
            best = static_cast<int>(f);
            bestFacing = facing;
        }
    }
    return best;
}

}  // namespace

double AngleToGirdlePlane(Vec3 normal) {
    return std::atan2(std::hypot(normal.x, normal.y), std::fabs(normal.z));
}

Landmarks FindLandmarks(const Solid& s) {
    Landmarks m;
    if (s.vertices.empty()) return m;
    const double tol = LengthTolerance(s);
    const Vec3 size = s.bounds.Size();
    if (size.x < size.y) {
        m.lengthAxis = Axis::Y;
        m.widthAxis = Axis::X;
    }

    m.girdleTop = -std::numeric_limits<double>::infinity();
    m.girdleBottom = std::numeric_limits<double>::infinity();
    for (const Vec3& v : s.vertices) {
        if (!TouchesBoundsSide(s.bounds, v, tol)) continue;
        m.girdleTop = std::max(m.girdleTop, v.z);
        m.girdleBottom = std::min(m.girdleBottom, v.z);
    }

    // The mains as the facet analysis tells them: a crown main touches the
    // table and the girdle, a pavilion main the culet and the girdle (or the
    // culet alone where no pavilion facet reaches both). A crown or pavilion
    // flush with the girdle has none.
    m.table = TopmostHorizontalFace(s, tol);
    const FaceContacts contacts(s);
    const auto index = [&](const Face& face) { return static_cast<int>(&face - s.faces.data()); };
    const auto sloped = [&](const Face& face, FaceSide side) {
        return contacts.Side(index(face)) == side && !contacts.Flat(index(face));
    };
    if (m.table != kNoFace && s.faces[m.table].centroid.z - m.girdleTop > tol) {
        m.crownMain = MostFacing(s, m.widthAxis, [&](const Face& face) {
            return sloped(face, FaceSide::Crown) && contacts.TouchesTable(index(face)) && contacts.TouchesGirdle(index(face));
        });
    }
    if (m.girdleBottom - s.bounds.min.z > tol) {
        const auto culet = [&](const Face& face) { return sloped(face, FaceSide::Pavilion) && contacts.TouchesCulet(index(face)); };
        m.pavilionMain = MostFacing(s, m.widthAxis, [&](const Face& face) { return culet(face) && contacts.TouchesGirdle(index(face)); });
        if (m.pavilionMain == kNoFace) m.pavilionMain = MostFacing(s, m.widthAxis, culet);
    }
    return m;
}

}  // namespace cutting::host::solid
