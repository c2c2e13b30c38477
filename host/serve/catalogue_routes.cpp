// What there is to choose from: plug-ins, cuttings and their parameters,
// materials and download formats.
#include "core/stone_setup.hpp"
#include "report/parameters_json.hpp"
#include "serve/api_error.hpp"
#include "serve/export_formats.hpp"
#include "serve/routes.hpp"
#include "serve/stone_report.hpp"
#include "solid/materials.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace cutting::host::serve {

namespace {

// Every shelved plug-in is listed with its cuttings under it; where the shelved entry holds no
// plugin, its error text is added beside them.
nlohmann::json PluginsJson(const PluginShelf& shelf) {
    nlohmann::json plugins = nlohmann::json::array();
    for (const ShelvedPlugin& shelved : shelf.Plugins()) {
        nlohmann::json entry{{"name", shelved.name}, {"cuttings", nlohmann::json::array()}};
        for (const Cutting& cutting : shelved.cuttings) entry["cuttings"].push_back(CuttingJson(cutting));
        if (!shelved.plugin) entry["error"] = shelved.error;
        plugins.push_back(std::move(entry));
    }
    return {{"plugins", std::move(plugins)}};
}

// The cutting id comes from the URL, so text std::stoi cannot read gives 404, as an unknown path
// would, rather than 400. std::stoi reads a leading number, so "7abc" reads as 7, and an
// out-of-range number is caught here too.
int CuttingIdFromPath(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        throw ApiError(kNotFound, "no cutting " + text);
    }
}

// The stone is built from the cutting's defaults with no edits, so the parameter list shows the
// default values. Each entry then gets its unit's description, matched by index because
// ParametersJson keeps the cutting's order.
nlohmann::json CuttingParametersJson(const ShelvedPlugin& shelved, const Cutting& cutting) {
    const std::vector<std::string> noEdits;
    const Stone stone = MakeEditedStone(shelved.plugin, cutting, noEdits);
    nlohmann::json json{{"plugin", shelved.name}, {"cutting", CuttingJson(cutting)}};
    json["cutting"]["vertexCount"] = cutting.VertexCount();
    json["cutting"]["faceCount"] = cutting.faces.faces.size();
    json["parameters"] = report::ParametersJson(stone);  // with the defaults as values
    for (std::size_t i = 0; i < cutting.parameters.size(); ++i)
        json["parameters"][i]["unitDescription"] = std::string(UnitDescription(cutting.parameters[i].unit));
    return json;
}

// The catalogue's materials with their densities, in the order KnownMaterials gives them.
nlohmann::json MaterialsJson() {
    nlohmann::json materials = nlohmann::json::array();
    for (const solid::Material& material : solid::KnownMaterials())
        materials.push_back({{"name", std::string(material.name)}, {"density_g_per_cm3", material.density}});
    return {{"materials", std::move(materials)}};
}

nlohmann::json FormatsJson() {
    nlohmann::json formats = nlohmann::json::array();
    for (const ExportFormat& format : ExportFormats()) {
        // What a download button says: the file's extension, or for a file
        // named otherwise (the diagram's "-diagram.svg") what it holds.
        std::string label;
        // An empty fileSuffix means the file is named by its extension alone, so the label is a
        // dot plus the extension (an extension "x" gives ".x"); otherwise the format's name is
        // shown.
        if (format.fileSuffix.empty()) {
            label.push_back('.');
            label.append(format.extension);
        } else {
            label.append(format.name);
        }
        formats.push_back({{"format", std::string(format.extension)},
                           {"name", std::string(format.name)},
                           {"label", label},
                           {"contentType", std::string(format.contentType)}});
    }
    return {{"formats", std::move(formats)}};
}

}  // namespace

// The handlers keep a reference to shelf, so the shelf must outlive the router. The two path
// captures arrive as match[1] (the plug-in name) and match[2] (the cutting id).
void AddCatalogueRoutes(Router& router, const PluginShelf& shelf) {
    router.Add("GET", "/api/plugins", [&shelf](Exchange& exchange) {
        SetJson(exchange.response, PluginsJson(shelf).dump());
    });
    router.Add("GET", "/api/plugins/([^/]+)/cuttings/([^/]+)", [&shelf](Exchange& exchange) {
        const ShelvedPlugin& shelved = shelf.Find(exchange.match[1].str());
        const Cutting& cutting = FindCutting(shelved, CuttingIdFromPath(exchange.match[2].str()));
        SetJson(exchange.response, CuttingParametersJson(shelved, cutting).dump());
    });
    router.Add("GET", "/api/materials", [](Exchange& exchange) { SetJson(exchange.response, MaterialsJson().dump()); });
    router.Add("GET", "/api/formats", [](Exchange& exchange) { SetJson(exchange.response, FormatsJson().dump()); });
}

}  // namespace cutting::host::serve
