// POST /api/light: the design's light performance, as the optics and render
// subcommands trace it:
//   {design... (a plug-in's stone or a design file), "size": 256, "tilt": 10, "tilt_axis": "x" | "y",
//    "views": ["light", "colour", "angle", "leak", "look"], "force": false,
//    "lighting": "tent" | "iso" | "room" | "overcast", "samples": 4, "scintillation": false}
// answers {"figures": {"iso": ..., "bow-tie": ..., "fire": ...,
//                      with the look view also "look-brightness", "look-fire", "look-tone",
//                      "look-saturation", "look-windowing", "look-extinction",
//                      and with "scintillation": true (about a second more) "look-scintillation",
//                      "look-flashes" and "look-contrast", under the spotlit room whatever the lighting},
//          "views": {"light": "data:image/png;base64,...", ...},
//          "size", "tilt", "tilt_axis", "refractive_index", "material"}.
// A figure the trace cannot give (no table) is null. A stone the plug-in
// rejects is refused (409) unless "force" is true. Work beyond the server's
// bound (serve/work_bound.hpp) is refused (413) before it starts; a trace
// nobody waits for any more stops between rows.
//
// POST /api/look-movie: the look view of the stone rocking about x and then
// y, as `render --rock` makes it:
//   {design..., "size": 128, "lighting": "tent", "samples": 4, "rock": 10, "frames": 12, "force": false}
// answers {"movie": "data:image/webp;base64,...", "frames", "rock", "size", "lighting", "samples"}.
// Its work is bounded as a trace's, counting every frame's samples; a server
// built without libwebp answers 501.
#include "evaluate/stone_solid.hpp"
#include "look/look_movie.hpp"
#include "look/look_render.hpp"
#include "look/scintillation.hpp"
#if CUTTING_HAVE_WEBP
#include "look/webp_movie.hpp"
#endif
#include "optics/light_trace.hpp"
#include "render/data_uri.hpp"
#include "report/light_figures_json.hpp"
#include "render/face_up_views.hpp"
#include "serve/api_error.hpp"
#include "serve/design_file.hpp"
#include "serve/design_request.hpp"
#include "serve/routes.hpp"
#include "serve/work_bound.hpp"
#include "solid/face_table.hpp"
#include "solid/solid.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cutting::host::serve {

namespace {

// The light route allows sizes from 16 to 1024 with 256 by default; the movie shares the minimum
// but has its own default and maximum below.
constexpr int kMinSize = 16;
constexpr int kMaxSize = 1024;
constexpr int kDefaultSize = 256;
constexpr double kMaxTiltDeg = 89.0;

// Absent or null gives 256. Only a JSON integer passes, so 256.0 is refused. The range is checked
// on a long long before narrowing to int, so a huge value is refused rather than wrapped.
int ReadSize(const nlohmann::json& body) {
    const auto it = body.find("size");
    if (it == body.end() || it->is_null()) return kDefaultSize;
    if (!it->is_number_integer() || it->get<long long>() < kMinSize || it->get<long long>() > kMaxSize) {
        throw ApiError(kBadRequest, "'size' must be a whole number of pixels from " + std::to_string(kMinSize) +
                                        " to " + std::to_string(kMaxSize));
    }
    return it->get<int>();
}

// A missing or null "tilt" keeps optics::Tilt's default degrees; a given one must be finite and
// within ±89. The axis defaults to x, so {"tilt": -30, "tilt_axis": "y"} tilts 30 degrees the
// other way about y.
optics::Tilt ReadTilt(const nlohmann::json& body) {
    optics::Tilt tilt;
    if (const auto it = body.find("tilt"); it != body.end() && !it->is_null()) {
        const bool number = it->is_number();
        // The value is read only when it is a number, so get<double> never throws on a string; the
        // one check below then answers every bad case with the same message.
        const double degrees = number ? it->get<double>() : 0.0;
        if (!number || !std::isfinite(degrees) || std::abs(degrees) > kMaxTiltDeg) {
            throw ApiError(kBadRequest, "'tilt' must be a number of degrees from -89 to 89");
        }
        tilt.degrees = degrees;
    }
    const std::string axis = OptionalString(body, "tilt_axis").value_or("x");
    if (axis == "x") {
        tilt.axis = optics::TiltAxis::X;
    } else if (axis == "y") {
        tilt.axis = optics::TiltAxis::Y;
    } else {
        throw ApiError(kBadRequest, "unknown 'tilt_axis' '" + axis + "': use x or y");
    }
    return tilt;
}

// A client's value named in a message: never written out whole, whatever
// its size or depth.
std::string DescribeJsonValue(const nlohmann::json& value) {
    // Lists and objects are only named. Numbers, booleans and null fall through to dump, which is
    // short for them.
    if (value.is_array()) return "(a list)";
    if (value.is_object()) return "(an object)";
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // A string longer than 40 characters is cut to its first 40 and "...", then dumped as JSON
        // so that quotes and control characters come out escaped; the replace handler keeps
        // invalid UTF-8 from making dump throw.
        constexpr std::size_t kShown = 40;
        return nlohmann::json(text.size() <= kShown ? text : text.substr(0, kShown) + "...")
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return value.dump();
}

constexpr int kDefaultLookSamples = 4;
constexpr int kMaxLookSamples = 256;

// traced holds the views drawn from the light trace. look is kept apart because it needs its own
// render.
struct ViewList {
    std::vector<render::View> traced;
    bool look = false;
};

ViewList ReadViews(const nlohmann::json& body) {
    const auto it = body.find("views");
    // Without "views" the answer has the four traced views and no look.
    if (it == body.end() || it->is_null()) {
        return {{render::View::Light, render::View::Colour, render::View::Angle, render::View::Leak}, false};
    }
    if (!it->is_array()) throw ApiError(kBadRequest, "'views' must be a list of view names");
    ViewList views;
    for (const nlohmann::json& name : *it) {
        // "look" is caught before ViewNamed. Comparing a non-string value with "look" is simply
        // false, so such a value reaches the error below.
        if (name == "look") {
            views.look = true;
            continue;
        }
        const std::optional<render::View> view = name.is_string() ? render::ViewNamed(name.get<std::string>()) : std::nullopt;
        if (!view) {
            throw ApiError(kBadRequest, "unknown view " + DescribeJsonValue(name) + " in 'views': use " +
                                            std::string(render::kViewNames) + ", look");
        }
        // Duplicates are dropped and first appearance fixes the order: ["leak", "light", "leak"]
        // renders leak, then light.
        if (std::find(views.traced.begin(), views.traced.end(), *view) == views.traced.end()) views.traced.push_back(*view);
    }
    return views;
}

// Only the four rig names reach Lighting::Named; the default is tent.
look::Lighting ReadLighting(const nlohmann::json& body) {
    const std::string name = OptionalString(body, "lighting").value_or("tent");
    for (const char* rig : {"iso", "tent", "room", "overcast"}) {
        if (name == rig) return look::Lighting::Named(name);
    }
    throw ApiError(kBadRequest, "unknown 'lighting' '" + name + "': use iso, tent, room or overcast");
}

// Absent or null gives 4 samples; otherwise a JSON integer from 1 to 256.
int ReadSamples(const nlohmann::json& body) {
    const auto it = body.find("samples");
    if (it == body.end() || it->is_null()) return kDefaultLookSamples;
    if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > kMaxLookSamples) {
        throw ApiError(kBadRequest, "'samples' must be a whole number from 1 to " + std::to_string(kMaxLookSamples));
    }
    return it->get<int>();
}

void AddLookFigures(nlohmann::json& figures, const look::LookFigures& f) {
    figures["look-brightness"] = f.brightness;
    figures["look-fire"] = f.fire;
    figures["look-tone"] = f.tone;
    figures["look-saturation"] = f.saturation;
    figures["look-windowing"] = f.windowing;
    figures["look-extinction"] = f.extinction;
}

constexpr int kDefaultMovieSize = 128;
constexpr int kMaxMovieSize = 512;
constexpr int kMaxMovieFrames = 96;
constexpr int kMovieFrameMs = 80;

// A bounded reader for the movie's numbers. A whole value must be a JSON integer. Any other value
// must also be above zero, so "rock": 0 is refused although the message says from 0. The bounds
// appear in the message cut to whole numbers.
double ReadNumber(const nlohmann::json& body, const char* key, double fallback, double low, double high,
                  bool whole) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return fallback;
    const bool ok = whole ? it->is_number_integer() : it->is_number();
    const double value = ok ? it->get<double>() : 0.0;
    if (!ok || !std::isfinite(value) || value < low || value > high || (!whole && value <= 0.0)) {
        throw ApiError(kBadRequest, std::string("'") + key + "' must be a " + (whole ? "whole number" : "number") +
                                        " from " + std::to_string(static_cast<int>(low)) + " to " +
                                        std::to_string(static_cast<int>(high)));
    }
    return value;
}

// The solid to trace and the material it is traced in, filled by OpenLightStone.
struct OpenedStone {
    solid::Solid solid;
    MaterialChoice material;
};

// The stone a light request asks about, and the material to trace it in;
// ApiError 400 for a material without a refractive index, 409 for a set the
// plug-in rejects unless "force" is given.
OpenedStone OpenLightStone(const nlohmann::json& body, const PluginShelf& shelf) {
    // The material comes from the design file when the request names one, otherwise from the
    // plug-in parameters.
    RequestedStone requested = ReadRequestedStone(body);
    OpenedStone opened{{}, requested.file ? DesignFileLightMaterial(*requested.file) : DesignMaterial(*requested.plugin)};
    // The index is checked before any stone is built, so no solid is made for a material that
    // cannot be traced.
    if (!opened.material.index) {
        throw ApiError(kBadRequest, "a material given by its density alone has no refractive index; "
                                    "name the material instead");
    }
    if (requested.file) {
        // The solid is moved out of the request's opened file, which is a local that is not used
        // afterwards.
        opened.solid = std::move(requested.file->opened.built.solid);
    } else {
        Stone stone = OpenDesign(shelf, *requested.plugin);
        // "force" matters only for plug-in stones; a design file's solid is taken as it was built.
        if (!stone.IsCorrect() && !OptionalFlag(body, "force")) {
            throw ApiError(kConflict, "the plug-in rejects this parameter set; nothing traced "
                                      "(set \"force\": true to trace it anyway)");
        }
        opened.solid = BuildStoneSolid(stone);
    }
    return opened;
}

// Every parameter is read and the stone opened before the work check, and the check comes before
// any frame is rendered. With the defaults, 12 frames of 4 samples count as 48 passes at 128
// pixels.
void AnswerLookMovie(Exchange& exchange, const PluginShelf& shelf) {
    const nlohmann::json body = ParseJsonBody(exchange.request.body);
    look::LookRequest request;
    request.size = static_cast<int>(ReadNumber(body, "size", kDefaultMovieSize, kMinSize, kMaxMovieSize, true));
    request.lighting = ReadLighting(body);
    request.samples = ReadSamples(body);
    const double rock = ReadNumber(body, "rock", 10.0, 0.0, 45.0, false);
    const int frames = static_cast<int>(ReadNumber(body, "frames", 12, look::kMinRockingFrames, kMaxMovieFrames, true));
    OpenedStone stone = OpenLightStone(body, shelf);
    request.index = *stone.material.index;
    // hardware_concurrency may report 0; max keeps at least one thread.
    request.threads = std::max(1u, std::thread::hardware_concurrency());
    exchange.timing.Mark("solid");
    // Every frame's samples count as passes of a trace of that size.
    CheckTraceWork(stone.solid.faces.size(), request.size, frames * request.samples,
                   solid::RefractiveIndex(request.index, solid::kSodiumD));
#if CUTTING_HAVE_WEBP
    std::vector<render::RgbImage> pictures;
    try {
        // The progress callback throws on cancel, which unwinds out of RenderLookFrames. That
        // ApiError is not caught by the SolidError handler below, so it reaches the client as a
        // 409.
        pictures = look::RenderLookFrames(stone.solid, request, look::RockingTilts(rock, frames), 0.0, [&](int, int) {
            if (exchange.cancelled) throw ApiError(kConflict, "the movie was stopped: nobody waits for it any more");
        });
    } catch (const solid::SolidError& error) {
        throw ApiError(kConflict, std::string("the stone cannot be traced: ") + error.what());
    }
    exchange.timing.Mark("trace");
    nlohmann::json json;
    // Each frame shows for 80 ms, so the default 12 frames last 0.96 s.
    json["movie"] = "data:image/webp;base64," + render::Base64(look::EncodeAnimatedWebp(pictures, kMovieFrameMs));
    json["frames"] = frames;
    json["rock"] = rock;
    json["size"] = request.size;
    json["lighting"] = std::string(request.lighting.Name());
    json["samples"] = request.samples;
    SetJson(exchange.response, json.dump());
    exchange.timing.Mark("json");
#else
    (void)rock;
    // With no WebP encoder, the request is still fully checked, stone and work bound included,
    // before it is answered 501.
    throw ApiError(501, "this server was built without libwebp and makes no movies");
#endif
}

}  // namespace

// The shelf is captured by reference, so it must outlive the router and its routes.
void AddLightRoutes(Router& router, const PluginShelf& shelf) {
    router.Add("POST", "/api/light", [&shelf](Exchange& exchange) {
        const nlohmann::json body = ParseJsonBody(exchange.request.body);
        // The stone is opened first, so a rejected stone or a material without an index is
        // reported before errors in size, tilt or views.
        OpenedStone stone = OpenLightStone(body, shelf);
        const MaterialChoice& material = stone.material;
        optics::LightRequest request;
        request.index = *material.index;
        request.size = ReadSize(body);
        request.tilt = ReadTilt(body);
        const ViewList viewList = ReadViews(body);
        const std::vector<render::View>& views = viewList.traced;
        // The colour pass runs only when the colour view is asked for.
        request.colour = std::find(views.begin(), views.end(), render::View::Colour) != views.end();
        look::LookRequest lookRequest;
        // Lighting and samples are read only when the look is asked for; otherwise even an unknown
        // "lighting" is ignored.
        if (viewList.look) {
            lookRequest.index = request.index;
            lookRequest.size = request.size;
            lookRequest.lighting = ReadLighting(body);
            lookRequest.samples = ReadSamples(body);
        }
        request.threads = std::max(1u, std::thread::hardware_concurrency());
        request.cancel = &exchange.cancelled;
        request.limits.rouletteWeight = optics::kRouletteWeight;  // converged, as the optics command traces
        lookRequest.threads = request.threads;

        const solid::Solid& solid = stone.solid;
        exchange.timing.Mark("solid");
        // The light trace's passes: 1, plus 2 when fire or colour is on, plus 1 more for colour.
        // With colour asked for that makes 4; with neither, 1. The look render's samples are not
        // part of this count.
        const int passes = 1 + (request.fire || request.colour ? 2 : 0) + (request.colour ? 1 : 0);
        CheckTraceWork(solid.faces.size(), request.size, passes, solid::RefractiveIndex(request.index, request.wavelengthUm));
        optics::LightResult light;
        std::optional<look::LookResult> looked;
        std::optional<look::Scintillation> scintillation;
        try {
            light = optics::TraceLight(solid, request);
            if (viewList.look) looked = look::RenderLook(solid, lookRequest, request.tilt);
            // The extra scintillation measure is skipped once nobody waits for the answer.
            if (viewList.look && OptionalFlag(body, "scintillation") && !exchange.cancelled) {
                scintillation = look::MeasureScintillation(solid, request.index, request.threads, request.tilt);
            }
        } catch (const solid::SolidError& error) {
            throw ApiError(kConflict, std::string("the stone cannot be traced: ") + error.what());
        }
        // Checked after all tracing, so a trace that was stopped early never has its partial
        // result sent.
        if (exchange.cancelled) throw ApiError(kConflict, "the trace was stopped: nobody waits for it any more");
        exchange.timing.Mark("trace");

        nlohmann::json json;
        json["figures"] = report::LightFiguresJson(light.figures);
        json["views"] = nlohmann::json::object();
        // Views are rendered in the order asked for, each under its canonical name, all with the
        // iso sky model.
        for (const render::View view : views) {
            json["views"][std::string(render::ViewName(view))] =
                render::PngDataUri(render::RenderView(light, view, optics::SkyModel::Iso));
        }
        if (looked) {
            AddLookFigures(json["figures"], looked->figures);
            if (scintillation) {
                json["figures"]["look-scintillation"] = scintillation->perCm2;
                json["figures"]["look-flashes"] = scintillation->flashesPerDegree;
                json["figures"]["look-contrast"] = scintillation->contrast;
            }
            json["views"]["look"] = render::PngDataUri(looked->picture);
            // The lighting and samples are echoed only when the look was rendered.
            json["lighting"] = std::string(lookRequest.lighting.Name());
            json["samples"] = lookRequest.samples;
        }
        exchange.timing.Mark("render");
        json["size"] = request.size;
        json["tilt"] = request.tilt.degrees;
        json["tilt_axis"] = request.tilt.axis == optics::TiltAxis::X ? "x" : "y";
        json["material"] = material.name;
        // The index is taken from the trace's result rather than from the request.
        json["refractive_index"] = light.indexUsed;
        SetJson(exchange.response, json.dump());
        exchange.timing.Mark("json");
    });
    router.Add("POST", "/api/look-movie", [&shelf](Exchange& exchange) { AnswerLookMovie(exchange, shelf); });
}

}  // namespace cutting::host::serve
