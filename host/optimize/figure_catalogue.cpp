/*
 * Holds the fixed table of figures a search can name. Each entry carries a unit, a source and a
 * reader that pulls the value from proportions, from a face-up trace's light figures or from the
 * look merits. Lookups by name walk the table, and reports follow its order. Merits and
 * constraints store positions in it, so those indices stay valid for the life of the process.
 */
#include "figure_catalogue.hpp"

#include "core/errors.hpp"

#include <array>

namespace cutting::host::optimize {

namespace {

using Measures = solid::Proportions;
using Light = optics::LightFigures;

// Each helper fills only the reader that matches its source and leaves the other two null, so
// callers choose the reader by source.
FigureDefinition Measure(std::string_view name, std::string_view unit, std::string_view description,
                         std::optional<double> (*read)(const Measures&)) {
    return {name, unit, description, FigureSource::Measure, read, nullptr, nullptr};
}

// Defaults to a Light figure in percent; bow-tie and fire override the unit or the source.
FigureDefinition LightFigure(std::string_view name, std::string_view description,
                             std::optional<double> (*read)(const Light&), FigureSource source = FigureSource::Light,
                             std::string_view unit = "%") {
    return {name, unit, description, source, nullptr, read, nullptr};
}

FigureDefinition LookFigure(std::string_view name, std::string_view unit, std::string_view description,
                            double (*read)(const LookMerits&)) {
    return {name, unit, description, FigureSource::Look, nullptr, nullptr, read};
}

// A function-local static, built on the first call and shared afterwards. Its 29 entries run 14
// measures, 10 light figures, fire, then 4 look figures.
const std::array<FigureDefinition, 29>& Catalogue() {
    // A captureless lambda converts to the reader pointer only if its return type matches exactly.
    // So the fields returned without an explicit return type are already std::optional<double>,
    // and the rest declare one to wrap a plain value.
    static const std::array<FigureDefinition, 29> catalogue{
        Measure("weight", "ct", "weight", [](const Measures& p) -> std::optional<double> { return p.carats; }),
        Measure("length", "mm", "length", [](const Measures& p) -> std::optional<double> { return p.lengthMm; }),
        Measure("width", "mm", "width", [](const Measures& p) -> std::optional<double> { return p.widthMm; }),
        Measure("depth", "%", "total depth", [](const Measures& p) -> std::optional<double> { return p.totalDepthPct; }),
        Measure("depth-mm", "mm", "total depth", [](const Measures& p) -> std::optional<double> { return p.depthMm; }),
        Measure("length-to-width", "", "length/width",
                [](const Measures& p) -> std::optional<double> { return p.lengthToWidth; }),
        Measure("table", "%", "table", [](const Measures& p) { return p.tablePct; }),
        Measure("crown-height", "%", "crown height",
                [](const Measures& p) -> std::optional<double> { return p.crownHeightPct; }),
        Measure("pavilion-depth", "%", "pavilion depth",
                [](const Measures& p) -> std::optional<double> { return p.pavilionDepthPct; }),
        Measure("girdle-thickness", "%", "girdle thickness",
                [](const Measures& p) -> std::optional<double> { return p.girdleThicknessPct; }),
        Measure("crown-angle", "deg", "crown angle", [](const Measures& p) { return p.crownAngleDeg; }),
        Measure("pavilion-angle", "deg", "pavilion angle", [](const Measures& p) { return p.pavilionAngleDeg; }),
        Measure("volume", "mm3", "volume", [](const Measures& p) -> std::optional<double> { return p.volumeMm3; }),
        Measure("surface-area", "mm2", "surface area",
                [](const Measures& p) -> std::optional<double> { return p.surfaceAreaMm2; }),
        LightFigure("iso", "brightness, uniform sky", [](const Light& f) -> std::optional<double> { return f.iso; }),
        LightFigure("cos", "brightness, cosine sky", [](const Light& f) -> std::optional<double> { return f.cos; }),
        LightFigure("sc2", "brightness, 45-degree sky", [](const Light& f) -> std::optional<double> { return f.sc2; }),
        LightFigure("table-iso", "table brightness, uniform sky", [](const Light& f) { return f.tableIso; }),
        LightFigure("table-cos", "table brightness, cosine sky", [](const Light& f) { return f.tableCos; }),
        LightFigure("table-sc2", "table brightness, 45-degree sky", [](const Light& f) { return f.tableSc2; }),
        LightFigure("leakage", "light lost below", [](const Light& f) -> std::optional<double> { return f.leakage; }),
        LightFigure("head", "light into the head", [](const Light& f) -> std::optional<double> { return f.head; }),
        LightFigure("dropped", "light left unfollowed",
                    [](const Light& f) -> std::optional<double> { return f.dropped; }),
        LightFigure("bow-tie", "bow-tie darkness", [](const Light& f) -> std::optional<double> { return f.bowTie; },
                    FigureSource::Light, "points"),
        LightFigure("fire", "fire", [](const Light& f) { return f.fire; }, FigureSource::Fire),
        LookFigure("look-fire", "C*", "look fire, spotlit room", [](const LookMerits& f) { return f.fire; }),
        LookFigure("look-scintillation", "/deg/cm2", "scintillation, spotlit room",
                   [](const LookMerits& f) { return f.scintillation; }),
        LookFigure("look-flashes", "/deg", "flashes per degree, spotlit room",
                   [](const LookMerits& f) { return f.flashes; }),
        LookFigure("look-contrast", "L*", "face-up contrast, spotlit room",
                   [](const LookMerits& f) { return f.contrast; }),
    };
    return catalogue;
}

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const FigureDefinition> FigureCatalogue() { return Catalogue(); }

// Matches names linearly, exactly and case-sensitively; an unknown name throws an InputError that
// lists every valid name.
std::size_t FindFigure(std::string_view name) {
    const auto figures = FigureCatalogue();
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (figures[i].name == name) return i;
    }
    throw InputError("unknown figure '" + std::string(name) + "'; valid figures: " + FigureNames());
}

// Returns the names comma-separated in catalogue order, e.g. "weight, length, width, ...".
std::string FigureNames() {
    std::string names;
    for (const FigureDefinition& figure : FigureCatalogue()) {
        names += (names.empty() ? "" : ", ") + std::string(figure.name);
    }
    return names;
}

}  // namespace cutting::host::optimize
