/*
 * Applies Snell's law and the unpolarised Fresnel equations at one boundary. Reflectance and
 * refraction each derive sin²θt from n1/n2 and treat sin²θt ≥ 1 as total internal reflection, so
 * the two agree on where it begins.
 */
#include "fresnel.hpp"

#include <algorithm>
#include <cmath>

namespace cutting::host::optics {

double FresnelReflectance(double cosIncidence, double n1, double n2) {
    const double cosI = std::clamp(cosIncidence, 0.0, 1.0);
    const double eta = n1 / n2;
    const double sinT2 = eta * eta * (1.0 - cosI * cosI);
    // Total internal reflection reflects everything; e.g. n1 2.4 into n2 1 at cosI 0.8 gives sinT2
    // = 5.76·0.36 ≈ 2.07.
    if (sinT2 >= 1.0) return 1.0;
    const double cosT = std::sqrt(1.0 - sinT2);
    const double rs = (n1 * cosI - n2 * cosT) / (n1 * cosI + n2 * cosT);
    const double rp = (n1 * cosT - n2 * cosI) / (n1 * cosT + n2 * cosI);
    return 0.5 * (rs * rs + rp * rp);
}

std::optional<Vec3> Refract(Vec3 direction, Vec3 normal, double n1, double n2) {
    // Turn the normal against the ray.
    double cosI = -Dot(direction, normal);
    if (cosI < 0.0) {
        normal = -1.0 * normal;
        cosI = -cosI;
    }
    const double eta = n1 / n2;
    const double sinT2 = eta * eta * (1.0 - cosI * cosI);
    if (sinT2 >= 1.0) return std::nullopt;
    const double cosT = std::sqrt(1.0 - sinT2);
    return eta * direction + (eta * cosI - cosT) * normal;
}

double CriticalAngle(double n) { return std::asin(1.0 / n); }

}  // namespace cutting::host::optics
