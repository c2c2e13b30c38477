// POST /api/stone: the stone for a list of edits.
#include "serve/routes.hpp"
#include "serve/stone_report.hpp"

namespace cutting::host::serve {

void AddStoneRoutes(Router& router, const PluginShelf& shelf) {
    router.Add("POST", "/api/stone", [&shelf](Exchange& exchange) {
        const DesignRequest design = ReadDesignRequest(ParseJsonBody(exchange.request.body));
        const MaterialChoice material = DesignMaterial(design);
        Stone stone = OpenDesign(shelf, design);
        exchange.timing.Mark("edits");
        const nlohmann::json json = StoneJson(design, stone, material, exchange.timing);
        SetJson(exchange.response, json.dump());
        exchange.timing.Mark("json");
    });
}

}  // namespace cutting::host::serve
