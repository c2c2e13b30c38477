/*
 * Rebuilds a design by cutting a cube with its planes one at a time, in order, and reports the
 * vertices and faces that such an incremental reader ends with. CutIncrementally scales the
 * distances, sizes the cube from the largest of them, and passes each plane to Cut. After every
 * plane that removes something, Check tests the block, and the first failure stops the run. Cut
 * sorts vertices by side with one absolute tolerance, clips each face, and closes the hole with a
 * cap built from on-plane edges that lost their twins.
 */
#include "incremental_cutter.hpp"

#include "designs/design_solid.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace designs_tests {

namespace {

using cutting::host::designs::Plane;
using cutting::host::solid::Vec3;

// Faces hold indices into vertices. Cut-off vertices stay in the vector unused, so any count must
// go through the faces.
struct Block {
    std::vector<Vec3> vertices;
    std::vector<std::vector<int>> faces;  // counterclockwise seen from outside
};

// Bit 0 of i picks x, bit 1 picks y and bit 2 picks z. Vertex 0 is (-half, -half, -half), vertex 7
// is (half, half, half), and the first face, 0 4 6 2, is x = -half.
Block StartBlock(double half) {
    Block block;
    for (int i = 0; i < 8; ++i)
        block.vertices.push_back({(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half});
    block.faces = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    return block;
}

// Cuts away what lies beyond the plane. Returns false when the plane cuts
// nothing; sets `failure` when the cut cannot be made.
bool Cut(Block& block, const Plane& plane, double tolerance, std::string& failure) {
    const std::size_t n = block.vertices.size();
    std::vector<double> s(n);
    std::vector<int> side(n);
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = Dot(plane.normal, block.vertices[i]) - plane.distance;
        // s is the signed distance, positive beyond the plane. A vertex within tolerance of zero
        // counts as on the plane and is kept.
        side[i] = s[i] > tolerance ? 1 : s[i] < -tolerance ? -1 : 0;
    }
    bool beyond = false, within = false;
    // Only vertices that some face uses are looked at, because stale ones remain in the vector.
    for (const auto& face : block.faces) {
        for (int v : face) {
            beyond = beyond || side[v] > 0;
            within = within || side[v] < 0;
        }
    }
    // With nothing beyond, the block is left as it was and the caller skips Check.
    if (!beyond) return false;
    if (!within) {
        failure = "cuts the whole solid away";
        return true;
    }
    std::vector<bool> onPlane(n);
    for (std::size_t i = 0; i < n; ++i) onPlane[i] = side[i] == 0;
    std::map<std::pair<int, int>, int> crossing;
    const auto crossPoint = [&](int a, int b) {
        // The key is the unordered pair, so the two faces sharing an edge get one new vertex. The
        // ends lie on strictly opposite sides, so the denominator is never zero: s = -0.1 and 0.3
        // give t = 0.25.
        const auto key = std::minmax(a, b);
        if (auto it = crossing.find(key); it != crossing.end()) return it->second;
        const double t = s[key.first] / (s[key.first] - s[key.second]);
        block.vertices.push_back(block.vertices[key.first] + t * (block.vertices[key.second] - block.vertices[key.first]));
        onPlane.push_back(true);
        const int id = static_cast<int>(block.vertices.size()) - 1;
        crossing.emplace(key, id);
        return id;
    };
    std::vector<std::vector<int>> kept;
    for (const auto& face : block.faces) {
        std::vector<int> loop;
        for (std::size_t k = 0; k < face.size(); ++k) {
            const int a = face[k], b = face[(k + 1) % face.size()];
            // A face keeps its vertices that lie on or within the plane. It gains a crossing
            // vertex only where an edge goes from one strict side to the other.
            if (side[a] <= 0) loop.push_back(a);
            if ((side[a] < 0 && side[b] > 0) || (side[a] > 0 && side[b] < 0)) loop.push_back(crossPoint(a, b));
        }
        // A loop lying wholly on the plane is dropped, and the cap takes its place.
        const bool inside = std::any_of(loop.begin(), loop.end(), [&](int v) { return !onPlane[v]; });
        if (loop.size() >= 3 && inside) kept.push_back(std::move(loop));
    }
    // The new face runs against every edge on the plane left without a twin.
    std::set<std::pair<int, int>> edges;
    for (const auto& face : kept)
        for (std::size_t k = 0; k < face.size(); ++k) edges.insert({face[k], face[(k + 1) % face.size()]});
    std::map<int, int> next;
    for (const auto& [a, b] : edges) {
        // An on-plane edge a to b whose reverse is missing borders the hole, so the cap runs b to
        // a. Two such edges starting at one vertex mean the hole is more than one loop.
        if (!onPlane[a] || !onPlane[b] || edges.count({b, a})) continue;
        if (!next.emplace(b, a).second) {
            failure = "meets the solid in more than one loop";
            return true;
        }
    }
    if (next.size() < 3) {
        failure = "leaves a face of fewer than three vertices";
        return true;
    }
    std::vector<int> cap;
    // The walk starts from the smallest vertex. A closed cap visits every entry once and comes
    // back to the start.
    int at = next.begin()->first;
    for (std::size_t steps = 0; steps < next.size(); ++steps) {
        cap.push_back(at);
        const auto it = next.find(at);
        if (it == next.end()) break;
        at = it->second;
    }
    if (cap.size() != next.size() || at != cap.front()) {
        failure = "leaves a new face that does not close";
        return true;
    }
    kept.push_back(std::move(cap));
    block.faces = std::move(kept);
    return true;
}

// What a reader checks after a cut: a closed, manifold solid of Euler
// characteristic 2 whose vertices each join three faces or more and whose
// edges are longer than the tolerance.
std::string Check(const Block& block, double tolerance) {
    std::map<std::pair<int, int>, int> edges;
    std::map<int, int> facesAt;
    for (const auto& face : block.faces) {
        if (face.size() < 3) return "a face has fewer than three vertices";
        for (std::size_t k = 0; k < face.size(); ++k) {
            ++edges[{face[k], face[(k + 1) % face.size()]}];
            ++facesAt[face[k]];
        }
    }
    for (const auto& [edge, count] : edges) {
        if (count != 1 || edges.count({edge.second, edge.first}) == 0) return "the solid is not closed";
        if (Length(block.vertices[edge.first] - block.vertices[edge.second]) <= tolerance) return "an edge is shorter than the tolerance";
    }
    for (const auto& [vertex, count] : facesAt)
        if (count < 3) return "a vertex lies on fewer than three faces";
    // V counts only vertices on faces, and E is half the directed edges: the starting cube gives 8
    // - 12 + 6 = 2.
    const long euler = static_cast<long>(facesAt.size()) - static_cast<long>(edges.size() / 2) + static_cast<long>(block.faces.size());
    if (euler != 2) return "the solid's Euler characteristic is not 2";
    return {};
}

}  // namespace

CutResult CutIncrementally(const cutting::host::designs::Design& design, double tolerance, double scale) {
    std::vector<Plane> planes = cutting::host::designs::DesignPlanes(design);
    double largest = 0.0;
    for (Plane& plane : planes) {
        plane.distance *= scale;
        largest = std::max(largest, std::fabs(plane.distance));
    }
    // Scaling comes before sizing. A half-width of four times the largest absolute distance puts
    // every plane's nearest point to the origin inside the cube.
    Block block = StartBlock(4.0 * largest);
    CutResult result;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        std::string failure;
        if (!Cut(block, planes[i], tolerance, failure)) continue;
        if (failure.empty()) failure = Check(block, tolerance);
        if (!failure.empty()) {
            result.failure = "plane " + std::to_string(i + 1) + ": " + failure;
            return result;
        }
    }
    std::set<int> used;
    for (const auto& face : block.faces) used.insert(face.begin(), face.end());
    result.vertices = used.size();
    result.faces = block.faces.size();
    return result;
}

}  // namespace designs_tests
