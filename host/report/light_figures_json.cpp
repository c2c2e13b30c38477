/*
 * Turns the light figures into one JSON object keyed by each figure's name, writing null for a
 * figure that has no value.
 */
#include "report/light_figures_json.hpp"

#include <string>

namespace cutting::host::report {

nlohmann::json LightFiguresJson(const optics::LightFigures& figures) {
    nlohmann::json json = nlohmann::json::object();
    for (const optics::NamedFigure& figure : optics::NamedFigures(figures)) {
        json[std::string(figure.name)] = figure.value ? nlohmann::json(*figure.value) : nlohmann::json(nullptr);
    }
    return json;
}

}  // namespace cutting::host::report
