/*
 * Holds a fixed catalogue of gem materials, each pairing a density with a refractive-index
 * formula, and evaluates n(λ). Sellmeier entries take published coefficients directly. Cauchy
 * entries are derived from an index at the sodium D line and a B–G dispersion. Name lookups scan
 * the table in order with a case-insensitive comparison and return copies of the entry.
 */
#include "materials.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace cutting::host::solid {

namespace {

constexpr IndexFormula Sellmeier(double a, std::array<double, 3> b, std::array<double, 3> c, double d = 0.0,
                                 double e = 0.0, double f = 0.0) {
    // Arguments land in IndexFormula's field order: a, b, c, d, e, f.
    return IndexFormula{IndexFormula::Kind::Sellmeier, a, b, c, d, e, f};
}

// The c terms enter the formula already squared, so pole wavelengths given in µm are squared here
// at compile time.
constexpr double Squared(double x) { return x * x; }

// F. Peter, Z. Phys. 15, 358 (1923).
constexpr IndexFormula kDiamond = Sellmeier(1.0, {4.3356, 0.3306, 0.0}, {Squared(0.1060), Squared(0.1750), 0.0});
// I. H. Malitson and M. J. Dodge, JOSA 62, 1405 (1972), ordinary ray.
constexpr IndexFormula kCorundum = Sellmeier(1.0, {1.4313493, 0.65054713, 5.3414021},
                                             {Squared(0.0726631), Squared(0.1193242), Squared(18.028251)});
// G. Ghosh, Opt. Commun. 163, 95 (1999), ordinary ray.
constexpr IndexFormula kQuartz = Sellmeier(1.0 + 0.28604141, {1.07044083, 1.10202242, 0.0}, {1.00585997e-2, 100.0, 0.0});
// D. L. Wood and K. Nassau, Appl. Opt. 21, 2978 (1982).
constexpr IndexFormula kCubicZirconia = Sellmeier(1.0, {1.347091, 2.117788, 9.452943},
                                                  {Squared(0.062543), Squared(0.166739), Squared(24.320570)});
// S. Wang et al., Laser Photonics Rev. 7, 831 (2013), 6H-SiC, ordinary ray.
constexpr IndexFormula kMoissanite = Sellmeier(6.57232, {}, {}, 0.1401, 0.03178, -0.02153);

// For n = a + b/λ², n(G) − n(B) = b·(1/λG² − 1/λB²), so this factor turns a dispersion into b; it
// is about 5.388 − 2.121 ≈ 3.268 µm⁻².
constexpr double kCauchyScale = 1.0 / (kFraunhoferG * kFraunhoferG) - 1.0 / (kFraunhoferB * kFraunhoferB);

// b comes from the dispersion, then a is set so n(λD) equals indexAtD. Spinel's (1.718, 0.020)
// gives b ≈ 0.00612 and a ≈ 1.718 − 0.00612/0.3473 ≈ 1.7004.
constexpr IndexFormula Cauchy(double indexAtD, double dispersionBG) {
    const double b = dispersionBG / kCauchyScale;
    return IndexFormula{IndexFormula::Kind::Cauchy, indexAtD - b / (kSodiumD * kSodiumD), {b, 0.0, 0.0}, {}, 0.0,
                        0.0, 0.0};
}

constexpr std::string_view kGemTables = "n_D and B-G dispersion of gem tables, two-term Cauchy fit";

// FindMaterial returns the first match, so order decides ties. Sapphire and ruby share one
// formula, as do emerald and beryl.
constexpr std::array kMaterials{
    Material{"diamond", kDiamondDensity, kDiamond, "Peter 1923"},
    Material{"sapphire", 4.00, kCorundum, "Malitson and Dodge 1972, ordinary ray"},
    Material{"ruby", 4.00, kCorundum, "Malitson and Dodge 1972, ordinary ray"},
    Material{"spinel", 3.60, Cauchy(1.718, 0.020), kGemTables},
    Material{"topaz", 3.53, Cauchy(1.619, 0.014), kGemTables},
    Material{"moissanite", 3.22, kMoissanite, "Wang et al. 2013, 6H, ordinary ray"},
    Material{"cubic-zirconia", 5.80, kCubicZirconia, "Wood and Nassau 1982"},
    Material{"quartz", 2.65, kQuartz, "Ghosh 1999, ordinary ray"},
    Material{"emerald", 2.72, Cauchy(1.577, 0.014), kGemTables},
    Material{"beryl", 2.72, Cauchy(1.577, 0.014), kGemTables},
};

bool SameName(std::string_view a, std::string_view b) {
    // The size check comes first so std::equal never reads past the end of b; the unsigned char
    // cast keeps tolower defined for bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const Material> KnownMaterials() { return kMaterials; }

std::optional<Material> FindMaterial(std::string_view name) {
    for (const Material& m : kMaterials) {
        // Returns a copy; its string_views point at static literals and stay valid.
        if (SameName(m.name, name)) return m;
    }
    return std::nullopt;
}

std::optional<double> DensityOf(std::string_view name) {
    const auto material = FindMaterial(name);
    return material ? std::optional<double>(material->density) : std::nullopt;
}

double RefractiveIndex(const IndexFormula& formula, double wavelengthUm) {
    const double l2 = wavelengthUm * wavelengthUm;
    // Only a and b[0] take part for Cauchy; the other fields are ignored.
    if (formula.kind == IndexFormula::Kind::Cauchy) return formula.a + formula.b[0] / l2;
    double n2 = formula.a + formula.f * l2;
    for (std::size_t i = 0; i < formula.b.size(); ++i) {
        // Terms with a zero b contribute nothing and are skipped, so moissanite's entry, with all
        // b zero, is evaluated from a, d, e and f alone.
        if (formula.b[i] != 0.0) n2 += formula.b[i] * l2 / (l2 - formula.c[i]);
    }
    if (formula.d != 0.0) n2 += formula.d / (l2 - formula.e);
    return std::sqrt(n2);
}

IndexFormula CauchyFormula(double indexAtD, double dispersionBG) { return Cauchy(indexAtD, dispersionBG); }

IndexFormula ConstantIndex(double index) {
    // A Cauchy formula with b = 0 yields n = a at every wavelength.
    return IndexFormula{IndexFormula::Kind::Cauchy, index, {0.0, 0.0, 0.0}, {}, 0.0, 0.0, 0.0};
}

}  // namespace cutting::host::solid
