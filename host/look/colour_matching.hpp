// The eye's response to light: the CIE 1931 2° colour-matching functions,
// the wavelength bands the look renderer carries, and the colour spaces a
// picture and its figures are made in (XYZ, CIELAB, linear and encoded sRGB).
//
// The colour-matching functions are the piecewise-Gaussian fit of Wyman,
// Sloan and Shirley, "Simple Analytic Approximations to the CIE XYZ Color
// Matching Functions", JCGT 2(2), 2013, which follows the CIE's tables to
// well under 1 %.
#pragma once

#include <array>

namespace cutting::host::look {

struct Xyz {
    double x = 0.0, y = 0.0, z = 0.0;
};
constexpr Xyz operator+(Xyz a, Xyz b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Xyz operator*(double s, Xyz a) { return {s * a.x, s * a.y, s * a.z}; }

struct Lab {
    double l = 0.0, a = 0.0, b = 0.0;
    double Chroma() const;
};

// x̄, ȳ, z̄ at `nm`.
Xyz ColourMatching(double nm);

// The visible range the renderer carries, cut into kBands equal bands.
inline constexpr double kShortestNm = 380.0;
inline constexpr double kLongestNm = 780.0;
inline constexpr int kBands = 16;
inline constexpr double kBandWidthNm = (kLongestNm - kShortestNm) / kBands;

// The wavelength at fraction u (0…1) across band k, nm.
constexpr double BandWavelength(int band, double u) { return kShortestNm + (band + u) * kBandWidthNm; }

// What radiance 1 in band k (and nothing elsewhere) looks like: the
// colour-matching functions integrated over the band, scaled so that
// radiance 1 at every wavelength gives the D65 white of luminance 1. The
// flat spectrum is balanced to white as a camera's white balance would,
// per tristimulus value (a von Kries scaling in XYZ).
const std::array<Xyz, kBands>& BandColours();

// The D65 white point of luminance 1.
inline constexpr Xyz kWhiteD65{0.95047, 1.0, 1.08883};

// CIELAB of `xyz` against the D65 white scaled to luminance `whiteY`.
Lab ToLab(Xyz xyz, double whiteY = 1.0);

// Linear sRGB (IEC 61966-2-1) of XYZ, and back.
std::array<double, 3> LinearSrgb(Xyz xyz);
Xyz FromLinearSrgb(const std::array<double, 3>& rgb);

// The sRGB transfer curve and its inverse, on 0…1.
double EncodeSrgb(double linear);
double DecodeSrgb(double encoded);

}  // namespace cutting::host::look
