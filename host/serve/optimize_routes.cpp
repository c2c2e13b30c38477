// POST /api/optimize: starts the optimisation of a design in the background,
// as the optimize subcommand runs it:
//   {design..., "vary": ["crown-angle", "table=50%:65%"],
//    "maximize" | "minimize": "FIGURE", "constraints": ["weight>=1.5ct"],
//    "starts": 2, "seed": 1, "evaluations": 24, "optics_size": 64,
//    "confirm_size": 256, "force": false}
// answers 202 {"job": "ID"}. Bad input is refused at once (400), a start the
// plug-in rejects 409 unless "force".
// Refused with 400 before it starts: a job of more work than kMaxWork, in
// traced pixels: starts × evaluations × tilts × optics_size².
// GET /api/optimize/ID: {"state": "running", "evaluations", "best", "fraction"},
// {"state": "done", "report": {...as optimize --json}, "edits": [...]},
// {"state": "cancelled", "report": {...the best found until then}, "edits": [...]}
// or {"state": "failed", "error": "..."}; an unknown job 404. A running job
// that nobody asks about for a minute is cancelled.
// DELETE /api/optimize/ID: cancels the job and answers its state once it has
// ended (within a second): "cancelled", or the state of a job that had ended.
#include "optimize/goal.hpp"
#include "optimize/stone_evaluation.hpp"
#include "optimize/search_space.hpp"
#include "serve/api_error.hpp"
#include "serve/design_request.hpp"
#include "serve/optimize_jobs.hpp"
#include "serve/routes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cutting::host::serve {

namespace {

constexpr int kAccepted = 202;

// The most work one optimisation may ask for, in traced pixels: four starts
// of 400 evaluations at 96 px over 13 tilts (0.19e9) fit five times over.
constexpr double kMaxWork = 1e9;
constexpr std::chrono::milliseconds kCancelWait{2000};

void CheckWork(const optimize::OptimizeRequest& request) {
    const double tilts = static_cast<double>(optimize::ParseTiltSeries(request.tilts).size());
    const double size = request.searchSize;
    const double work = request.starts * static_cast<double>(request.evaluationsPerStart) * tilts * size * size;
    if (work > kMaxWork) {
        throw ApiError(kBadRequest,
                       fmt::format("the optimisation asks for {:.3g} traced pixels (starts × evaluations × tilts × "
                                   "optics_size²), more than the server's {:.3g}; ask for fewer starts or "
                                   "evaluations, or a smaller optics_size",
                                   work, kMaxWork));
    }
}

std::vector<std::string> OptionalStrings(const nlohmann::json& body, const char* name) {
    const auto it = body.find(name);
    if (it == body.end() || it->is_null()) return {};
    const auto isString = [](const nlohmann::json& item) { return item.is_string(); };
    if (!it->is_array() || !std::all_of(it->begin(), it->end(), isString)) {
        throw ApiError(kBadRequest, std::string("'") + name + "' must be a list of strings");
    }
    return it->get<std::vector<std::string>>();
}

long long OptionalWhole(const nlohmann::json& body, const char* name, long long fallback, long long low, long long high) {
    const auto it = body.find(name);
    if (it == body.end() || it->is_null()) return fallback;
    if (!it->is_number_integer() || it->get<long long>() < low || it->get<long long>() > high) {
        throw ApiError(kBadRequest, std::string("'") + name + "' must be a whole number from " +
                                        std::to_string(low) + " to " + std::to_string(high));
    }
    return it->get<long long>();
}

optimize::OptimizeRequest ReadOptimizeRequest(const nlohmann::json& body, const DesignRequest& design) {
    optimize::OptimizeRequest request;
    request.fixedEdits = design.edits;
    request.vary = OptionalStrings(body, "vary");
    request.maximize = OptionalString(body, "maximize");
    request.minimize = OptionalString(body, "minimize");
    request.constraints = OptionalStrings(body, "constraints");
    request.starts = static_cast<int>(OptionalWhole(body, "starts", 2, 1, 64));
    request.seed = static_cast<std::uint64_t>(OptionalWhole(body, "seed", 1, 0, 1LL << 53));
    request.evaluationsPerStart = static_cast<int>(OptionalWhole(body, "evaluations", 24, 4, 2000));
    request.searchSize = static_cast<int>(OptionalWhole(body, "optics_size", 64, 16, 512));
    request.confirmSize = static_cast<int>(OptionalWhole(body, "confirm_size", 256, 16, 1024));
    request.force = OptionalFlag(body, "force");
    request.threads = std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(request.starts));
    const MaterialChoice material = DesignMaterial(design);
    if (!material.index) {
        throw ApiError(kBadRequest, "a material given by its density alone has no refractive index; "
                                    "name the material instead");
    }
    request.index = *material.index;
    request.density = material.density;
    return request;
}

}  // namespace

std::shared_ptr<void> AddOptimizeRoutes(Router& router, const PluginShelf& shelf,
                                        std::chrono::milliseconds abandonAfter) {
    auto jobs = std::make_shared<OptimizeJobs>(abandonAfter);
    router.Add("POST", "/api/optimize", [&shelf, jobs = jobs.get()](Exchange& exchange) {
        const nlohmann::json body = ParseJsonBody(exchange.request.body);
        const DesignRequest design = ReadDesignRequest(body);
        optimize::OptimizeRequest request = ReadOptimizeRequest(body, design);
        CheckWork(request);
        Stone stone = OpenDesign(shelf, design);
        exchange.timing.Mark("edits");
        // What is typed wrong is refused now, before the search starts.
        (void)optimize::ChooseMerit(request.maximize, request.minimize);
        for (const std::string& text : request.constraints) (void)optimize::ParseConstraint(text);
        const auto varied = request.vary.empty() ? optimize::DefaultVaried(stone.GetCutting())
                                                 : optimize::ParseVaried(stone.GetCutting(), request.vary);
        if (varied.empty()) {
            throw ApiError(kBadRequest, "the cutting has no parameter to vary by default; name them in 'vary'");
        }
        if (!stone.IsCorrect() && !request.force) {
            throw ApiError(kConflict, "the plug-in rejects this parameter set; nothing to start from "
                                      "(set \"force\": true to search from the nearest accepted set)");
        }
        const std::string id = jobs->Start(std::move(stone), std::move(request));
        exchange.timing.Mark("start");
        exchange.response.status = kAccepted;
        exchange.response.set_header("Location", "/api/optimize/" + id);
        SetJson(exchange.response, nlohmann::json{{"job", id}}.dump());
    });
    router.Add("GET", "/api/optimize/([^/]+)", [jobs = jobs.get()](Exchange& exchange) {
        const std::string id = exchange.match[1].str();
        const std::optional<nlohmann::json> status = jobs->Status(id);
        if (!status) throw ApiError(kNotFound, "no optimisation '" + id + "' (finished ones are kept for a while only)");
        SetJson(exchange.response, status->dump());
        exchange.timing.Mark("json");
    });
    router.Add("DELETE", "/api/optimize/([^/]+)", [jobs = jobs.get()](Exchange& exchange) {
        const std::string id = exchange.match[1].str();
        const std::optional<nlohmann::json> status = jobs->Cancel(id, kCancelWait);
        if (!status) throw ApiError(kNotFound, "no optimisation '" + id + "' (finished ones are kept for a while only)");
        SetJson(exchange.response, status->dump());
        exchange.timing.Mark("cancel");
    });
    return jobs;
}

}  // namespace cutting::host::serve
