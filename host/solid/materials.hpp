// Gem materials: density for the carat weight, and the refractive index
// n(λ) for light tracing, in one catalogue.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace cutting::host::solid {

// n(λ), λ in micrometres, in one of two published forms:
//   Sellmeier  n² = a + Σ b[i]·λ²/(λ² − c[i]) + d/(λ² − e) + f·λ²
//              (c[i] and e already squared, as most sources print them)
//   Cauchy     n  = a + b[0]/λ²
struct IndexFormula {
    enum class Kind { Sellmeier, Cauchy };
    Kind kind = Kind::Sellmeier;
    double a = 1.0;
    std::array<double, 3> b{};
    std::array<double, 3> c{};
    double d = 0.0;
    double e = 0.0;
    double f = 0.0;
};

struct Material {
    std::string_view name;  // lower-case, words joined by '-'
    double density;         // g/cm³
    IndexFormula index;     // refractive index of the ordinary ray
    std::string_view indexSource;
};

inline constexpr double kDiamondDensity = 3.52;

// Wavelengths of the usual gem figures, µm.
inline constexpr double kSodiumD = 0.5893;     // n_D, the index quoted in gem tables
inline constexpr double kFraunhoferB = 0.6867;  // B–G dispersion = n(G) − n(B)
inline constexpr double kFraunhoferG = 0.4308;

// The materials `--material` knows, diamond first.
std::span<const Material> KnownMaterials();

// The catalogue entry of a known material, matched case-insensitively;
// nullopt for an unknown name.
std::optional<Material> FindMaterial(std::string_view name);

// The density of a known material, matched case-insensitively; nullopt for
// an unknown name.
std::optional<double> DensityOf(std::string_view name);

// n at `wavelengthUm`.
double RefractiveIndex(const IndexFormula& formula, double wavelengthUm);

// The two-term Cauchy formula through n at 589.3 nm and a B–G dispersion.
IndexFormula CauchyFormula(double indexAtD, double dispersionBG);

// A material of one index at every wavelength.
IndexFormula ConstantIndex(double index);

// Weight in carats (0.2 g) of `volumeMm3` of a material of `density` g/cm³:
// mm³ × g/cm³ is milligrams, and a carat is 200 mg.
constexpr double CaratWeight(double volumeMm3, double density) { return volumeMm3 * density / 200.0; }

}  // namespace cutting::host::solid
