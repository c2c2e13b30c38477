/*
 * Turns the command-line material options into a MaterialChoice: a name, a density and an optional
 * index formula. ChooseMaterial settles density and name. ChooseOpticalMaterial validates --ri and
 * --dispersion first, then builds on ChooseMaterial and replaces the index.
 */
#include "material_choice.hpp"

#include "core/errors.hpp"

#include <fmt/format.h>

#include <cmath>

namespace cutting::host {

MaterialChoice ChooseMaterial(const std::optional<std::string>& material, const std::optional<double>& density) {
    if (density) {
        // Rejects NaN, infinities, zero and negatives.
        if (!std::isfinite(*density) || *density <= 0.0) {
            throw InputError(fmt::format("density {} is not a positive number of g/cm3", *density));
        }
        // A density overrides any material name and carries no index.
        return {fmt::format("density {}", *density), *density, std::nullopt};
    }
    const std::string name = material.value_or("diamond");
    if (const auto known = solid::FindMaterial(name)) return {name, known->density, known->index};
    std::string names;
    for (const solid::Material& m : solid::KnownMaterials()) {
        names += (names.empty() ? "" : ", ") + std::string(m.name);
    }
    throw InputError("unknown material '" + name + "'; known materials: " + names);
}

MaterialChoice ChooseOpticalMaterial(const std::optional<std::string>& material, const std::optional<double>& density,
                                     const std::optional<double>& ri, const std::optional<double>& dispersion) {
    // All optical options are checked before ChooseMaterial, so their errors come first.
    if (dispersion && !ri) throw InputError("--dispersion needs --ri, the index at 589.3 nm");
    if (ri && (!std::isfinite(*ri) || *ri <= 1.0)) {
        throw InputError(fmt::format("--ri {} is not a refractive index above 1", *ri));
    }
    if (dispersion && (!std::isfinite(*dispersion) || *dispersion < 0.0 || *dispersion > 1.0)) {
        throw InputError(fmt::format("--dispersion {} is not a B-G dispersion from 0 to 1", *dispersion));
    }
    MaterialChoice choice = ChooseMaterial(material, density);
    if (ri) {
        choice.index = dispersion ? solid::CauchyFormula(*ri, *dispersion) : solid::ConstantIndex(*ri);
        // With only --ri given, the name shows the index rather than the default "diamond".
        if (!material && !density) choice.name = fmt::format("n {}", *ri);
    }
    // Reached only with --density and no --ri, because every named material has an index.
    if (!choice.index) {
        throw InputError("a material given by --density alone has no refractive index; add --ri N");
    }
    return choice;
}

}  // namespace cutting::host
