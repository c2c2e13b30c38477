/*
 * Builds an OpticalStone from a closed outward solid: vertices are centred horizontally and
 * tilted, each non-degenerate face becomes a facet with its plane and inward edge planes, each
 * edge linked to the facet across it, and the planes are copied into a padded structure of arrays.
 * A convex stone also gets the hull of its tilted corners as its outline, which OutlineSpan
 * crosses row by row. TiltPoint turns both points and normals.
 */
#include "optical_stone.hpp"

#include "solid/face_table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <utility>

namespace cutting::host::optics {

namespace {

constexpr double kTableNormalTolerance = 1e-6;
// The image frame is 2% wider than the farthest corner, e.g. a corner at |x| = 5 mm gives
// halfFrame 5.1 mm.
constexpr double kFrameMargin = 1.02;

// Andrew's monotone chain: the convex hull of the points' x and y,
// counter-clockwise, without repeated or collinear corners.
std::vector<Vec3> ConvexOutline(std::vector<Vec3> points) {
    std::sort(points.begin(), points.end(),
              [](const Vec3& a, const Vec3& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const auto cross = [](const Vec3& o, const Vec3& a, const Vec3& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Room for both chains; the cross test ≤ 0 drops collinear and repeated points, keeping only
    // left turns.
    std::vector<Vec3> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0) --k;
        hull[k++] = points[i];
    }
    // Upper chain, right to left; `lower` keeps it from popping corners of the lower chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0) --k;
        hull[k++] = points[i];
    }
    // The last corner repeats the first and is dropped; a single point stays.
    hull.resize(k > 1 ? k - 1 : k);
    for (Vec3& corner : hull) corner.z = 0.0;
    return hull;
}

}  // namespace

RowSpan OutlineSpan(const OpticalStone& stone, double y) {
    RowSpan span{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    const std::size_t n = stone.outline.size();
    // Four edge margins of slack keep a ray grazing a corner inside the span.
    const double margin = 4.0 * stone.edgeMargin;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3& a = stone.outline[i];
        const Vec3& b = stone.outline[(i + 1) % n];
        // Every point of the edge within the margin of the row counts.
        if (std::min(a.y, b.y) > y + margin || std::max(a.y, b.y) < y - margin) continue;
        double lowX = std::min(a.x, b.x), highX = std::max(a.x, b.x);
        // A sloping edge gives only the x it takes within the band y ± margin; a horizontal edge
        // gives its whole length.
        if (a.y != b.y) {
            const auto xAt = [&](double yy) {
                // Clamping keeps the band from reaching past the edge's ends.
                const double t = std::clamp((yy - a.y) / (b.y - a.y), 0.0, 1.0);
                return a.x + t * (b.x - a.x);
            };
            const double x1 = xAt(y - margin), x2 = xAt(y + margin);
            lowX = std::min(x1, x2);
            highX = std::max(x1, x2);
        }
        span.low = std::min(span.low, lowX - margin);
        span.high = std::max(span.high, highX + margin);
    }
    return span;
}

Vec3 TiltPoint(Vec3 p, Tilt tilt) {
    const double a = tilt.degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // For positive degrees +y gains +z, turning it towards the viewer above.
    if (tilt.axis == TiltAxis::X) return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
    return {c * p.x - s * p.z, p.y, s * p.x + c * p.z};
}

OpticalStone PrepareStone(const solid::Solid& solid, Tilt tilt) {
    if (!solid.closed || !solid.outward) {
        throw solid::SolidError("the solid is not closed with outward faces, so light cannot be traced through it");
    }
    OpticalStone stone;
    stone.convex = solid.convex;
    const Vec3 size = solid.bounds.Size();
    stone.lengthAlongX = size.x >= size.y;
    stone.length = std::max(size.x, size.y);
    stone.width = std::min(size.x, size.y);
    // E.g. a largest extent of 6 mm gives 6e-9 mm.
    stone.edgeMargin = 1e-9 * std::max({size.x, size.y, size.z});
    // Only x and y are centred; z keeps the solid's own heights before the tilt.
    const Vec3 centre{0.5 * (solid.bounds.min.x + solid.bounds.max.x), 0.5 * (solid.bounds.min.y + solid.bounds.max.y),
                      0.0};

    std::vector<Vec3> points;
    points.reserve(solid.vertices.size());
    stone.top = -std::numeric_limits<double>::infinity();
    for (const Vec3& v : solid.vertices) {
        const Vec3 p = TiltPoint(v - centre, tilt);
        points.push_back(p);
        stone.top = std::max(stone.top, p.z);
        stone.halfFrame = std::max({stone.halfFrame, std::abs(p.x), std::abs(p.y)});
    }
    stone.halfFrame *= kFrameMargin;

    // The table: the highest upward facet.
    std::ptrdiff_t table = -1;
    double tableHeight = -std::numeric_limits<double>::infinity();
    for (std::size_t f = 0; f < solid.faces.size(); ++f) {
        const solid::Face& face = solid.faces[f];
        // Only faces within 1e-6 rad of straight up qualify; the highest centroid wins, and a
        // later face at the same height does not replace the first.
        if (face.normal.z >= std::cos(kTableNormalTolerance) && face.centroid.z > tableHeight) {
            table = static_cast<std::ptrdiff_t>(f);
            tableHeight = face.centroid.z;
        }
    }

    // Which facet lies on the far side of each directed edge: the one that
    // runs the same edge the other way.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::int32_t> edgeOwner;
    {
        // next counts only kept faces, so it matches the facet's index in stone.facets, which
        // skips the same faces.
        std::int32_t next = 0;
        for (const solid::Face& face : solid.faces) {
            if (face.area <= 0.0 || Length(face.normal) == 0.0) continue;
            for (std::size_t i = 0; i < face.loop.size(); ++i) {
                edgeOwner[{face.loop[i], face.loop[(i + 1) % face.loop.size()]}] = next;
            }
            ++next;
        }
    }

    for (std::size_t f = 0; f < solid.faces.size(); ++f) {
        const solid::Face& face = solid.faces[f];
        if (face.area <= 0.0 || Length(face.normal) == 0.0) continue;  // degenerate: no light meets it
        Facet facet;
        facet.normal = TiltPoint(face.normal, tilt);
        // Judged on the untilted normal, so no tilt moves a facet between crown and pavilion.
        facet.crownSide = face.normal.z > 0.0;
        facet.table = static_cast<std::ptrdiff_t>(f) == table;
        for (std::uint32_t index : face.loop) facet.polygon.push_back(points[index]);
        // The plane through the corners' mean.
        Vec3 mean;
        for (const Vec3& p : facet.polygon) mean = mean + p;
        mean = (1.0 / static_cast<double>(facet.polygon.size())) * mean;
        facet.offset = Dot(facet.normal, mean);
        facet.firstEdge = static_cast<std::uint32_t>(stone.edges.size());
        for (std::size_t i = 0; i < facet.polygon.size(); ++i) {
            const Vec3 a = facet.polygon[i];
            const Vec3 b = facet.polygon[(i + 1) % facet.polygon.size()];
            const Vec3 inward = Normalized(Cross(facet.normal, b - a));
            if (Length(inward) == 0.0) continue;  // repeated corner
            // The neighbour runs the edge the other way, so the reversed pair is looked up;
            // without one the edge's across stays -1.
            const auto other = edgeOwner.find({face.loop[(i + 1) % face.loop.size()], face.loop[i]});
            stone.edges.push_back({inward, Dot(inward, a), other == edgeOwner.end() ? -1 : other->second});
        }
        facet.edgeCount = static_cast<std::uint32_t>(stone.edges.size()) - facet.firstEdge;
        stone.facets.push_back(std::move(facet));
    }

    if (stone.convex) stone.outline = ConvexOutline(points);

    PlaneTable& planes = stone.planes;
    planes.count = stone.facets.size();
    // Rounds up to a lane multiple, e.g. 57 facets pad to 60 with zero planes.
    const std::size_t padded = (planes.count + kPlaneLanes - 1) / kPlaneLanes * kPlaneLanes;
    planes.nx.assign(padded, 0.0);
    planes.ny.assign(padded, 0.0);
    planes.nz.assign(padded, 0.0);
    planes.offset.assign(padded, 0.0);
    for (std::size_t i = 0; i < planes.count; ++i) {
        planes.nx[i] = stone.facets[i].normal.x;
        planes.ny[i] = stone.facets[i].normal.y;
        planes.nz[i] = stone.facets[i].normal.z;
        planes.offset[i] = stone.facets[i].offset;
    }
    return stone;
}

}  // namespace cutting::host::optics
