#include "pixel_trace.hpp"

#include "fresnel.hpp"
#include "plane_scan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace cutting::host::optics {

namespace {

constexpr Vec3 kDown{0.0, 0.0, -1.0};

struct Entry {
    std::int32_t facet = -1;
    double z = 0.0;
};

// Where the vertical ray through (x, y) enters the convex stone: under the
// lowest of the upward planes, if that is above the highest downward plane
// and inside every vertical plane.
Entry FindEntry(const OpticalStone& stone, double x, double y) {
    const PlaneTable& planes = stone.planes;
    double upper = std::numeric_limits<double>::infinity();
    double lower = -std::numeric_limits<double>::infinity();
    Entry entry;
    for (std::size_t i = 0; i < planes.count; ++i) {
        const double nz = planes.nz[i];
        const double rest = planes.offset[i] - planes.nx[i] * x - planes.ny[i] * y;
        if (nz > 0.0) {
            const double z = rest / nz;
            if (z < upper) {
                upper = z;
                entry.facet = static_cast<std::int32_t>(i);
            }
        } else if (nz < 0.0) {
            lower = std::max(lower, rest / nz);
        } else if (rest < 0.0) {
            return {};
        }
    }
    if (!(lower < upper)) return {};
    entry.z = upper;
    return entry;
}

// A few steps of a walk over the surface are cheaper than a scan of every
// plane; a walk that has not arrived by then gives up.
constexpr int kWalkSteps = 12;

// Where the ray p + t·d meets a facet's plane, at t = num/den (den > 0),
// against the facet: inside by the stone's margin, or beyond one or more of
// its edges, giving the facet across the edge it is furthest beyond (−1 for
// an edge that borders no facet, which ends the walk). The distances beyond
// the edges are compared multiplied by den, which saves a division.
struct EdgeStep {
    std::int32_t next = -1;
    bool beyond = false;
};

// With q = den·p + num·d (den times the point met), an edge's distance
// times den is (offset + margin)·den − normal·q: four products an edge, and
// the furthest edge is kept without a branch the processor must guess.
EdgeStep StepAcross(const OpticalStone& stone, const Facet& f, Vec3 p, Vec3 d, double num, double den) {
    const EdgePlane* edges = stone.edges.data() + f.firstEdge;
    const Vec3 q = den * p + num * d;
    double worst = 0.0;
    std::int32_t next = -1;
    bool beyondAny = false;
    for (std::uint32_t e = 0; e < f.edgeCount; ++e) {
        const double beyond = (edges[e].offset + stone.edgeMargin) * den - Dot(edges[e].normal, q);
        const bool further = !(beyond <= worst);
        worst = further ? beyond : worst;
        next = further ? edges[e].across : next;
        beyondAny = beyondAny || further;
    }
    return {next, beyondAny};
}

// The facet across f's edges that faces d the most, if it faces d more
// than f does (−1 otherwise).
std::int32_t TowardsDirection(const OpticalStone& stone, const Facet& f, Vec3 d, double facing) {
    const EdgePlane* edges = stone.edges.data() + f.firstEdge;
    std::int32_t best = -1;
    for (std::uint32_t e = 0; e < f.edgeCount; ++e) {
        const std::int32_t across = edges[e].across;
        if (across < 0) continue;
        const double c = Dot(stone.facets[static_cast<std::size_t>(across)].normal, d);
        if (c > facing) {
            facing = c;
            best = across;
        }
    }
    return best;
}

// Walks from a guessed facet towards the one the ray p + t·d (t > 0)
// leaves through. A facet whose plane the ray heads out of and meets inside
// the facet's polygon is the exit, since the stone is convex; where it meets
// the plane outside, the walk crosses the edge the point is furthest beyond;
// from a facet the ray does not head out of, it turns to the neighbour that
// faces the ray the most. Fails (facet −1) when there is no such neighbour
// or the walk runs out of steps.
PlaneHit WalkToExit(const OpticalStone& stone, Vec3 p, Vec3 d, std::int32_t facet) {
    for (int step = 0; step < kWalkSteps && facet >= 0; ++step) {
        const Facet& f = stone.facets[static_cast<std::size_t>(facet)];
        const double den = Dot(f.normal, d);
        if (!(den > 0.0)) {
            facet = TowardsDirection(stone, f, d, den);
            continue;
        }
        const double num = f.offset - Dot(f.normal, p);
        const EdgeStep across = StepAcross(stone, f, p, d, num, den);
        if (!across.beyond) return {facet, num / den};
        facet = across.next;
    }
    return {};
}

// The same for the vertical ray down through (x, y), entering the stone
// through an upward facet.
Entry WalkToEntry(const OpticalStone& stone, double x, double y, std::int32_t facet) {
    for (int step = 0; step < kWalkSteps && facet >= 0; ++step) {
        const Facet& f = stone.facets[static_cast<std::size_t>(facet)];
        if (!(f.normal.z > 0.0)) return {};
        const double z = (f.offset - f.normal.x * x - f.normal.y * y) / f.normal.z;
        const EdgeStep across = StepAcross(stone, f, {x, y, z}, {}, 0.0, 1.0);  // the point itself
        if (!across.beyond) return {facet, z};
        facet = across.next;
    }
    return {};
}

// The first hit: external reflection and the refracted part's direction.
struct FirstHit {
    double transmitted = 0.0;
    Vec3 inside;
};

FirstHit MeetFirstFacet(const Facet& facet, double index, const Sky& sky, PixelLight& light) {
    const double cosI = -Dot(kDown, facet.normal);
    const double r = FresnelReflectance(cosI, 1.0, index);
    if (facet.crownSide) {
        sky.AddExit(light, Reflect(kDown, facet.normal), r);
    } else {
        light.uncounted += r;
    }
    const auto refracted = Refract(kDown, facet.normal, 1.0, index);
    return {1.0 - r, refracted ? *refracted : Vec3{}};
}

// A ray inside the stone meeting the facet of unit normal n that it heads
// out of, at cosI = d·n: the share reflected back in and the direction the
// rest leaves in. The arithmetic of FresnelReflectance(cosI, index, 1) and
// Refract(d, n, index, 1), with one square root for both.
struct Crossing {
    double reflected = 1.0;
    Vec3 out;  // when reflected < 1
};

Crossing LeaveThrough(Vec3 d, Vec3 n, double cosI, double index, double indexSquared) {
    Crossing crossing;
    const double c = std::clamp(cosI, 0.0, 1.0);
    const double sinT2 = indexSquared * (1.0 - c * c);
    if (sinT2 >= 1.0) return crossing;
    const double cosT = std::sqrt(1.0 - sinT2);
    const double rs = (index * c - cosT) / (index * c + cosT);
    const double rp = (index * cosT - c) / (index * cosT + c);
    crossing.reflected = 0.5 * (rs * rs + rp * rp);
    crossing.out = index * d + (index * c - cosT) * (-1.0 * n);
    return crossing;
}

// splitmix64's finaliser: a portable hash of 64-bit integers.
std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The roulette's draw in [0, 1) at a segment of the pixel's chain.
double Draw(std::uint64_t seed, int segment) {
    const std::uint64_t z = Mix(seed + 0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(segment + 1));
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

}  // namespace

std::uint64_t PixelSeed(int column, int row) {
    return Mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
               static_cast<std::uint32_t>(column));
}

PixelLight TraceConvexPixel(const OpticalStone& stone, double x, double y, double index, const Sky& sky,
                            const TraceLimits& limits, PathHint& hint, ExitGuesses& guesses,
                            std::uint64_t seed) {
    PixelLight light;
    const double indexSquared = index * index;
    Entry entry;
    if (hint.length > 0) entry = WalkToEntry(stone, x, y, hint.facets[0]);
    if (entry.facet < 0) entry = FindEntry(stone, x, y);
    PathHint path;
    if (entry.facet < 0) {
        hint = path;
        return light;
    }
    light.inside = true;
    const Facet& first = stone.facets[static_cast<std::size_t>(entry.facet)];
    light.table = first.table;
    path.facets[path.length++] = entry.facet;

    const FirstHit hit = MeetFirstFacet(first, index, sky, light);
    double w = hit.transmitted;
    Vec3 p{x, y, entry.z};
    Vec3 d = hit.inside;
    if (w < limits.minWeight) {
        light.dropped += w;
        hint = path;
        return light;
    }
    std::int32_t from = entry.facet;  // the facet the segment sets out from
    bool onHintPath = true;           // every exit so far as the hint has it
    for (int segment = 1;; ++segment) {
        light.segments = segment;
        PlaneHit exit;
        std::int32_t hinted = -1;
        if (onHintPath && segment < hint.length) {
            hinted = hint.facets[static_cast<std::size_t>(segment)];
            exit = WalkToExit(stone, p, d, hinted);
        }
        if (exit.facet < 0 || exit.facet != hinted) {
            const ExitGuesses::Slot slot = ExitGuesses::SlotOf(from, d);
            const std::int32_t guess = guesses.Guess(slot);
            if (exit.facet < 0 && guess >= 0 && guess != hinted) exit = WalkToExit(stone, p, d, guess);
            if (exit.facet < 0) exit = NearestPlaneAhead(stone.planes, p, d);
            if (exit.facet < 0) {  // only when the direction is degenerate
                light.dropped += w;
                break;
            }
            guesses.Remember(slot, exit.facet);
        }
        onHintPath = exit.facet == hinted;
        from = exit.facet;
        if (path.length < PathHint::kCapacity) path.facets[path.length++] = exit.facet;
        const Facet& facet = stone.facets[static_cast<std::size_t>(exit.facet)];
        p = p + exit.t * d;
        const Crossing crossing = LeaveThrough(d, facet.normal, Dot(d, facet.normal), index, indexSquared);
        const double r = crossing.reflected;
        if (r < 1.0) sky.AddExit(light, crossing.out, w * (1.0 - r));
        w *= r;
        d = Reflect(d, facet.normal);
        if (segment >= limits.depth) {
            light.dropped += w;
            break;
        }
        if (w < limits.rouletteWeight) {
            if (Draw(seed, segment) * limits.rouletteWeight >= w) {
                light.dropped += w;
                break;
            }
            light.dropped -= limits.rouletteWeight - w;
            w = limits.rouletteWeight;
        } else if (w < limits.minWeight) {
            light.dropped += w;
            break;
        }
    }
    hint = path;
    return light;
}

namespace {

// Crossing-number test of q against a planar polygon, in the coordinate
// plane the facet's normal is most nearly perpendicular to.
bool InsidePolygon(const Facet& facet, Vec3 q) {
    const Vec3 n = facet.normal;
    const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    const auto project = [&](Vec3 v) -> std::pair<double, double> {
        if (az >= ax && az >= ay) return {v.x, v.y};
        if (ay >= ax) return {v.z, v.x};
        return {v.y, v.z};
    };
    const auto [qu, qv] = project(q);
    bool inside = false;
    const std::size_t count = facet.polygon.size();
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const auto [ui, vi] = project(facet.polygon[i]);
        const auto [uj, vj] = project(facet.polygon[j]);
        if ((vi > qv) != (vj > qv) && qu < (uj - ui) * (qv - vi) / (vj - vi) + ui) inside = !inside;
    }
    return inside;
}

struct PolygonHit {
    std::int32_t facet = -1;
    double t = 0.0;
};

PolygonHit NearestPolygon(const OpticalStone& stone, Vec3 p, Vec3 d, std::int32_t leaving, double minT) {
    PolygonHit best;
    best.t = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < stone.facets.size(); ++i) {
        if (static_cast<std::int32_t>(i) == leaving) continue;
        const Facet& f = stone.facets[i];
        const double den = Dot(f.normal, d);
        if (den == 0.0) continue;
        const double t = (f.offset - Dot(f.normal, p)) / den;
        if (!(t > minT) || !(t < best.t)) continue;
        if (!InsidePolygon(f, p + t * d)) continue;
        best = {static_cast<std::int32_t>(i), t};
    }
    if (best.facet < 0) best.t = 0.0;
    return best;
}

struct Branch {
    Vec3 p;
    Vec3 d;
    double w;
    bool inside;
    int segments;          // internal segments so far, this one included when inside
    std::int32_t leaving;  // the facet the branch starts on
    bool primary;
};

}  // namespace

PixelLight TraceGeneralPixel(const OpticalStone& stone, double x, double y, double index, const Sky& sky,
                             const TraceLimits& limits) {
    PixelLight light;
    const double minT = stone.edgeMargin * 1e-3;
    std::vector<Branch> stack{{{x, y, stone.top + 1.0}, kDown, 1.0, false, 0, -1, true}};
    while (!stack.empty()) {
        const Branch b = stack.back();
        stack.pop_back();
        const PolygonHit hit = NearestPolygon(stone, b.p, b.d, b.leaving, minT);
        if (hit.facet < 0) {
            if (b.inside) {
                light.dropped += b.w;  // lost inside by rounding at an edge
            } else if (!b.primary) {
                sky.AddExit(light, b.d, b.w);
            }
            continue;
        }
        const Facet& facet = stone.facets[static_cast<std::size_t>(hit.facet)];
        const Vec3 q = b.p + hit.t * b.d;
        if (b.inside) ++light.segments;
        if (b.primary) {
            light.inside = true;
            light.table = facet.table;
        }
        const double n1 = b.inside ? index : 1.0;
        const double n2 = b.inside ? 1.0 : index;
        const double r = FresnelReflectance(std::abs(Dot(b.d, facet.normal)), n1, n2);
        const double reflected = b.w * r;
        const double refracted = b.w * (1.0 - r);
        if (b.inside) {
            // The reflected part stays inside as the next segment.
            if (reflected < limits.minWeight || b.segments >= limits.depth) {
                light.dropped += reflected;
            } else {
                stack.push_back({q, Reflect(b.d, facet.normal), reflected, true, b.segments + 1, hit.facet, false});
            }
            if (r < 1.0) {
                if (const auto out = Refract(b.d, facet.normal, n1, n2)) {
                    stack.push_back({q, *out, refracted, false, b.segments, hit.facet, false});
                }
            }
        } else {
            if (b.primary && !facet.crownSide) {
                light.uncounted += reflected;
            } else if (b.primary || reflected >= limits.minWeight) {
                stack.push_back({q, Reflect(b.d, facet.normal), reflected, false, b.segments, hit.facet, false});
            } else {
                light.dropped += reflected;
            }
            if (refracted < limits.minWeight || b.segments >= limits.depth) {
                light.dropped += refracted;
            } else if (const auto in = Refract(b.d, facet.normal, n1, n2)) {
                stack.push_back({q, *in, refracted, true, b.segments + 1, hit.facet, false});
            }
        }
    }
    return light;
}

}  // namespace cutting::host::optics
