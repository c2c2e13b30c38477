// Colour: the colour-matching functions and their white, Beer–Lambert
// through a slab, and a body colour stated as the colour seen through D mm.
#include "look/absorption.hpp"
#include "look/colour_matching.hpp"
#include "look/look_trace.hpp"
#include "optics/optical_stone.hpp"
#include "test_stones.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace cutting::host::look;
namespace optics = cutting::host::optics;

// Euclidean distance between two Lab colours.
double DeltaE(const Lab& a, const Lab& b) { return std::hypot(a.l - b.l, a.a - b.a, a.b - b.b); }

TEST(ColourMatching, FollowsTheCieTablesAndBalancesAFlatSpectrumToWhite) {
    // CIE 1931 2° values at a few wavelengths.
    struct Point {
        double nm;
        Xyz cie;
    };
    // The tolerances let the fitted functions stray from the tabulated values by a few hundredths.
    for (const Point p : {Point{450, {0.3362, 0.0380, 1.7721}}, Point{555, {0.5121, 1.0000, 0.0057}},
                          Point{600, {1.0622, 0.6310, 0.0008}}, Point{650, {0.2835, 0.1070, 0.0000}}}) {
        const Xyz fit = ColourMatching(p.nm);
        EXPECT_NEAR(fit.x, p.cie.x, 0.03) << p.nm;
        EXPECT_NEAR(fit.y, p.cie.y, 0.03) << p.nm;
        EXPECT_NEAR(fit.z, p.cie.z, 0.05) << p.nm;
    }
    Xyz white;
    // The band colours add up to the D65 white with Y = 1. A flat spectrum therefore maps to
    // linear sRGB of about 1 in each channel and has no chroma.
    for (const Xyz& band : BandColours()) white = white + band;
    EXPECT_NEAR(white.x, kWhiteD65.x, 1e-12);
    EXPECT_NEAR(white.y, 1.0, 1e-12);
    EXPECT_NEAR(white.z, kWhiteD65.z, 1e-12);
    for (const double channel : LinearSrgb(white)) EXPECT_NEAR(channel, 1.0, 2e-3);
    EXPECT_NEAR(ToLab(white).Chroma(), 0.0, 1e-9);
}

// A slab of index 1 lets the camera's ray straight through: what it sees
// below is the uniform lighting after exactly the slab's thickness.
LookImage ThroughSlab(const Absorption& absorption, double thickness) {
    // The block measures 2 × 2 × thickness, so the ray through the centre pixel crosses exactly
    // the slab's thickness.
    const optics::OpticalStone slab = optics::PrepareStone(fixtures::Block(2.0, 2.0, thickness), {});
    LookRequest request;
    request.index = cutting::host::solid::ConstantIndex(1.0);
    request.absorption = absorption;
    request.lighting = fixtures::UniformLighting(1.0f);
    request.size = 8;
    request.samples = 64;
    return TraceLook(slab, request);
}

Xyz CentrePixel(const LookImage& image) {
    // Coverage of 1 means the centre pixel lies wholly on the slab, so its colour is all
    // transmitted light.
    const std::size_t i = image.Index(image.size / 2, image.size / 2);
    EXPECT_DOUBLE_EQ(image.coverage[i], 1.0);
    return image.stone[i];
}

TEST(BeerLambert, ASlabTransmitsTheExponentialOfItsThickness) {
    for (const auto& name : AbsorptionNames()) {
        const Absorption absorption = *NamedAbsorption(name);
        for (const double thickness : {1.0, 5.0}) {
            const Lab seen = ToLab(CentrePixel(ThroughSlab(absorption, thickness)));
            const Lab expected = ToLab(TransmittedColour(absorption, thickness));
            EXPECT_LT(DeltaE(seen, expected), 1.0) << name << " through " << thickness << " mm";
        }
    }
    // One band alone: a flat absorption of 0.2/mm through 3 mm leaves e^(−0.6).
    Absorption grey;
    // Every wavelength loses the same fraction, so Y under the uniform lighting of 1.0 is e^(−0.2
    // × 3), about 0.5488.
    grey.bands = {{580.0, 1e6, 0.2}};
    EXPECT_NEAR(CentrePixel(ThroughSlab(grey, 3.0)).y, std::exp(-0.6), 1e-9);
}

TEST(BodyColour, AColourStatedThroughDmmIsSeenThroughDmm) {
    for (const char* text : {"#6a3d9a@5mm", "#e31a1c@2mm", "#33a02c@8mm", "#1f78b4@5mm", "#fdbf6f@3mm", "#b0b0b0@4mm"}) {
        const Absorption absorption = ParseBodyColour(text);
        const std::string_view colour(text);
        // The thickness is the number after '@', and the six hex digits give 8-bit red, green and
        // blue. For example, 0x6a becomes 106/255 ≈ 0.416 before DecodeSrgb linearises it.
        const double thickness = std::stod(std::string(colour.substr(colour.find('@') + 1)));
        unsigned hex = std::stoul(std::string(colour.substr(1, 6)), nullptr, 16);
        const std::array<double, 3> target{DecodeSrgb(((hex >> 16) & 0xff) / 255.0),
                                           DecodeSrgb(((hex >> 8) & 0xff) / 255.0), DecodeSrgb((hex & 0xff) / 255.0)};
        const Lab wanted = ToLab(FromLinearSrgb(target));
        // The tolerance is tighter for the computed transmission than for the traced pixel, which
        // adds sampling noise.
        EXPECT_LT(DeltaE(ToLab(TransmittedColour(absorption, thickness)), wanted), 0.5) << text;
        EXPECT_LT(DeltaE(ToLab(CentrePixel(ThroughSlab(absorption, thickness))), wanted), 1.5) << text;
        // The fitted absorption is never negative anywhere in the visible range.
        for (double nm = kShortestNm; nm <= kLongestNm; nm += 10.0) EXPECT_GE(absorption.PerMm(nm), 0.0);
    }
}

TEST(BodyColour, RefusesWhatIsNotAColour) {
    // The refused strings are: a name, no thickness, five hex digits, a negative or zero
    // thickness, a thickness in words, and digits that are not hex.
    for (const char* text : {"purple", "#6a3d9a", "#6a3d9@5mm", "#6a3d9a@-5mm", "#6a3d9a@0mm", "#6a3d9a@fivemm",
                             "#zzzzzz@5mm"}) {
        EXPECT_THROW(ParseBodyColour(text), std::invalid_argument) << text;
    }
}

}  // namespace
