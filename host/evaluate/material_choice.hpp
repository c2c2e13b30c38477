// The gem material a weight or a light trace is computed for: --material
// NAME or --density G_PER_CM3, diamond when neither is given; for light,
// --ri N [--dispersion D] gives the refractive index of any other material.
#pragma once

#include "solid/materials.hpp"

#include <optional>
#include <string>

namespace cutting::host {

struct MaterialChoice {
    std::string name;  // "diamond", or "density 3.9" when given by number
    double density;    // g/cm³
    std::optional<solid::IndexFormula> index;  // none for a material given by density alone
};

// Throws InputError for an unknown material (listing the known ones) or a
// density that is not a positive finite number.
MaterialChoice ChooseMaterial(const std::optional<std::string>& material, const std::optional<double>& density);

// The same, with the index replaced by --ri N (n at 589.3 nm) and, with it,
// --dispersion D (B–G) as a two-term Cauchy formula. Throws InputError for
// an index of 1 or less, a negative dispersion, or a dispersion without an
// index.
MaterialChoice ChooseOpticalMaterial(const std::optional<std::string>& material, const std::optional<double>& density,
                                     const std::optional<double>& ri, const std::optional<double>& dispersion);

}  // namespace cutting::host
