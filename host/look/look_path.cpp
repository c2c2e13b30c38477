/*
 * Follows one camera ray through a stone until it leaves, is lost or runs out of segments,
 * choosing reflection or transmission at each facet by a random draw against the Fresnel split. A
 * convex stone is searched through its plane table: EnterConvex finds the way in and
 * NearestPlaneAhead the next plane from inside. Any other stone goes through NearestFacet's
 * polygon test each time. The carried Stokes vector is scaled back to unit intensity after every
 * choice, so the path keeps its full weight.
 */
#include "look_path.hpp"

#include "optics/fresnel.hpp"
#include "optics/plane_scan.hpp"
#include "polarised_fresnel.hpp"

#include <cmath>
#include <limits>

namespace cutting::host::look {

namespace {

struct Hit {
    std::int32_t facet = -1;
    double t = 0.0;
};

// Where a ray from outside enters a convex stone: the last plane it crosses
// into, if that comes before the first it crosses out of.
Hit EnterConvex(const optics::PlaneTable& planes, Vec3 p, Vec3 d) {
    double enter = -std::numeric_limits<double>::infinity();
    double leave = std::numeric_limits<double>::infinity();
    Hit hit;
    for (std::size_t i = 0; i < planes.count; ++i) {
        const Vec3 n{planes.nx[i], planes.ny[i], planes.nz[i]};
        const double den = Dot(n, d);
        const double num = planes.offset[i] - Dot(n, p);
        // Moving against a plane's outward normal enters its half-space, and the latest such
        // crossing is the entry. Example: from z = 5 heading down, a top plane n = (0,0,1) with
        // offset 2 gives t = 3, and a bottom plane n = (0,0,−1) with offset 0 gives leave = 5, so
        // the entry at 3 comes first and is the hit.
        if (den < 0.0) {
            const double t = num / den;
            if (t > enter) {
                enter = t;
                hit.facet = static_cast<std::int32_t>(i);
            }
        } else if (den > 0.0) {
            leave = std::min(leave, num / den);
        } else if (num < 0.0) {
            // A ray parallel to a plane and already outside it can never enter.
            return {};
        }
    }
    // The entry must exist, come before the exit and lie ahead; a start inside the stone gives
    // enter < 0 and counts as a miss.
    if (hit.facet < 0 || !(enter < leave) || enter < 0.0) return {};
    hit.t = enter;
    return hit;
}

// The nearest facet polygon the ray meets beyond a small distance, for any
// closed stone; `from` is the facet the ray leaves and is skipped.
Hit NearestFacet(const optics::OpticalStone& stone, Vec3 p, Vec3 d, std::int32_t from) {
    Hit best;
    best.t = std::numeric_limits<double>::infinity();
    // Closer hits are ignored so the ray does not meet again the point it is leaving.
    const double minimum = 1e3 * stone.edgeMargin;
    for (std::size_t i = 0; i < stone.facets.size(); ++i) {
        if (static_cast<std::int32_t>(i) == from) continue;
        const optics::Facet& f = stone.facets[i];
        const double den = Dot(f.normal, d);
        if (den == 0.0) continue;
        const double t = (f.offset - Dot(f.normal, p)) / den;
        if (!(t > minimum) || t >= best.t) continue;
        if (!optics::InsideFacet(stone, f, p + t * d, -stone.edgeMargin)) continue;
        best = {static_cast<std::int32_t>(i), t};
    }
    if (best.facet < 0) best.t = 0.0;
    return best;
}

}  // namespace

PathEnd TracePath(const optics::OpticalStone& stone, Vec3 origin, Vec3 direction, double n, bool polarised,
                  int maxSegments, Random& random) {
    PathEnd end;
    Vec3 p = origin;
    Vec3 d = direction;
    Polarisation polarisation;
    // Any frame across the first direction: the light starts unpolarised.
    polarisation.e1 = Normalized(Cross(d, std::abs(d.x) < 0.9 ? Vec3{1.0, 0.0, 0.0} : Vec3{0.0, 1.0, 0.0}));
    bool inside = false;
    std::int32_t from = -1;
    for (;;) {
        Hit hit;
        if (stone.convex) {
            if (inside) {
                const optics::PlaneHit ahead = optics::NearestPlaneAhead(stone.planes, p, d);
                hit = {ahead.facet, ahead.t};
            } else if (from < 0) {
                hit = EnterConvex(stone.planes, p, d);
            }  // else: it left a convex stone, which it cannot meet again
        } else {
            hit = NearestFacet(stone, p, d, from);
        }
        // No facet ahead while inside is a degenerate ray and counts as lost; outside, the current
        // direction is where the light leaves.
        if (hit.facet < 0) {
            if (inside) {
                end.lost = true;
            } else {
                end.direction = d;
            }
            return end;
        }
        end.met = true;
        if (inside) {
            // Only segments inside add length and count; the first internal segment past
            // maxSegments ends the path as lost.
            end.insideLength += hit.t;
            if (++end.segments > maxSegments) {
                end.lost = true;
                return end;
            }
        }
        p = p + hit.t * d;
        from = hit.facet;
        // Adding 1 keeps facet 0 from leaving the hash unchanged; the hash depends on the order of
        // the facets, entry and exit included.
        end.route = (end.route ^ static_cast<std::uint64_t>(hit.facet + 1)) * 0x100000001b3ULL;  // FNV-1a
        const Vec3 normal = stone.facets[static_cast<std::size_t>(hit.facet)].normal;
        // The absolute value serves either side of the outward normal.
        const double cosI = std::abs(Dot(d, normal));
        const double n1 = inside ? n : 1.0;
        const double n2 = inside ? 1.0 : n;
        const FresnelMueller matrices = FresnelMatrices(cosI, n1, n2);
        bool reflect = false;
        if (polarised) {
            const Vec3 axis = SAxis(d, normal, polarisation.e1);
            const Stokes incoming = TurnFrame(polarisation, d, axis);
            const Stokes reflected = Apply(matrices.reflected, incoming);
            // Incoming intensity is 1 after the last renormalisation, so this reflects with
            // probability reflected.i; total internal reflection always reflects.
            reflect = matrices.total || random.Uniform() * incoming.i < reflected.i;
            const Stokes kept = reflect ? reflected : Apply(matrices.transmitted, incoming);
            const double scale = kept.i > 0.0 ? 1.0 / kept.i : 0.0;
            polarisation.stokes = {1.0, kept.q * scale, kept.u * scale, kept.v * scale};
            polarisation.e1 = axis;
        } else {
            reflect = matrices.total || random.Uniform() < matrices.reflected[0][0];
        }
        if (reflect) {
            d = optics::Reflect(d, normal);
        } else {
            const auto refracted = optics::Refract(d, normal, n1, n2);
            // When Refract gives no direction, the ray reflects and stays on its side.
            if (!refracted) {
                d = optics::Reflect(d, normal);
            } else {
                d = Normalized(*refracted);
                inside = !inside;
            }
        }
    }
}

}  // namespace cutting::host::look
