// Fresnel at a facet with the polarisation state carried: Stokes vectors
// and the Mueller matrices of reflection and transmission (Born & Wolf,
// Principles of Optics, §1.5).
//
// A Stokes vector is taken in a frame (e1, e2 = e1 × d) across the ray's
// direction d: I, Q = I₁ − I₂, U and V. At a facet the frame is turned so
// that e1 is the s direction (across the plane of incidence); the Mueller
// matrix then follows from the amplitude coefficients rs, rp (complex under
// total internal reflection, whose phase moves light between U and V) or
// ts, tp. Transmission carries the factor n₂cosθt / n₁cosθi, so that the
// reflected and transmitted intensities add up to the incident one.
#pragma once

#include "solid/vec3.hpp"

#include <array>

namespace cutting::host::look {

using solid::Vec3;

struct Stokes {
    double i = 1.0, q = 0.0, u = 0.0, v = 0.0;
    static constexpr Stokes Unpolarised() { return {}; }
};

using Mueller = std::array<std::array<double, 4>, 4>;

Stokes Apply(const Mueller& m, const Stokes& s);

struct FresnelMueller {
    Mueller reflected{};
    Mueller transmitted{};  // all zero under total internal reflection
    bool total = false;
};

// The two matrices for light meeting the boundary from index n1 into n2
// at an angle whose cosine is cosIncidence (0…1), in the s frame.
FresnelMueller FresnelMatrices(double cosIncidence, double n1, double n2);

// A ray's polarisation: its Stokes vector and the frame's e1.
struct Polarisation {
    Stokes stokes;
    Vec3 e1{1.0, 0.0, 0.0};
};

// The Stokes vector of `p` for a ray along d, re-expressed in the frame
// whose e1 is `axis` (unit, across d).
Stokes TurnFrame(const Polarisation& p, Vec3 d, Vec3 axis);

// The s direction of a ray along d meeting a facet of normal n: unit, across
// the plane of incidence; `fallback` at normal incidence.
Vec3 SAxis(Vec3 d, Vec3 n, Vec3 fallback);

}  // namespace cutting::host::look
