#include "halfspace.hpp"

#include "design_error.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace cutting::host::designs {

namespace {

using solid::Vec3;

struct Polygon {
    std::vector<std::uint32_t> loop;
    int plane = 0;  // index into the planes, or -1 - k for the k-th face of the cube
};

constexpr int kCubeFaces = 6;
int CubePlane(int k) { return -1 - k; }
bool IsCubePlane(int plane) { return plane < 0; }

// The cube's faces, outward: -x, +x, -y, +y, -z, +z.
constexpr std::array<const char*, kCubeFaces> kOpenDirections{
    "-x", "+x", "-y", "+y", "-z (below: is the pavilion missing?)", "+z (above: is the crown missing?)"};

struct Cutter {
    std::vector<Vec3> vertices;
    std::vector<Polygon> faces;
    double tolerance = 0.0;

    void StartCube(Vec3 centre, double half) {
        for (int i = 0; i < 8; ++i)
            vertices.push_back(centre + Vec3{(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half});
        // Corners of each face, listed counterclockwise seen from outside.
        const std::array<std::array<std::uint32_t, 4>, kCubeFaces> loops{{
            {0, 4, 6, 2},  // -x
            {1, 3, 7, 5},  // +x
            {0, 1, 5, 4},  // -y
            {2, 6, 7, 3},  // +y
            {0, 2, 3, 1},  // -z
            {4, 5, 7, 6},  // +z
        }};
        for (int k = 0; k < kCubeFaces; ++k)
            faces.push_back({{loops[k].begin(), loops[k].end()}, CubePlane(k)});
    }

    // Cuts away the part beyond the plane; false when the plane cuts nothing.
    bool Cut(const Plane& plane, int index) {
        const std::size_t n = vertices.size();
        std::vector<double> s(n);
        std::vector<signed char> side(n);
        bool outside = false;
        bool inside = false;
        for (std::size_t i = 0; i < n; ++i) {
            s[i] = Dot(plane.normal, vertices[i]) - plane.distance;
            side[i] = s[i] > tolerance ? 1 : (s[i] < -tolerance ? -1 : 0);
        }
        for (const Polygon& face : faces) {
            for (std::uint32_t v : face.loop) {
                outside = outside || side[v] > 0;
                inside = inside || side[v] < 0;
            }
        }
        if (!outside) return false;
        if (!inside) throw DesignError(fmt::format("facet plane {} cuts the whole stone away: no solid is left", index + 1));

        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> cutVertex;
        std::vector<bool> onPlane(n, false);
        for (std::size_t i = 0; i < n; ++i) onPlane[i] = side[i] == 0;
        const auto cutPoint = [&](std::uint32_t a, std::uint32_t b) {
            const auto key = std::minmax(a, b);
            auto it = cutVertex.find(key);
            if (it != cutVertex.end()) return it->second;
            const std::uint32_t lo = key.first;
            const std::uint32_t hi = key.second;
            const double t = s[lo] / (s[lo] - s[hi]);
            const Vec3 p = vertices[lo] + t * (vertices[hi] - vertices[lo]);
            const auto id = static_cast<std::uint32_t>(vertices.size());
            vertices.push_back(p);
            onPlane.push_back(true);
            cutVertex.emplace(key, id);
            return id;
        };

        std::vector<Polygon> kept;
        kept.reserve(faces.size() + 1);
        for (Polygon& face : faces) {
            const bool cut = std::any_of(face.loop.begin(), face.loop.end(), [&](std::uint32_t v) { return side[v] > 0; });
            if (!cut) {
                kept.push_back(std::move(face));
                continue;
            }
            Polygon clipped{{}, face.plane};
            bool hasInside = false;
            const std::size_t m = face.loop.size();
            for (std::size_t k = 0; k < m; ++k) {
                const std::uint32_t a = face.loop[k];
                const std::uint32_t b = face.loop[(k + 1) % m];
                if (side[a] <= 0) clipped.loop.push_back(a);
                hasInside = hasInside || side[a] < 0;
                if ((side[a] < 0 && side[b] > 0) || (side[a] > 0 && side[b] < 0)) clipped.loop.push_back(cutPoint(a, b));
            }
            if (hasInside && clipped.loop.size() >= 3) kept.push_back(std::move(clipped));
        }

        // The new face closes the hole: it runs against every edge on the
        // plane that no longer has a face on its other side.
        std::unordered_map<std::uint64_t, int> planeEdges;
        const auto key = [](std::uint32_t a, std::uint32_t b) { return (std::uint64_t{a} << 32) | b; };
        for (const Polygon& face : kept) {
            const std::size_t m = face.loop.size();
            for (std::size_t k = 0; k < m; ++k) {
                const std::uint32_t a = face.loop[k];
                const std::uint32_t b = face.loop[(k + 1) % m];
                if (onPlane[a] && onPlane[b]) ++planeEdges[key(a, b)];
            }
        }
        std::unordered_map<std::uint32_t, std::uint32_t> next;
        for (const auto& [edge, count] : planeEdges) {
            const auto a = static_cast<std::uint32_t>(edge >> 32);
            const auto b = static_cast<std::uint32_t>(edge & 0xFFFFFFFFu);
            if (planeEdges.count(key(b, a)) != 0) continue;
            if (count != 1 || !next.emplace(b, a).second)
                throw DesignError(fmt::format("facet plane {} meets the solid in a way too fine to resolve (degenerate)", index + 1));
        }
        if (next.size() < 3)
            throw DesignError(fmt::format("facet plane {} leaves a face too small to resolve (degenerate)", index + 1));
        Polygon cap{{}, index};
        std::uint32_t at = next.begin()->first;
        for (std::size_t steps = 0; steps < next.size(); ++steps) {
            cap.loop.push_back(at);
            at = next.at(at);
            if (at == cap.loop.front()) break;
        }
        if (cap.loop.size() != next.size() || at != cap.loop.front())
            throw DesignError(fmt::format("facet plane {} cuts the solid into a face that does not close (degenerate)", index + 1));
        kept.push_back(std::move(cap));
        faces = std::move(kept);
        return true;
    }

    // Drops the vertices no face uses.
    void Compact() {
        std::vector<std::uint32_t> renumber(vertices.size(), UINT32_MAX);
        std::vector<Vec3> live;
        for (Polygon& face : faces) {
            for (std::uint32_t& v : face.loop) {
                if (renumber[v] == UINT32_MAX) {
                    renumber[v] = static_cast<std::uint32_t>(live.size());
                    live.push_back(vertices[v]);
                }
                v = renumber[v];
            }
        }
        vertices = std::move(live);
    }
};

// Solves the 3 × 3 system a x = b by Gaussian elimination with partial
// pivoting; false when it is too close to singular.
bool Solve3(std::array<std::array<double, 3>, 3> a, std::array<double, 3> b, Vec3& x) {
    for (int c = 0; c < 3; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (!(std::fabs(a[pivot][c]) > 1e-9)) return false;
        std::swap(a[pivot], a[c]);
        std::swap(b[pivot], b[c]);
        for (int r = c + 1; r < 3; ++r) {
            const double f = a[r][c] / a[c][c];
            for (int k = c; k < 3; ++k) a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    double r[3];
    for (int c = 2; c >= 0; --c) {
        double v = b[c];
        for (int k = c + 1; k < 3; ++k) v -= a[c][k] * r[k];
        r[c] = v / a[c][c];
    }
    x = {r[0], r[1], r[2]};
    return std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]);
}

// The point the planes through a vertex meet at: exact for three planes, the
// least-squares point for more.
Vec3 MeetingPoint(Vec3 at, const std::vector<int>& through, std::span<const Plane> planes) {
    if (through.size() < 3) return at;
    Vec3 x;
    if (through.size() == 3) {
        std::array<std::array<double, 3>, 3> a{};
        std::array<double, 3> b{};
        for (int r = 0; r < 3; ++r) {
            const Plane& p = planes[static_cast<std::size_t>(through[static_cast<std::size_t>(r)])];
            a[r] = {p.normal.x, p.normal.y, p.normal.z};
            b[r] = p.distance;
        }
        return Solve3(a, b, x) ? x : at;
    }
    // Least squares about the clipped position, for conditioning.
    std::array<std::array<double, 3>, 3> a{};
    std::array<double, 3> b{};
    for (int index : through) {
        const Plane& p = planes[static_cast<std::size_t>(index)];
        const double n[3] = {p.normal.x, p.normal.y, p.normal.z};
        const double residual = p.distance - Dot(p.normal, at);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) a[r][c] += n[r] * n[c];
            b[r] += n[r] * residual;
        }
    }
    return Solve3(a, b, x) ? at + x : at;
}

// The meeting point, unless the planes are so nearly parallel that it lies
// further from the clipped position than the clipping could have erred:
// then the clipped position stays.
Vec3 SettleVertex(Vec3 at, const std::vector<int>& through, std::span<const Plane> planes, double tolerance) {
    const Vec3 meet = MeetingPoint(at, through, planes);
    return Length(meet - at) <= 100.0 * tolerance ? meet : at;
}

}  // namespace

namespace {

// The intersection of half-spaces is convex by construction; its flag says so
// when every vertex lies on or behind every facet plane that makes a face, to
// a few times the clipping's tolerance. (The solid's own test, against each
// face's mean plane at 1e-9 of the extent, is stricter than the clipping: a
// vertex that keeps its clipped position, where nearly parallel planes meet
// far away, lies off its faces' planes by up to the clipping tolerance, so
// that test can say no for a convex design, which then loses the convex
// tracer's fast paths.)
constexpr double kConvexSlack = 10.0;

bool BehindEveryFacet(const Intersection& cut, std::span<const Plane> planes, double tolerance) {
    for (const int index : cut.planeOfFace) {
        const Plane& plane = planes[static_cast<std::size_t>(index)];
        for (const Vec3& v : cut.solid.vertices)
            if (Dot(plane.normal, v) > plane.distance + tolerance) return false;
    }
    return true;
}

// One pass: cuts the cube of half-edge `half` about `centre` with every
// plane, clipping with `tolerance`.
Intersection Intersect(std::span<const Plane> planes, double scale, Vec3 centre, double half, double tolerance) {
    Cutter cutter;
    cutter.tolerance = tolerance;
    cutter.StartCube(centre, half);
    Intersection result;
    std::size_t compactedAt = cutter.vertices.size();
    for (std::size_t i = 0; i < planes.size(); ++i) {
        if (!cutter.Cut(planes[i], static_cast<int>(i))) continue;
        if (cutter.vertices.size() > 2 * compactedAt + 256) {
            cutter.Compact();
            compactedAt = cutter.vertices.size();
        }
    }
    cutter.Compact();

    std::string open;
    for (const Polygon& face : cutter.faces) {
        if (!IsCubePlane(face.plane)) continue;
        if (!open.empty()) open += ", ";
        open += kOpenDirections[static_cast<std::size_t>(-1 - face.plane)];
    }
    if (!open.empty())
        throw DesignError("the facets do not close a bounded solid: it is open towards " + open);

    // A vertex on fewer than three faces lies on an edge: drop it.
    std::vector<std::vector<int>> through(cutter.vertices.size());
    for (const Polygon& face : cutter.faces)
        for (std::uint32_t v : face.loop) through[v].push_back(face.plane);
    for (Polygon& face : cutter.faces) {
        std::erase_if(face.loop, [&](std::uint32_t v) { return through[v].size() < 3; });
    }
    std::erase_if(cutter.faces, [](const Polygon& face) { return face.loop.size() < 3; });
    cutter.Compact();
    through.assign(cutter.vertices.size(), {});
    for (const Polygon& face : cutter.faces)
        for (std::uint32_t v : face.loop) through[v].push_back(face.plane);
    for (std::size_t v = 0; v < cutter.vertices.size(); ++v)
        cutter.vertices[v] = SettleVertex(cutter.vertices[v], through[v], planes, tolerance);

    std::vector<bool> used(planes.size(), false);
    std::vector<solid::FaceLoop> loops;
    for (const Polygon& face : cutter.faces) {
        used[static_cast<std::size_t>(face.plane)] = true;
        loops.push_back(face.loop);
        result.planeOfFace.push_back(face.plane);
    }
    for (std::size_t i = 0; i < planes.size(); ++i)
        if (!used[i]) result.idlePlanes.push_back(static_cast<int>(i));

    result.solid = solid::BuildSolid(std::move(loops), std::move(cutter.vertices));
    const solid::Vec3 size = result.solid.bounds.Size();
    const double extent = std::max({size.x, size.y, size.z});
    if (!(result.solid.volume > 1e-9 * extent * extent * extent) || !(extent > kClipTolerance * scale))
        throw DesignError("the facets bound a solid without volume");
    if (!result.solid.closed)
        throw DesignError("the facets make a solid whose faces do not close (degenerate)");
    if (!result.solid.convex) result.solid.convex = BehindEveryFacet(result, planes, kConvexSlack * tolerance);
    return result;
}

}  // namespace

Intersection IntersectHalfspaces(std::span<const Plane> planes) {
    if (planes.empty()) throw DesignError("no facets: nothing bounds a solid");
    double scale = 0.0;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const Plane& p = planes[i];
        const double length = Length(p.normal);
        if (!std::isfinite(p.distance) || !std::isfinite(length) || std::fabs(length - 1.0) > 1e-9)
            throw DesignError(fmt::format("facet plane {} is not a finite plane", i + 1));
        scale = std::max(scale, std::fabs(p.distance));
    }
    if (!(scale > 0.0) || !std::isfinite(scale * kCubeFactor))
        throw DesignError("every facet passes through the centre: the facets bound no volume");

    Intersection first = Intersect(planes, scale, {}, kCubeFactor * scale, kClipTolerance * scale);
    // A solid much smaller than the farthest plane is cut again in a cube
    // about itself, with a tolerance relative to its own size.
    const solid::Vec3 size = first.solid.bounds.Size();
    const double extent = std::max({size.x, size.y, size.z});
    if (!(extent < 0.1 * scale)) return first;
    const Vec3 centre = 0.5 * (first.solid.bounds.min + first.solid.bounds.max);
    try {
        return Intersect(planes, scale, centre, 2.0 * extent, kClipTolerance * std::max(extent, 1e-7 * scale));
    } catch (const DesignError&) {
        return first;
    }
}

}  // namespace cutting::host::designs
