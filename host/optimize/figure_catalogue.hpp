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
    Look,     // the look renderer's figures under the spotlit room: seconds a tilt
};

// The look renderer's figures of one tilt (docs/optics.md).
struct LookMerits {
    double fire = 0.0;           // C*ab
    double scintillation = 0.0;  // flashes per degree per cm²
    double flashes = 0.0;        // flashes per degree
    double contrast = 0.0;       // L*
};

struct FigureDefinition {
    std::string_view name;  // "weight", "bow-tie"
    std::string_view unit;  // "ct", "%", "deg", "mm", ""
    std::string_view description;
    FigureSource source;
    std::optional<double> (*fromMeasures)(const solid::Proportions&);
    std::optional<double> (*fromLight)(const optics::LightFigures&);
    double (*fromLook)(const LookMerits&);
};

// Every figure, measures first, in the order reports list them.
std::span<const FigureDefinition> FigureCatalogue();

// The index of `name` in the catalogue; throws InputError listing the valid
// names when there is none.
std::size_t FindFigure(std::string_view name);

// "weight, depth, ..., fire" for messages.
std::string FigureNames();

}  // namespace cutting::host::optimize
