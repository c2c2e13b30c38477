// A solid made ready for tracing: turned by the tilt into the room's frame
// (z up, the viewer far above), its facet planes laid out for a fast scan
// and every facet's edges as planes for a point-in-facet test.
#pragma once

#include "solid/solid.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cutting::host::optics {

using solid::Vec3;

enum class TiltAxis { X, Y };

struct Tilt {
    double degrees = 0.0;  // turns +y (axis x) or +x (axis y) towards the viewer for positive angles
    TiltAxis axis = TiltAxis::X;
};

// The point p lies inside the facet when Dot(normal, p) >= offset for every
// one of its edge planes.
struct EdgePlane {
    Vec3 normal;  // in the facet's plane, pointing into the facet
    double offset;
    std::int32_t across = -1;  // the facet on the other side of the edge
};

struct Facet {
    Vec3 normal;        // unit, outward, room frame
    double offset = 0;  // the plane is Dot(normal, p) == offset
    bool crownSide = false;  // upward facing before the tilt
    bool table = false;      // the stone's table
    std::uint32_t firstEdge = 0;
    std::uint32_t edgeCount = 0;
    std::vector<Vec3> polygon;  // corners in the loop's order, room frame
};

// Facet planes as structure of arrays, padded with empty planes (zero
// normal) to a multiple of kPlaneLanes.
inline constexpr std::size_t kPlaneLanes = 4;
struct PlaneTable {
    std::vector<double> nx, ny, nz, offset;
    std::size_t count = 0;   // real planes
};

struct OpticalStone {
    std::vector<Facet> facets;
    std::vector<EdgePlane> edges;
    PlaneTable planes;
    bool convex = false;
    double top = 0.0;        // highest z, room frame
    double halfFrame = 0.0;  // the face-up image spans [-halfFrame, halfFrame] in x and y
    double length = 0.0;     // the larger horizontal extent before the tilt, mm
    double width = 0.0;      // the smaller one, mm
    bool lengthAlongX = true;
    double edgeMargin = 0.0; // how far inside its edges a hint's point must lie, mm
    // A convex stone's outline seen from above: the convex hull of its
    // corners in x and y, counter-clockwise.
    std::vector<Vec3> outline;
};

// Where the row at height y crosses a convex stone's outline, widened by
// the stone's edge margin: no vertical ray outside [low, high] meets the
// stone. Empty when the row misses the outline altogether.
struct RowSpan {
    double low = 0.0;
    double high = -1.0;
    bool Empty() const { return high < low; }
};
RowSpan OutlineSpan(const OpticalStone& stone, double y);

// The table: the highest facet whose outward normal is within 1e-6 rad of
// straight up before the tilt; none for a stone without one.
// Throws SolidError when the solid is not closed and outward.
OpticalStone PrepareStone(const solid::Solid& solid, Tilt tilt);

// A point or direction of the stone turned by the tilt into the room's frame.
Vec3 TiltPoint(Vec3 p, Tilt tilt);

}  // namespace cutting::host::optics
