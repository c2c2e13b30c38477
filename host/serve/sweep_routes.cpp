// POST /api/sweep: where over two parameters the plug-in accepts the design,
// as the sweep subcommand maps it:
//   {design..., "x": "table=50%:70%:64", "y": "crown-angle=25deg:45deg:64",
//    "shade": "carats" | "depth-pct", "format": "svg" | "csv"}
#include "core/errors.hpp"
#include "evaluate/sweep_axis.hpp"
#include "evaluate/sweep_run.hpp"
#include "evaluate/sweep_shade.hpp"
#include "export/sweep_map.hpp"
#include "serve/api_error.hpp"
#include "serve/design_request.hpp"
#include "serve/routes.hpp"

#include <algorithm>
#include <string>
#include <thread>

namespace cutting::host::serve {

namespace {

// Most values along one axis of a sweep asked over the network: a map of
// 256 × 256 takes well under a second.
constexpr int kMaxServedSweepCount = 256;

// An axis is required and parsed against the cutting's parameters. One asking 300 values, as in
// "table=50%:70%:300", is refused with 400, since 300 > 256.
SweepAxis ReadAxis(const nlohmann::json& body, const char* name, const Cutting& cutting) {
    const std::optional<std::string> text = OptionalString(body, name);
    if (!text) throw ApiError(kBadRequest, std::string("'") + name + "' is missing: KEY=FROM:TO:N");
    SweepAxis axis = ParseSweepAxis(cutting, *text);
    if (axis.count > kMaxServedSweepCount) {
        throw ApiError(kBadRequest, std::string("'") + name + "' asks for " + std::to_string(axis.count) +
                                        " values; the server sweeps at most " +
                                        std::to_string(kMaxServedSweepCount) + " per axis");
    }
    return axis;
}

}  // namespace

void AddSweepRoutes(Router& router, const PluginShelf& shelf) {
    router.Add("POST", "/api/sweep", [&shelf](Exchange& exchange) {
        const nlohmann::json body = ParseJsonBody(exchange.request.body);
        const DesignRequest design = ReadDesignRequest(body);
        // With no format, the map is drawn as SVG. The format is checked before the design is
        // opened, so a wrong one fails before any plug-in work.
        const std::string format = OptionalString(body, "format").value_or("svg");
        if (format != "svg" && format != "csv") throw ApiError(kBadRequest, "unknown format '" + format + "': use svg or csv");
        const MaterialChoice material = DesignMaterial(design);
        const std::optional<std::string> shadeName = OptionalString(body, "shade");
        // Look shades are refused with 413 by name, before the design is opened or any axis read,
        // so nothing is computed for them.
        if (shadeName && IsLookShade(*shadeName)) {
            throw ApiError(kPayloadTooLarge, "shading a map by " + *shadeName +
                                                 " takes seconds a cell: use cutting-host sweep --shade " + *shadeName +
                                                 " on the command line");
        }
        const std::optional<SweepShade> shade = ChooseSweepShade(shadeName, material, "shade");
        const Stone base = OpenDesign(shelf, design);
        const SweepAxis x = ReadAxis(body, "x", base.GetCutting());
        const SweepAxis y = ReadAxis(body, "y", base.GetCutting());
        // Axes are compared by parameter id; the message names the parameter by its name.
        if (x.parameter.id == y.parameter.id) throw ApiError(kBadRequest, "'x' and 'y' both sweep '" + x.parameter.name + "'");

        // hardware_concurrency may report 0 when it cannot tell; the max keeps at least one
        // thread.
        const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
        // The request's cancel flag goes to RunSweep, giving the sweep a way to stop early.
        const exporter::SweepMap map = RunSweep(base, x, y, shade, threads, {}, &exchange.cancelled);
        // Checked after the run: a stopped sweep is answered 409 instead of with whatever map came
        // back.
        if (exchange.cancelled) throw ApiError(kConflict, "the sweep was stopped: nobody waits for it any more");
        // No earlier mark, so the "sweep" phase runs from the start of dispatch.
        exchange.timing.Mark("sweep");
        if (format == "svg") {
            exchange.response.set_content(exporter::DrawSweepSvg(map), "image/svg+xml; charset=utf-8");
        } else {
            exchange.response.set_content(exporter::WriteSweepCsv(map), "text/csv");
        }
    });
}

}  // namespace cutting::host::serve
