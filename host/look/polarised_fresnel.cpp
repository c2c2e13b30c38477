/*
 * Builds the Mueller matrices of a facet from Snell's law and the Fresnel amplitude coefficients,
 * and Apply multiplies a Stokes vector by one of them. SAxis and TurnFrame let TracePath turn the
 * carried frame onto the s direction before a matrix is applied.
 */
#include "polarised_fresnel.hpp"

#include <algorithm>
#include <cmath>
#include <complex>

namespace cutting::host::look {

namespace {

using Complex = std::complex<double>;

// The Mueller matrix of a Jones matrix diag(a, b) in the s–p frame, scaled
// by `power`.
Mueller FromJones(Complex a, Complex b, double power) {
    const double aa = std::norm(a) * power;
    const double bb = std::norm(b) * power;
    const Complex c = a * std::conj(b) * power;
    Mueller m{};
    m[0] = {0.5 * (aa + bb), 0.5 * (aa - bb), 0.0, 0.0};
    m[1] = {0.5 * (aa - bb), 0.5 * (aa + bb), 0.0, 0.0};
    m[2] = {0.0, 0.0, c.real(), -c.imag()};
    m[3] = {0.0, 0.0, c.imag(), c.real()};
    return m;
}

}  // namespace

Stokes Apply(const Mueller& m, const Stokes& s) {
    const std::array<double, 4> in{s.i, s.q, s.u, s.v};
    std::array<double, 4> out{};
    for (std::size_t r = 0; r < 4; ++r) {
        for (std::size_t c = 0; c < 4; ++c) out[r] += m[r][c] * in[c];
    }
    return {out[0], out[1], out[2], out[3]};
}

FresnelMueller FresnelMatrices(double cosIncidence, double n1, double n2) {
    const double cosI = std::clamp(cosIncidence, 0.0, 1.0);
    const double sinT = n1 / n2 * std::sqrt(std::max(0.0, 1.0 - cosI * cosI));
    FresnelMueller result;
    // Total internal reflection leaves transmitted all zero.
    if (sinT >= 1.0) {
        // cos θt is imaginary: |rs| = |rp| = 1, with a phase between them.
        const Complex cosT(0.0, std::sqrt(sinT * sinT - 1.0));
        const Complex rs = (n1 * cosI - n2 * cosT) / (n1 * cosI + n2 * cosT);
        const Complex rp = (n2 * cosI - n1 * cosT) / (n2 * cosI + n1 * cosT);
        result.reflected = FromJones(rs, rp, 1.0);
        result.total = true;
        return result;
    }
    const double cosT = std::sqrt(1.0 - sinT * sinT);
    const double rs = (n1 * cosI - n2 * cosT) / (n1 * cosI + n2 * cosT);
    const double rp = (n2 * cosI - n1 * cosT) / (n2 * cosI + n1 * cosT);
    result.reflected = FromJones(rs, rp, 1.0);
    // At grazing incidence the power factor would divide by zero, so transmission stays zero. At
    // normal incidence from 1 into 2.4, rs = −1.4/3.4 gives R ≈ 0.170, and ts = 2/3.4 with power
    // 2.4 gives T ≈ 0.830, adding up to 1.
    if (cosI > 0.0) {
        const double ts = 2.0 * n1 * cosI / (n1 * cosI + n2 * cosT);
        const double tp = 2.0 * n1 * cosI / (n2 * cosI + n1 * cosT);
        result.transmitted = FromJones(ts, tp, n2 * cosT / (n1 * cosI));
    }
    return result;
}

Vec3 SAxis(Vec3 d, Vec3 n, Vec3 fallback) {
    const Vec3 s = Cross(d, n);
    const double length = Length(s);
    // At normal incidence d × n vanishes and any axis is an s axis, so the current frame is kept.
    return length > 1e-12 ? (1.0 / length) * s : fallback;
}

Stokes TurnFrame(const Polarisation& p, Vec3 d, Vec3 axis) {
    const Vec3 e2 = Cross(p.e1, d);
    // c and s give the angle from e1 to axis; Q and U turn through twice that angle, divided by
    // norm in case axis is not exactly unit.
    const double c = Dot(p.e1, axis);
    const double s = Dot(e2, axis);
    const double norm = c * c + s * s;
    if (!(norm > 0.0)) return p.stokes;
    const double cos2 = (c * c - s * s) / norm;
    const double sin2 = 2.0 * c * s / norm;
    const Stokes& k = p.stokes;
    return {k.i, cos2 * k.q + sin2 * k.u, -sin2 * k.q + cos2 * k.u, k.v};
}

}  // namespace cutting::host::look
