/*
 * Models a gem's body colour as an absorption coefficient per millimetre over wavelength, summed
 * from Gaussian bands and an optional sigmoid term. TransmittedColour turns it into a colour by
 * averaging exp(-α·d) inside each band and weighting the band colours. Named spectra come from a
 * fixed table with their host data. Any other colour is given as hex and a thickness, and
 * FitSigmoid solves the three sigmoid coefficients so that the colour through that thickness
 * matches.
 */
#include "absorption.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace cutting::host::look {

namespace {

// Maps wavelength to t, which runs from -1 at kShortestNm to 1 at kLongestNm.
constexpr double kMidNm = 0.5 * (kShortestNm + kLongestNm);
constexpr double kHalfRangeNm = 0.5 * (kLongestNm - kShortestNm);

// Transmittance in (0, 1) is the logistic of a quadratic in t. The grey start {1, 0, 0} gives
// 1/(1+e^-1) ≈ 0.731 at every wavelength.
double Sigmoid(const std::array<double, 3>& c, double nm) {
    const double t = (nm - kMidNm) / kHalfRangeNm;
    const double x = c[0] + c[1] * t + c[2] * t * t;
    return 1.0 / (1.0 + std::exp(-x));
}

// host is either a catalogue material or a refractive index and dispersion split at the slash.
struct Named {
    std::string_view name;
    std::string_view host;  // a catalogue material, or "n_D/B-G"
    std::vector<AbsorptionBand> bands;
    std::string_view source;
};

// α in 1/mm (the published 1/cm divided by 10). Where the source's sample
// is darker than a usual gem, the scale is said.
const std::vector<Named>& NamedSpectra() {
    // Built once on first use; AbsorptionNames lists the names in this order.
    static const std::vector<Named> spectra{
        {"amethyst", "quartz", {{545.0, 55.0, 0.25}, {357.0, 30.0, 0.3}},
         "Fe4+ band at 545 nm; the Caltech sample (0.8/cm) scaled by 3 for a deep amethyst"},
        {"citrine", "quartz", {{380.0, 70.0, 0.25}},
         "Fe3+ absorption edge rising into the violet; stated, not measured"},
        {"blue-sapphire", "sapphire", {{580.0, 75.0, 0.45}, {700.0, 80.0, 0.25}, {450.0, 8.0, 0.1}},
         "Fe2+-Ti4+ band at 580 nm, alpha 2-6/cm, with the Fe3+ line at 450 nm (Caltech Mineral Spectroscopy Server)"},
        {"ruby", "ruby", {{556.0, 35.0, 0.82}, {410.0, 25.0, 0.6}, {480.0, 15.0, 0.05}},
         "Cr3+ bands at 410 and 556 nm, o-ray; the Caltech sample (41/cm at 560 nm) scaled to 1/5 for a medium ruby"},
        {"peridot", "1.670/0.020", {{453.0, 12.0, 0.08}, {493.0, 15.0, 0.08}, {800.0, 120.0, 0.5}, {560.0, 60.0, 0.03}},
         "Fe2+ bands at 453-493 nm and the near-infrared band's tail; 1.0/cm at 560 nm (Caltech Mineral Spectroscopy Server)"},
        {"aquamarine", "beryl", {{820.0, 110.0, 0.35}, {372.0, 20.0, 0.05}},
         "Fe2+ band at 820 nm whose tail takes the red; stated, not measured"},
        {"emerald", "emerald", {{605.0, 45.0, 0.45}, {430.0, 30.0, 0.35}, {683.0, 3.0, 0.1}},
         "Cr3+ bands at 430 and 605 nm (13/cm o-ray, scaled to 1/3), 1.0/cm at 510 nm (Caltech Mineral Spectroscopy Server)"},
        {"tourmaline", "1.630/0.017", {{720.0, 90.0, 0.35}, {420.0, 40.0, 0.25}},
         "green tourmaline: Fe2+ absorption in the red and violet, a window near 530 nm; stated, not measured"},
    };
    return spectra;
}

// Solves the three sigmoid coefficients so that T through the thickness
// shows the target's linear sRGB: Newton's method with a numerical
// Jacobian, damped, from a grey start.
std::array<double, 3> FitSigmoid(const std::array<double, 3>& target) {
    // The fit uses thicknessMm 1 and looks through 1 mm, so T equals the sigmoid exactly.
    // ParseBodyColour then stores the real thickness, and PerMm divides by it, so T through that
    // thickness is again the sigmoid.
    std::array<double, 3> c{1.0, 0.0, 0.0};
    const auto colourOf = [](const std::array<double, 3>& coefficients) {
        Absorption a;
        a.sigmoid = coefficients;
        a.thicknessMm = 1.0;
        return LinearSrgb(TransmittedColour(a, 1.0));
    };
    for (int iteration = 0; iteration < 100; ++iteration) {
        const auto rgb = colourOf(c);
        std::array<double, 3> residual{};
        double size = 0.0;
        for (std::size_t i = 0; i < 3; ++i) {
            residual[i] = rgb[i] - target[i];
            size += residual[i] * residual[i];
        }
        // Stops once the squared RGB error is below 1e-14, about 1e-7 per channel.
        if (size < 1e-14) break;
        double jacobian[3][3];
        // Forward differences with a step of 1e-5 per coefficient; column j holds the colour's
        // change per unit of c[j].
        for (std::size_t j = 0; j < 3; ++j) {
            std::array<double, 3> moved = c;
            moved[j] += 1e-5;
            const auto shifted = colourOf(moved);
            for (std::size_t i = 0; i < 3; ++i) jacobian[i][j] = (shifted[i] - rgb[i]) / 1e-5;
        }
        // Cramer's rule for J·step = residual.
        const auto det3 = [](double m[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        };
        const double det = det3(jacobian);
        // A singular Jacobian ends the fit with the coefficients reached so far; the negated test
        // also stops on NaN.
        if (!(std::abs(det) > 1e-300)) break;
        std::array<double, 3> step{};
        // Cramer's rule: replacing column j of J with the residual gives step j.
        for (std::size_t j = 0; j < 3; ++j) {
            double m[3][3];
            for (std::size_t r = 0; r < 3; ++r) {
                for (std::size_t k = 0; k < 3; ++k) m[r][k] = k == j ? residual[r] : jacobian[r][k];
            }
            step[j] = det3(m) / det;
        }
        double largest = 0.0;
        for (double s : step) largest = std::max(largest, std::abs(s));
        // Caps the largest change at 2 and scales every component alike. A largest step of 5 is
        // scaled by 0.4, keeping the direction.
        const double damping = largest > 2.0 ? 2.0 / largest : 1.0;
        for (std::size_t j = 0; j < 3; ++j) c[j] -= damping * step[j];
    }
    return c;
}

// Accepts "2.5" or "2.5mm". A bare "mm" is not stripped, so it fails to parse. Zero, negative,
// infinite or NaN values and trailing text all throw.
double ParseMillimetres(std::string_view text, std::string_view whole) {
    if (text.size() > 2 && text.substr(text.size() - 2) == "mm") text.remove_suffix(2);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !(value > 0.0) || !std::isfinite(value)) {
        throw std::invalid_argument("--colour '" + std::string(whole) + "': the thickness after '@' must be a positive number of mm");
    }
    return value;
}

}  // namespace

// Each band is a Gaussian with height perMm and standard deviation widthNm; one width from its
// peak it gives e^-0.5 ≈ 0.61 of its height. The sigmoid term is divided by thicknessMm, so it
// needs a positive thickness.
double Absorption::PerMm(double nm) const {
    double alpha = 0.0;
    for (const AbsorptionBand& band : bands) {
        const double t = (nm - band.peakNm) / band.widthNm;
        alpha += band.perMm * std::exp(-0.5 * t * t);
    }
    if (sigmoid) alpha += -std::log(Sigmoid(*sigmoid, nm)) / thicknessMm;
    return alpha;
}

std::vector<std::string_view> AbsorptionNames() {
    std::vector<std::string_view> names;
    for (const Named& n : NamedSpectra()) names.push_back(n.name);
    return names;
}

std::optional<Absorption> NamedAbsorption(std::string_view name) {
    for (const Named& n : NamedSpectra()) {
        if (n.name == name) {
            Absorption a;
            a.name = std::string(n.name);
            // With a slash, "1.670/0.020" gives an index of 1.670 and a dispersion of 0.020;
            // without one, the host names a material.
            if (const std::size_t slash = n.host.find('/'); slash != std::string_view::npos) {
                a.hostRi = std::stod(std::string(n.host.substr(0, slash)));
                a.hostDispersion = std::stod(std::string(n.host.substr(slash + 1)));
            } else {
                a.hostMaterial = std::string(n.host);
            }
            a.bands = n.bands;
            a.source = std::string(n.source);
            return a;
        }
    }
    return std::nullopt;
}

// Names win. Otherwise the text must be "#rrggbb@D" or "rrggbb@D", with D in mm.
Absorption ParseBodyColour(std::string_view text) {
    if (auto named = NamedAbsorption(text)) return *named;
    const std::size_t at = text.find('@');
    std::string_view hex = text.substr(0, at);
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // A missing '@' leaves hex as the whole text, so the npos check is what rejects it.
    if (at == std::string_view::npos || hex.size() != 6 || error != std::errc() || end != hex.data() + hex.size()) {
        std::string names;
        for (std::string_view n : AbsorptionNames()) names += std::string(names.empty() ? "" : ", ") + std::string(n);
        throw std::invalid_argument("--colour '" + std::string(text) + "' is neither '#rrggbb@Dmm' nor one of " + names);
    }
    const double thickness = ParseMillimetres(text.substr(at + 1), text);
    std::array<double, 3> target{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Channel i is the byte at shift 16, 8, then 0: in 0x336699, red is 0x33/255 = 0.2. After
        // linear decoding it is clamped away from 0 and 1, which the logistic can only reach with
        // infinite coefficients.
        const double level = static_cast<double>((value >> (16 - 8 * i)) & 0xffu) / 255.0;
        target[i] = std::clamp(DecodeSrgb(level), 1e-4, 0.995);
    }
    Absorption a;
    a.name = std::string(text);
    a.sigmoid = FitSigmoid(target);
    a.thicknessMm = thickness;
    a.source = "the colour stated through " + std::string(text.substr(at + 1));
    return a;
}

// Each band is sampled at 20 midpoints, at fractions 0.025, 0.075 … 0.975 of the band. Their mean
// weights that band's colour.
Xyz TransmittedColour(const Absorption& absorption, double thicknessMm) {
    constexpr int kSteps = 20;  // per band, midpoint rule
    const auto& bands = BandColours();
    Xyz colour;
    for (int k = 0; k < kBands; ++k) {
        double mean = 0.0;
        for (int i = 0; i < kSteps; ++i) {
            mean += std::exp(-absorption.PerMm(BandWavelength(k, (i + 0.5) / kSteps)) * thicknessMm);
        }
        colour = colour + (mean / kSteps) * bands[static_cast<std::size_t>(k)];
    }
    return colour;
}

}  // namespace cutting::host::look
