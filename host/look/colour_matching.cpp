/*
 * Evaluates the colour-matching fit as sums of two-sided Gaussian lobes, integrates it over each
 * renderer band and balances the bands to D65, and converts between XYZ, CIELAB and sRGB.
 * BandColours builds its table on the first call and returns the same array after that. ToLab
 * divides each value by the white scaled to whiteY before applying the CIELAB curve.
 */
#include "colour_matching.hpp"

#include <algorithm>
#include <cmath>

namespace cutting::host::look {

namespace {

// A Gaussian with different widths below and above its peak.
double Lobe(double nm, double peak, double below, double above) {
    // Each side of the peak uses its own width, so the lobe can be lopsided; at nm == peak t is 0
    // and the lobe is 1.
    const double t = (nm - peak) / (nm < peak ? below : above);
    return std::exp(-0.5 * t * t);
}

std::array<Xyz, kBands> MakeBandColours() {
    // Samples sit at fractions (i + 0.5)/50 of the 25 nm band, so band 0's first sample is at
    // 380.25 nm. The sums are not multiplied by the step width; that factor cancels in the
    // normalisation below.
    constexpr int kSteps = 50;  // per band, midpoint rule
    std::array<Xyz, kBands> bands{};
    Xyz total;
    for (int k = 0; k < kBands; ++k) {
        for (int i = 0; i < kSteps; ++i) {
            bands[static_cast<std::size_t>(k)] =
                bands[static_cast<std::size_t>(k)] + ColourMatching(BandWavelength(k, (i + 0.5) / kSteps));
        }
        total = total + bands[static_cast<std::size_t>(k)];
    }
    // Dividing by the total over all bands and multiplying by D65 makes the bands sum exactly to
    // kWhiteD65. A flat spectrum of radiance 1 therefore gives luminance 1.
    for (Xyz& band : bands) {
        band = {band.x * kWhiteD65.x / total.x, band.y * kWhiteD65.y / total.y, band.z * kWhiteD65.z / total.z};
    }
    return bands;
}

double LabF(double t) {
    constexpr double kDelta = 6.0 / 29.0;
    // Below (6/29)³ ≈ 0.008856 the cube root is replaced by a line that meets it with the same
    // value and slope, as CIELAB defines.
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3.0 * kDelta * kDelta) + 4.0 / 29.0;
}

}  // namespace

double Lab::Chroma() const { return std::hypot(a, b); }

Xyz ColourMatching(double nm) {
    return {1.056 * Lobe(nm, 599.8, 37.9, 31.0) + 0.362 * Lobe(nm, 442.0, 16.0, 26.7) -
                0.065 * Lobe(nm, 501.1, 20.4, 26.2),
            0.821 * Lobe(nm, 568.8, 46.9, 40.5) + 0.286 * Lobe(nm, 530.9, 16.3, 31.1),
            1.217 * Lobe(nm, 437.0, 11.8, 36.0) + 0.681 * Lobe(nm, 459.0, 26.0, 13.8)};
}

const std::array<Xyz, kBands>& BandColours() {
    static const std::array<Xyz, kBands> bands = MakeBandColours();
    return bands;
}

Lab ToLab(Xyz xyz, double whiteY) {
    const double fx = LabF(xyz.x / (kWhiteD65.x * whiteY));
    const double fy = LabF(xyz.y / (kWhiteD65.y * whiteY));
    const double fz = LabF(xyz.z / (kWhiteD65.z * whiteY));
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

std::array<double, 3> LinearSrgb(Xyz c) {
    return {3.2406 * c.x - 1.5372 * c.y - 0.4986 * c.z, -0.9689 * c.x + 1.8758 * c.y + 0.0415 * c.z,
            0.0557 * c.x - 0.2040 * c.y + 1.0570 * c.z};
}

Xyz FromLinearSrgb(const std::array<double, 3>& rgb) {
    const auto [r, g, b] = rgb;
    return {0.4124 * r + 0.3576 * g + 0.1805 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
            0.0193 * r + 0.1192 * g + 0.9505 * b};
}

double EncodeSrgb(double linear) {
    const double v = std::clamp(linear, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

double DecodeSrgb(double encoded) {
    const double v = std::clamp(encoded, 0.0, 1.0);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

}  // namespace cutting::host::look
