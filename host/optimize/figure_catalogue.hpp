// The figures a search can aim at or hold to: every measure `measure`
// prints and every light figure `optics` prints, by the names both use.
// Measures come from the solid alone; light figures need a face-up trace.
#pragma once

#include "optics/light_figures.hpp"
#include "solid/proportions.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cutting::host::optimize {

enum class FigureSource {
    Measure,  // read from the proportions
    Light,    // read from a face-up trace, averaged over the tilts
    Fire,     // a light figure that needs the spotlight traces too
};

struct FigureDefinition {
    std::string_view name;  // "weight", "bow-tie"
    std::string_view unit;  // "ct", "%", "deg", "mm", ""
    std::string_view description;
    FigureSource source;
    std::optional<double> (*fromMeasures)(const solid::Proportions&);
    std::optional<double> (*fromLight)(const optics::LightFigures&);
};

// Every figure, measures first, in the order reports list them.
std::span<const FigureDefinition> FigureCatalogue();

// The index of `name` in the catalogue; throws InputError listing the valid
// names when there is none.
std::size_t FindFigure(std::string_view name);

// "weight, depth, ..., fire" for messages.
std::string FigureNames();

}  // namespace cutting::host::optimize
