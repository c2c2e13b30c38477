// POST /api/stone: the stone for a list of edits, or for a design file.
#include "serve/design_file.hpp"
#include "serve/routes.hpp"
#include "serve/stone_report.hpp"

namespace cutting::host::serve {

void AddStoneRoutes(Router& router, const PluginShelf& shelf) {
    router.Add("POST", "/api/stone", [&shelf](Exchange& exchange) {
        const nlohmann::json body = ParseJsonBody(exchange.request.body);
        // A body that carries a design file is answered from the file and returns early. Any other
        // body is read as a design request.
        if (SendsDesignFile(body)) {
            const DesignFile file = ReadDesignFile(body);
            exchange.timing.Mark("design");
            SetJson(exchange.response, DesignFileStoneJson(file, exchange.timing).dump());
            exchange.timing.Mark("json");
            return;
        }
        const DesignRequest design = ReadDesignRequest(body);
        const MaterialChoice material = DesignMaterial(design);
        Stone stone = OpenDesign(shelf, design);
        // This phase covers reading the body, choosing the material and opening the design.
        exchange.timing.Mark("edits");
        const nlohmann::json json = StoneJson(design, stone, material, exchange.timing);
        SetJson(exchange.response, json.dump());
        // The "json" phase also holds building the mesh, since StoneJson's last mark comes before
        // it.
        exchange.timing.Mark("json");
    });
}

}  // namespace cutting::host::serve
