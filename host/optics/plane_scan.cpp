#include "plane_scan.hpp"

#include <cstring>
#include <limits>

// The lanes never cross a function boundary that another translation unit
// sees, so the ABI of passing them by value does not matter.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// An AVX2 scan chosen at run time where the compiler can build one (GCC and
// clang on x86).
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define CUTTING_PLANE_SCAN_AVX2 1
#else
#define CUTTING_PLANE_SCAN_AVX2 0
#endif

namespace cutting::host::optics {

namespace {

// Two doubles in the compiler's vector extension: one SSE2 register on the
// x86-64 baseline. The loop keeps two of them, four planes a step.
typedef double Lanes __attribute__((vector_size(2 * sizeof(double))));
typedef long long LaneMask __attribute__((vector_size(2 * sizeof(double))));
static_assert(kPlaneLanes == 4);

Lanes Load(const double* source) {
    Lanes lanes;
    std::memcpy(&lanes, source, sizeof lanes);
    return lanes;
}

Lanes Splat(double value) { return Lanes{value, value}; }

// Each lane keeps its best plane as a fraction num/den (den > 0), and a
// plane beats it when num·den_best < num_best·den: no division in the loop.
struct LaneBest {
    Lanes num = Splat(std::numeric_limits<double>::infinity());
    Lanes den = Splat(1.0);
    Lanes index = Splat(-1.0);

    void Offer(Lanes n, Lanes d, Lanes i) {
        const LaneMask better = (d > Splat(0.0)) & (n * den < num * d);
        num = better ? n : num;
        den = better ? d : den;
        index = better ? i : index;
    }
};

// The best of the four lanes' winners: the smallest t, ties to the lower facet.
PlaneHit Winner(const double num[4], const double den[4], const double facet[4]) {
    PlaneHit hit;
    double bestT = std::numeric_limits<double>::infinity();
    for (int lane = 0; lane < 4; ++lane) {
        if (facet[lane] < 0.0) continue;
        const double t = num[lane] / den[lane];
        const auto f = static_cast<std::int32_t>(facet[lane]);
        if (t < bestT || (t == bestT && (hit.facet < 0 || f < hit.facet))) {
            bestT = t;
            hit = {f, t};
        }
    }
    return hit;
}

PlaneHit NearestPlaneAheadSse2(const PlaneTable& planes, Vec3 p, Vec3 d) {
    const Lanes px = Splat(p.x), py = Splat(p.y), pz = Splat(p.z);
    const Lanes dx = Splat(d.x), dy = Splat(d.y), dz = Splat(d.z);
    LaneBest low, high;
    Lanes index = {0.0, 1.0};
    const Lanes two = Splat(2.0), four = Splat(4.0);
    const std::size_t padded = planes.nx.size();
    for (std::size_t i = 0; i < padded; i += kPlaneLanes) {
        for (std::size_t half = 0; half < 2; ++half) {
            const std::size_t j = i + 2 * half;
            const Lanes nx = Load(&planes.nx[j]), ny = Load(&planes.ny[j]), nz = Load(&planes.nz[j]);
            const Lanes den = nx * dx + ny * dy + nz * dz;
            const Lanes num = Load(&planes.offset[j]) - (nx * px + ny * py + nz * pz);
            (half == 0 ? low : high).Offer(num, den, half == 0 ? index : index + two);
        }
        index += four;
    }
    // The four winners divided out; ties go to the lower facet.
    double num[4], den[4], facet[4];
    std::memcpy(num, &low.num, sizeof low.num);
    std::memcpy(num + 2, &high.num, sizeof high.num);
    std::memcpy(den, &low.den, sizeof low.den);
    std::memcpy(den + 2, &high.den, sizeof high.den);
    std::memcpy(facet, &low.index, sizeof low.index);
    std::memcpy(facet + 2, &high.index, sizeof high.index);
    return Winner(num, den, facet);
}

#if CUTTING_PLANE_SCAN_AVX2
// The same with four lanes in one AVX2 register, for processors that have
// it: the same operations in the same order, so the same result.
typedef double WideLanes __attribute__((vector_size(4 * sizeof(double))));
typedef long long WideMask __attribute__((vector_size(4 * sizeof(double))));

__attribute__((target("avx2"))) PlaneHit NearestPlaneAheadAvx2(const PlaneTable& planes, Vec3 p, Vec3 d) {
    // Written without helper functions: a four-lane value may only pass
    // between functions compiled for AVX.
    const WideLanes px = {p.x, p.x, p.x, p.x}, py = {p.y, p.y, p.y, p.y}, pz = {p.z, p.z, p.z, p.z};
    const WideLanes dx = {d.x, d.x, d.x, d.x}, dy = {d.y, d.y, d.y, d.y}, dz = {d.z, d.z, d.z, d.z};
    const double inf = std::numeric_limits<double>::infinity();
    WideLanes bestNum = {inf, inf, inf, inf};
    WideLanes bestDen = {1.0, 1.0, 1.0, 1.0};
    WideLanes bestIndex = {-1.0, -1.0, -1.0, -1.0};
    WideLanes index = {0.0, 1.0, 2.0, 3.0};
    const WideLanes zero = {0.0, 0.0, 0.0, 0.0}, four = {4.0, 4.0, 4.0, 4.0};
    const std::size_t padded = planes.nx.size();
    for (std::size_t i = 0; i < padded; i += kPlaneLanes) {
        WideLanes nx, ny, nz, offset;
        std::memcpy(&nx, &planes.nx[i], sizeof nx);
        std::memcpy(&ny, &planes.ny[i], sizeof ny);
        std::memcpy(&nz, &planes.nz[i], sizeof nz);
        std::memcpy(&offset, &planes.offset[i], sizeof offset);
        const WideLanes den = nx * dx + ny * dy + nz * dz;
        const WideLanes num = offset - (nx * px + ny * py + nz * pz);
        const WideMask better = (den > zero) & (num * bestDen < bestNum * den);
        bestNum = better ? num : bestNum;
        bestDen = better ? den : bestDen;
        bestIndex = better ? index : bestIndex;
        index += four;
    }
    double num[4], den[4], facet[4];
    std::memcpy(num, &bestNum, sizeof num);
    std::memcpy(den, &bestDen, sizeof den);
    std::memcpy(facet, &bestIndex, sizeof facet);
    return Winner(num, den, facet);
}
#endif

}  // namespace

PlaneHit NearestPlaneAhead(const PlaneTable& planes, Vec3 p, Vec3 d) {
#if CUTTING_PLANE_SCAN_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return NearestPlaneAheadAvx2(planes, p, d);
#endif
    return NearestPlaneAheadSse2(planes, p, d);
}

PlaneHit NearestPlaneAheadBaseline(const PlaneTable& planes, Vec3 p, Vec3 d) {
    return NearestPlaneAheadSse2(planes, p, d);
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
