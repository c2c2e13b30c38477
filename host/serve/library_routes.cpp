// The design library the page's Library panel shows (the same SQLite file
// as `cutting-host library`):
//   GET  /api/library/designs                 filtered and sorted, as `library find --json`
//   GET  /api/library/designs/ID/thumbnail.png
//   GET  /api/library/designs/ID/file         {"name", "text"} or, for a binary design, {"name", "gem"}
//                                             (its bytes in base64): the original file, to open
//   POST /api/library/rank                    {"material", "tilts", "size"}: figures, cached
#include "designs/design_text.hpp"
#include "library/library_error.hpp"
#include "library/library_find.hpp"
#include "library/library_rank.hpp"
#include "render/data_uri.hpp"
#include "serve/api_error.hpp"
#include "serve/design_request.hpp"
#include "serve/routes.hpp"

#include <nlohmann/json.hpp>
#include <filesystem>
#include <string>

namespace cutting::host::serve {

namespace {

namespace lib = cutting::host::library;

// Gives an absent measure as JSON null instead of leaving the key out, so every design object has
// the same keys; a design with no table answers "table_pct": null.
nlohmann::json Optional(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Builds one design's JSON from its stored summary. The thumbnail is given as a path to the
// thumbnail route below, built from the id: design 42 gives
// "/api/library/designs/42/thumbnail.png".
nlohmann::json DesignJson(const lib::RankedDesign& row) {
    const lib::DesignSummary& s = row.design.summary;
    nlohmann::json json = {{"id", row.design.id},
                           {"title", s.title},
                           {"designers", s.designers},
                           {"paths", row.design.paths},
                           {"format", row.design.format},
                           {"shape", s.shape},
                           {"gear", s.gear},
                           {"symmetry", s.symmetry},
                           {"refractive_index", s.refractiveIndex},
                           {"facets", s.facets},
                           {"tiers", s.tiers},
                           {"length_to_width", s.lengthToWidth},
                           {"total_depth_pct", s.depthPct},
                           {"table_pct", Optional(s.tablePct)},
                           {"crown_angle_deg", Optional(s.crownDeg)},
                           {"pavilion_angle_deg", Optional(s.pavilionDeg)},
                           {"volume_per_width_cubed", s.volumePerWidthCubed},
                           {"thumbnail", "/api/library/designs/" + std::to_string(row.design.id) + "/thumbnail.png"}};
    // Both keys are added only when present, so a client must treat "figures" and "error" as
    // optional on each design.
    if (row.figures) json["figures"] = *row.figures;
    if (!row.error.empty()) json["error"] = row.error;
    return json;
}

// The routes' patterns admit only digits, so stoll fails here only on a number beyond the 64-bit
// range (out_of_range); such an id is answered 404 like any design that does not exist, not as a
// server error.
std::int64_t DesignId(const Exchange& exchange) {
    try {
        return std::stoll(exchange.match[1].str());
    } catch (const std::exception&) {
        throw ApiError(kNotFound, "no design " + exchange.match[1].str());
    }
}

// Opens the library for one request; its errors are the request's. A
// library not made yet (no `library add` so far) is not created by looking.
template <typename Work>
void WithLibrary(const std::filesystem::path& path, Work work) {
    // The error_code overload keeps exists from throwing: when the check itself fails it returns
    // false, so a path that cannot be examined is reported as a missing library too.
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) {
        throw ApiError(kNotFound, "no library at " + path.string() + ": fill it with cutting-host library add FOLDER");
    }
    // Only LibraryError becomes a 400 here; any other exception thrown by the work, an ApiError
    // included, passes through unchanged. The Library object lives only for this call.
    try {
        lib::Library library(path);
        work(library);
    } catch (const lib::LibraryError& error) {
        throw ApiError(kBadRequest, error.what());
    }
}

// Shared by the find and rank routes, so both turn material, tilts and size into settings the same
// way. An empty size keeps the default; text stoi cannot read, or a number beyond int, becomes a
// 400.
lib::RankSettings SettingsOf(const std::string& material, const std::string& tilts, const std::string& size) {
    lib::RankSettings settings;
    settings.material = material;
    settings.tilts = tilts;
    if (!size.empty()) {
        try {
            settings.size = std::stoi(size);
        } catch (const std::exception&) {
            throw ApiError(kBadRequest, "size '" + size + "' is not a number of pixels");
        }
    }
    return settings;
}

}  // namespace

// Each handler copies the path and opens the library again for each request, so the handlers share
// no open library between requests.
void AddLibraryRoutes(Router& router, const std::filesystem::path& path) {
    router.Add("GET", "/api/library/designs", [path](Exchange& exchange) {
        const Request& request = exchange.request;
        lib::FindQuery query;
        query.text = request.get_param_value("text");
        query.shape = request.get_param_value("shape");
        // Each repeated "range" parameter is parsed on its own; the first one that cannot be
        // parsed fails the whole request with a 400.
        for (std::size_t i = 0; i < request.get_param_value_count("range"); ++i) {
            try {
                query.ranges.push_back(lib::ParseRange(request.get_param_value("range", i)));
            } catch (const lib::LibraryError& error) {
                throw ApiError(kBadRequest, error.what());
            }
        }
        // An absent or empty "sort" keeps the query's default order.
        if (request.has_param("sort") && !request.get_param_value("sort").empty()) {
            query.sort = request.get_param_value("sort");
        }
        // Only exactly "1" or "true" turn descending on; any other value, "yes" or "True"
        // included, leaves the order ascending.
        query.descending = request.get_param_value("descending") == "1" || request.get_param_value("descending") == "true";
        std::error_code missing;
        // Unlike the other library routes, a missing library is answered with an empty list here,
        // not a 404, so the panel can show an empty library before anything was added.
        if (!std::filesystem::exists(path, missing)) {
            SetJson(exchange.response, nlohmann::json{{"library", path.string()},
                                                      {"total", 0},
                                                      {"designs", nlohmann::json::array()}}
                                           .dump());
            return;
        }
        WithLibrary(path, [&](lib::Library& library) {
            // Figures are looked up only when a material is given; tilts and size then complete
            // the settings key, and a size that is not a number makes the whole find a 400.
            if (!request.get_param_value("material").empty()) {
                query.figuresKey = lib::SettingsKey(SettingsOf(request.get_param_value("material"),
                                                               request.get_param_value("tilts"),
                                                               request.get_param_value("size")));
            }
            nlohmann::json designs = nlohmann::json::array();
            for (const lib::RankedDesign& row : lib::FindDesigns(library, query)) designs.push_back(DesignJson(row));
            exchange.timing.Mark("find");
            SetJson(exchange.response, nlohmann::json{{"library", path.string()},
                                                      {"total", library.Designs().size()},
                                                      {"designs", std::move(designs)}}
                                           .dump());
        });
    });

    router.Add("GET", R"(/api/library/designs/(\d+)/thumbnail\.png)", [path](Exchange& exchange) {
        const std::int64_t id = DesignId(exchange);
        WithLibrary(path, [&](lib::Library& library) {
            // The design is looked up first so that a missing design and a design without a
            // thumbnail give different 404 messages.
            if (!library.Design(id)) throw ApiError(kNotFound, "no design " + std::to_string(id));
            const std::string png = library.Thumbnail(id);
            if (png.empty()) throw ApiError(kNotFound, "design " + std::to_string(id) + " has no thumbnail");
            // Lets the browser reuse a thumbnail for an hour without asking again.
            exchange.response.set_header("Cache-Control", "max-age=3600");
            exchange.response.set_content(png, "image/png");
        });
    });

    router.Add("GET", R"(/api/library/designs/(\d+)/file)", [path](Exchange& exchange) {
        const std::int64_t id = DesignId(exchange);
        WithLibrary(path, [&](lib::Library& library) {
            const auto design = library.Design(id);
            if (!design) throw ApiError(kNotFound, "no design " + std::to_string(id));
            // The name is the file name of the first recorded path when there is one; otherwise it
            // is the title with the format as its extension: title "Oval" and format "asc" give
            // "Oval.asc".
            const std::string name = design->paths.empty()
                                         ? design->summary.title + "." + design->format
                                         : std::filesystem::path(design->paths.front()).filename().string();
            const std::string bytes = library.Bytes(id);
            // A binary design goes as base64, as the page sends one: as text its bytes would not survive.
            nlohmann::json file{{"id", id}, {"name", name}};
            if (designs::DesignFormatOf(bytes) == designs::DesignFormat::Binary) {
                file["gem"] = render::Base64(bytes);
            } else {
                file["text"] = bytes;
            }
            // The replace error handler puts a replacement character where a text design holds
            // invalid UTF-8, where the default handler would throw.
            SetJson(exchange.response, file.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        });
    });

    router.Add("POST", "/api/library/rank", [path](Exchange& exchange) {
        const nlohmann::json body = ParseJsonBody(exchange.request.body);
        lib::RankSettings settings;
        try {
            // material defaults to diamond and tilts to empty. size is passed on as its JSON text:
            // 256 becomes "256" for stoi, while the string "256" dumps with its quotes and is
            // refused as not a number. A material or tilts that is not a string makes value()
            // throw, which is answered 400 below.
            settings = SettingsOf(body.value("material", "diamond"), body.value("tilts", ""),
                                  body.contains("size") ? body["size"].dump() : "");
        } catch (const nlohmann::json::exception&) {
            throw ApiError(kBadRequest, "material and tilts are text, size a number");
        }
        WithLibrary(path, [&](lib::Library& library) {
            // Stopped when nobody waits: the designs ranked so far stay cached.
            lib::RunControl control;
            control.stop = &exchange.cancelled;
            // The ranking watches the request's cancel flag through control.stop.
            const lib::RankReport report = lib::RankLibrary(library, settings, 0, control);
            // Checked after the ranking returns: a stopped run is answered 409 rather than with
            // the partial counts.
            if (exchange.cancelled) throw ApiError(kConflict, "the ranking was stopped: nobody waits for it any more");
            exchange.timing.Mark("rank");
            SetJson(exchange.response, nlohmann::json{{"designs", report.designs},
                                                      {"traced", report.traced},
                                                      {"cached", report.cached},
                                                      {"failed", report.failed}}
                                           .dump());
        });
    });
}

}  // namespace cutting::host::serve
