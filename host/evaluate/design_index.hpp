// A design file names its material by its refractive index alone. The
// catalogue material whose index at 589.3 nm is nearest it, within
// kDesignIndexMatch, is the design's material: for light (lending its
// dispersion, so the design shows fire) and for the weight. Any other index
// is taken as the same at every wavelength, and weighed only at a density
// the user gives. A material or density the user names overrides all this.
#pragma once

#include "evaluate/material_choice.hpp"
#include "solid/materials.hpp"

#include <optional>
#include <string>

namespace cutting::host {

// How far a design's index may be from a catalogue material's n_D.
inline constexpr double kDesignIndexMatch = 0.005;

// The catalogue material whose n_D is nearest `designIndex`, within
// kDesignIndexMatch; none when no material is that close.
std::optional<solid::Material> CatalogueMaterialOfIndex(double designIndex);

// `chosen` with its index (and name) replaced by the design's; unchanged for
// an index that is not a finite number above 1. The density stays.
MaterialChoice WithDesignIndex(MaterialChoice chosen, double designIndex);

// The material a design file is weighed and traced in: the one the user
// names (`material` or `density`), else the catalogue material of the
// design's index, else none known: named "density unknown", with a density
// that is not a number (a weight of NaN, which JSON writes as null) and the
// design's index without dispersion. Throws InputError as ChooseMaterial.
MaterialChoice DesignFileMaterial(const std::optional<std::string>& material, const std::optional<double>& density,
                                  double designIndex);

// Whether the weight of `material` is known (its density is a number).
bool WeightKnown(const MaterialChoice& material);

}  // namespace cutting::host
