#include "mirror_symmetry.hpp"

#include <cmath>

namespace cutting::host::optics {

namespace {

// Whether every facet's plane, mirrored by (sx, sy), is a facet's plane of
// the same kind.
bool MirrorsOntoItself(const OpticalStone& stone, double sx, double sy) {
    const double tolerance = stone.edgeMargin;  // 1e-9 of the stone's size
    for (const Facet& f : stone.facets) {
        const Vec3 mirrored{sx * f.normal.x, sy * f.normal.y, f.normal.z};
        bool found = false;
        for (const Facet& g : stone.facets) {
            if (g.crownSide != f.crownSide || g.table != f.table) continue;
            if (std::abs(g.normal.x - mirrored.x) <= 1e-9 && std::abs(g.normal.y - mirrored.y) <= 1e-9 &&
                std::abs(g.normal.z - mirrored.z) <= 1e-9 && std::abs(g.offset - f.offset) <= tolerance) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace

MirrorSymmetry FindMirrorSymmetry(const OpticalStone& stone) {
    if (!stone.convex || stone.facets.empty()) return {};
    return {MirrorsOntoItself(stone, -1.0, 1.0), MirrorsOntoItself(stone, 1.0, -1.0)};
}

}  // namespace cutting::host::optics
