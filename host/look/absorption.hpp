// The body colour of a stone: an absorption coefficient α(λ) per mm, which
// a path of length d inside the stone turns into a transmittance
// exp(−α(λ)·d) (Beer–Lambert).
//
// Named spectra are smooth sums of Gaussian absorption bands placed and
// scaled after published spectra; docs/look.md gives each band's source.
// A colour may also be stated as the colour seen through D mm
// ("#6a3d9a@5mm"): a smooth transmittance T(λ) = sigmoid(c0 + c1·t + c2·t²),
// t across the visible range, is fitted so that white light through D mm
// shows that colour, and α = −ln T / D.
#pragma once

#include "colour_matching.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::look {

struct AbsorptionBand {
    double peakNm;
    double widthNm;  // standard deviation
    double perMm;    // α at the peak, 1/mm
};

struct Absorption {
    std::string name;              // "amethyst", "#6a3d9a@5mm", "" for none
    std::string hostMaterial;      // the catalogue material it belongs in, or ""
    double hostRi = 0.0;           // ... else its index at 589.3 nm and B-G dispersion, if known
    double hostDispersion = 0.0;
    std::vector<AbsorptionBand> bands;
    std::optional<std::array<double, 3>> sigmoid;  // fitted transmittance through `thickness`
    double thicknessMm = 0.0;
    std::string source;            // where the numbers come from

    bool None() const { return bands.empty() && !sigmoid; }
    // α at `nm`, per mm.
    double PerMm(double nm) const;
};

// The named spectra: amethyst, citrine, blue-sapphire, ruby, peridot,
// aquamarine, emerald, tourmaline.
std::vector<std::string_view> AbsorptionNames();
std::optional<Absorption> NamedAbsorption(std::string_view name);

// "#rrggbb@Dmm" (or "rrggbb@D", D in mm) or a named spectrum. Throws
// std::invalid_argument with a one-line message.
Absorption ParseBodyColour(std::string_view text);

// The colour (XYZ, white-balanced as the renderer's bands are) of white
// light of luminance 1 after `thicknessMm` of the material.
Xyz TransmittedColour(const Absorption& absorption, double thicknessMm);

}  // namespace cutting::host::look
