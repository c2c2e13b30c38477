#include "plane_scan.hpp"

#include <cstring>
#include <limits>

// The lanes never cross a function boundary that another translation unit
// sees, so the ABI of passing them by value does not matter.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace cutting::host::optics {

namespace {

// Four doubles in the compiler's vector extension: on the x86-64 baseline
// two SSE2 registers, wider where the target has AVX.
typedef double Lanes __attribute__((vector_size(4 * sizeof(double))));
typedef long long LaneMask __attribute__((vector_size(4 * sizeof(double))));
static_assert(kPlaneLanes == 4);

Lanes Load(const double* source) {
    Lanes lanes;
    std::memcpy(&lanes, source, sizeof lanes);
    return lanes;
}

Lanes Splat(double value) { return Lanes{value, value, value, value}; }

Lanes Select(LaneMask mask, Lanes yes, Lanes no) {
    LaneMask a, b;
    std::memcpy(&a, &yes, sizeof a);
    std::memcpy(&b, &no, sizeof b);
    const LaneMask blended = (a & mask) | (b & ~mask);
    Lanes result;
    std::memcpy(&result, &blended, sizeof result);
    return result;
}

}  // namespace

PlaneHit NearestPlaneAhead(const PlaneTable& planes, Vec3 p, Vec3 d) {
    // Each lane keeps its best plane as a fraction num/den (den > 0), and a
    // plane beats it when num·den_best < num_best·den: no division in the
    // loop. The four winners are divided out at the end.
    const Lanes px = Splat(p.x), py = Splat(p.y), pz = Splat(p.z);
    const Lanes dx = Splat(d.x), dy = Splat(d.y), dz = Splat(d.z);
    Lanes bestNum = Splat(std::numeric_limits<double>::infinity());
    Lanes bestDen = Splat(1.0);
    Lanes bestIndex = Splat(-1.0);
    Lanes index = {0.0, 1.0, 2.0, 3.0};
    const Lanes step = Splat(4.0);
    const Lanes zero = Splat(0.0);
    const std::size_t padded = planes.nx.size();
    for (std::size_t i = 0; i < padded; i += kPlaneLanes) {
        const Lanes nx = Load(&planes.nx[i]), ny = Load(&planes.ny[i]), nz = Load(&planes.nz[i]);
        const Lanes den = nx * dx + ny * dy + nz * dz;
        const Lanes num = Load(&planes.offset[i]) - (nx * px + ny * py + nz * pz);
        const LaneMask better = (den > zero) & (num * bestDen < bestNum * den);
        bestNum = Select(better, num, bestNum);
        bestDen = Select(better, den, bestDen);
        bestIndex = Select(better, index, bestIndex);
        index += step;
    }
    PlaneHit hit;
    double bestT = std::numeric_limits<double>::infinity();
    for (int lane = 0; lane < 4; ++lane) {
        if (bestIndex[lane] < 0.0) continue;
        const double t = bestNum[lane] / bestDen[lane];
        const auto facet = static_cast<std::int32_t>(bestIndex[lane]);
        if (t < bestT || (t == bestT && facet < hit.facet)) {
            bestT = t;
            hit = {facet, t};
        }
    }
    return hit;
}

PlaneHit NearestPlaneAheadPlain(const PlaneTable& planes, Vec3 p, Vec3 d) {
    PlaneHit hit;
    double bestT = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < planes.count; ++i) {
        const Vec3 n{planes.nx[i], planes.ny[i], planes.nz[i]};
        const double den = Dot(n, d);
        if (!(den > 0.0)) continue;
        const double t = (planes.offset[i] - Dot(n, p)) / den;
        if (t < bestT) {
            bestT = t;
            hit = {static_cast<std::int32_t>(i), t};
        }
    }
    return hit;
}

bool InsideFacet(const OpticalStone& stone, const Facet& facet, Vec3 q, double margin) {
    const EdgePlane* edge = stone.edges.data() + facet.firstEdge;
    for (std::uint32_t e = 0; e < facet.edgeCount; ++e) {
        if (!(Dot(edge[e].normal, q) >= edge[e].offset + margin)) return false;
    }
    return true;
}

}  // namespace cutting::host::optics
