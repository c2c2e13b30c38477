#include "reference_tracer.hpp"

#include "optics/fresnel.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace reference {

namespace optics = cutting::host::optics;
using cutting::host::solid::Vec3;

namespace {

// Whether q, on the facet's plane, is inside its polygon: the sum of the
// angles the edges subtend at q is a full turn inside and zero outside.
bool InsidePolygon(const optics::Facet& facet, Vec3 q) {
    double turn = 0.0;
    const std::size_t n = facet.polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 a = facet.polygon[i] - q;
        const Vec3 b = facet.polygon[(i + 1) % n] - q;
        turn += std::atan2(Dot(Cross(a, b), facet.normal), Dot(a, b));
    }
    return std::abs(turn) > std::numbers::pi;
}

struct Hit {
    int facet = -1;
    double t = std::numeric_limits<double>::infinity();
};

// The nearest facet the ray meets: from outside only on a facet's outer
// face, from inside only on its inner one.
Hit Nearest(const optics::OpticalStone& stone, Vec3 p, Vec3 d, int leaving, bool inside) {
    Hit best;
    for (std::size_t i = 0; i < stone.facets.size(); ++i) {
        if (static_cast<int>(i) == leaving) continue;
        const optics::Facet& f = stone.facets[i];
        const double den = Dot(f.normal, d);
        if (inside ? !(den > 0.0) : !(den < 0.0)) continue;
        const double t = (f.offset - Dot(f.normal, p)) / den;
        if (t <= 1e-12 || t >= best.t) continue;
        if (InsidePolygon(f, p + t * d)) best = {static_cast<int>(i), t};
    }
    return best;
}

struct Tracer {
    const optics::OpticalStone& stone;
    double index;
    const optics::Sky& sky;
    const optics::TraceLimits& limits;
    optics::PixelLight& light;

    // A ray outside the stone: into the sky, or onto a facet from outside.
    void Outside(Vec3 p, Vec3 d, double w, int segments, int leaving, bool primary) {
        const Hit hit = Nearest(stone, p, d, leaving, false);
        if (hit.facet < 0) {
            if (!primary) sky.AddExit(light, d, w);
            return;
        }
        const optics::Facet& f = stone.facets[static_cast<std::size_t>(hit.facet)];
        const Vec3 q = p + hit.t * d;
        if (primary) {
            light.inside = true;
            light.table = f.table;
        }
        const double r = optics::FresnelReflectance(-Dot(d, f.normal), 1.0, index);
        if (primary && !f.crownSide) {
            light.uncounted += w * r;
        } else if (primary || w * r >= limits.minWeight) {
            Outside(q, optics::Reflect(d, f.normal), w * r, segments, hit.facet, false);
        } else {
            light.dropped += w * r;
        }
        const double t = w * (1.0 - r);
        if (t < limits.minWeight || segments >= limits.depth) {
            light.dropped += t;
        } else {
            Inside(q, *optics::Refract(d, f.normal, 1.0, index), t, segments + 1, hit.facet);
        }
    }

    // A ray inside the stone, on its segments-th internal segment.
    void Inside(Vec3 p, Vec3 d, double w, int segments, int leaving) {
        const Hit hit = Nearest(stone, p, d, leaving, true);
        if (hit.facet < 0) {
            light.dropped += w;
            return;
        }
        const optics::Facet& f = stone.facets[static_cast<std::size_t>(hit.facet)];
        const Vec3 q = p + hit.t * d;
        const double r = optics::FresnelReflectance(Dot(d, f.normal), index, 1.0);
        if (r < 1.0) Outside(q, *optics::Refract(d, f.normal, index, 1.0), w * (1.0 - r), segments, hit.facet, false);
        if (w * r < limits.minWeight || segments >= limits.depth) {
            light.dropped += w * r;
        } else {
            Inside(q, optics::Reflect(d, f.normal), w * r, segments + 1, hit.facet);
        }
    }
};

}  // namespace

optics::PixelLight TracePixel(const optics::OpticalStone& stone, double x, double y, double index,
                              const optics::Sky& sky, const optics::TraceLimits& limits) {
    optics::PixelLight light;
    Tracer tracer{stone, index, sky, limits, light};
    tracer.Outside({x, y, stone.top + 1.0}, {0.0, 0.0, -1.0}, 1.0, 0, -1, true);
    return light;
}

}  // namespace reference
