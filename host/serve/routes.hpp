// The server's routes, one group per file:
//   GET  /api/plugins                          plug-ins and their cuttings
//   GET  /api/plugins/NAME/cuttings/ID         a cutting's parameters, defaults included
//   GET  /api/materials, GET /api/formats      what weights and downloads can be had in
//   POST /api/stone                            a design's stone: parameters, verdict, measures, mesh
//   POST /api/export                           a design's file, as a download
//   POST /api/sweep                            the map of a sweep over two parameters
//   POST /api/light                            a design's light figures and face-up views
//   POST /api/optimize, GET /api/optimize/ID   an optimisation in the background (where it is built);
//   DELETE /api/optimize/ID                    cancels it
//   GET  /api/library/designs, ...             the design library (where it is built)
//   GET  /, /app.js, ...                       the page, from the files built into the program
#pragma once

#include "serve/http_message.hpp"
#include "serve/plugin_shelf.hpp"
#include "serve/router.hpp"

#include <chrono>
#include <filesystem>
#include <memory>

namespace cutting::host::serve {

void AddCatalogueRoutes(Router& router, const PluginShelf& shelf);
void AddStoneRoutes(Router& router, const PluginShelf& shelf);
void AddExportRoutes(Router& router, const PluginShelf& shelf);
void AddSweepRoutes(Router& router, const PluginShelf& shelf);
void AddLightRoutes(Router& router, const PluginShelf& shelf);
void AddPageRoutes(Router& router);

// The routes whose work grows with what the request asks for (light traces,
// sweeps, look movies, a library's ranking): they run on the server's
// compute pool, so that stones, pages and files never wait behind them.
inline bool IsComputeRoute(const Request& request) {
    return request.method == "POST" && (request.path == "/api/light" || request.path == "/api/sweep" ||
                                        request.path == "/api/look-movie" || request.path == "/api/library/rank");
}

#ifdef CUTTING_SERVE_LIBRARY
// The library in the SQLite file at `path`, opened per request.
void AddLibraryRoutes(Router& router, const std::filesystem::path& path);
#endif

#ifdef CUTTING_SERVE_OPTIMIZE
// Returns the store of running and finished jobs, which the routes use: keep
// it while the router serves; dropping it cancels running jobs. A running job
// nobody asks about for `abandonAfter` is cancelled.
std::shared_ptr<void> AddOptimizeRoutes(Router& router, const PluginShelf& shelf,
                                        std::chrono::milliseconds abandonAfter);
#endif

}  // namespace cutting::host::serve
