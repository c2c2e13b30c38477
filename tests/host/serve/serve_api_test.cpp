// The server's JSON API as a client sees it, against a server in this
// process on an ephemeral port of 127.0.0.1 offering the built plug-ins.
#include "designs/gem_binary.hpp"
#include "serve/workbench_server.hpp"

#include "core/dynamic_library.hpp"
#include "core/plugin.hpp"
#include "core/stone.hpp"
#include "face_up_levels.hpp"
#include "png_pixels.hpp"

#include <gtest/gtest.h>
#include "http_client.hpp"
#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace cutting::host;
using nlohmann::json;

// All tests in the suite share one in-process server, started once before the first test and
// stopped after the last.
class ServeApi : public testing::Test {
protected:
    static void SetUpTestSuite() {
        serve::ServerSettings settings;
        settings.pluginFolders = {PLUGIN_DIR};
        // Workers run the cutting-host program, so plug-ins are called the way cutting-host serve
        // calls them.
        settings.workers.program = CUTTING_HOST_PROGRAM;  // as cutting-host serve calls its plug-ins
        server_ = std::make_unique<serve::WorkbenchServer>(settings);
        // Port 0 asks the kernel for a free port; Bind returns the one chosen, and every client
        // connects to it.
        port_ = server_->Bind("127.0.0.1", 0);
        // Run blocks until Stop, so it runs on its own thread while the tests act as clients.
        thread_ = std::thread([] { server_->Run(); });
    }

    // Stop must come before join, or Run would never return and join would wait forever; the
    // server is destroyed only after its thread has ended.
    static void TearDownTestSuite() {
        server_->Stop();
        thread_.join();
        server_.reset();
    }

    // A fresh client per call; the 30 s read timeout leaves room for slow traces.
    static testing_support::HttpClient Client() {
        testing_support::HttpClient client("127.0.0.1", port_);
        client.set_read_timeout(30, 0);
        return client;
    }

    // Failures are recorded without ending the test. A missing answer gives a null JSON value, and
    // a body that is not JSON gives a discarded value.
    static json PostJson(const std::string& path, const json& body, int expectedStatus = 200) {
        auto result = Client().Post(path.c_str(), body.dump(), "application/json");
        EXPECT_TRUE(result) << path;
        if (!result) return json();
        EXPECT_EQ(result->status, expectedStatus) << path << " " << body.dump() << ": " << result->body;
        return json::parse(result->body, nullptr, false);
    }

    static json GetJson(const std::string& path) {
        auto result = Client().Get(path.c_str());
        EXPECT_TRUE(result && result->status == 200) << path;
        return result ? json::parse(result->body, nullptr, false) : json();
    }

    // Edits are sent as a JSON array, applied by the server in the order given.
    static json Stone(const std::string& plugin, std::vector<std::string> edits) {
        return PostJson("/api/stone", {{"plugin", plugin}, {"edits", edits}});
    }

    // A missing key records a failure and returns NaN, so any comparison made with the result also
    // fails.
    static double ParameterValue(const json& stone, const std::string& key) {
        for (const json& parameter : stone["parameters"]) {
            if (parameter["key"] == key) return parameter["value"].get<double>();
        }
        ADD_FAILURE() << "no parameter " << key;
        return std::numeric_limits<double>::quiet_NaN();
    }

    // Static inline members let the static suite hooks and every test share one server, thread and
    // port.
    static inline std::unique_ptr<serve::WorkbenchServer> server_;
    static inline std::thread thread_;
    static inline int port_ = 0;
};

// Names are compared in listing order, so the plug-ins must come back as Lirento and then Tavolet.
TEST_F(ServeApi, ListsThePluginsAndTheirCuttings) {
    const json plugins = GetJson("/api/plugins")["plugins"];
    std::vector<std::string> names;
    for (const json& plugin : plugins) {
        names.push_back(plugin["name"]);
        ASSERT_FALSE(plugin["cuttings"].empty());
        EXPECT_EQ(plugin["cuttings"][0]["id"], 1);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Lirento", "Tavolet"}));
}

TEST_F(ServeApi, DescribesACuttingsParametersWithTheirDefaults) {
    const json cutting = GetJson("/api/plugins/Lirento/cuttings/1");
    // These counts match the mesh of the default Lirento stone.
    EXPECT_EQ(cutting["cutting"]["vertexCount"], 153);
    EXPECT_EQ(cutting["cutting"]["faceCount"], 121);
    bool sawTable = false;
    for (const json& parameter : cutting["parameters"]) {
        if (parameter["key"] != "table") continue;
        sawTable = true;
        EXPECT_EQ(parameter["name"], "Table");
        EXPECT_EQ(parameter["unit"], "%");
        // A percentage parameter shows 100 times its raw value: a raw 0.58 is shown as 58.
        EXPECT_NEAR(parameter["value"].get<double>(), 100.0 * parameter["raw"].get<double>(), 1e-9);
    }
    EXPECT_TRUE(sawTable);
    EXPECT_FALSE(GetJson("/api/materials")["materials"].empty());
    EXPECT_EQ(GetJson("/api/formats")["formats"].size(), 8u);  // five of the solid, the design as text and binary, its diagram
}

// A default Lirento stone is accepted and carries all four parts of its answer.
TEST_F(ServeApi, AStoneCarriesVerdictParametersMeasuresAndMesh) {
    auto result = Client().Post("/api/stone", R"({"plugin": "Lirento"})", "application/json");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    // The Server-Timing header must report a total duration.
    EXPECT_NE(result->get_header_value("Server-Timing").find("total;dur="), std::string::npos);
    const json stone = json::parse(result->body);
    EXPECT_EQ(stone["verdict"], "accepted");
    EXPECT_EQ(stone["mesh"]["vertices"].size(), 153u);
    EXPECT_EQ(stone["mesh"]["faces"].size(), 121u);
    EXPECT_GT(stone["measures"]["carats"].get<double>(), 0.0);
    EXPECT_EQ(stone["parameters"].size(), 19u);
}

// The edits go through SetParameter in order, as --set applies them: the
// answer equals a stone edited by hand through the same calls.
TEST_F(ServeApi, EditsAreAppliedInOrderThroughSetParameter) {
    // The same three edits in three orders; each answer is compared with a stone edited by hand in
    // that same order, so a plug-in that lets one parameter move another would show any
    // difference.
    const std::vector<std::vector<std::string>> orders{
        {"table=58%", "total-height-pct=65%", "crown-angle=33deg"},
        {"total-height-pct=65%", "crown-angle=33deg", "table=58%"},
        {"crown-angle=33deg", "table=58%", "total-height-pct=65%"},
    };
    for (const auto& edits : orders) {
        const json answered = Stone("Lirento", edits);
        // The plug-in is loaded fresh in this process for each order, so no state carries over
        // between orders.
        auto plugin = Plugin::Load(std::string(PLUGIN_DIR) + "/Lirento" + SharedLibrarySuffix());
        cutting::host::Stone byHand(plugin, plugin->Describe(1));
        ASSERT_TRUE(byHand.Init());
        for (const std::string& edit : edits) {
            const std::string key = edit.substr(0, edit.find('='));
            // Percent edits become fractions (58% is 0.58), and degrees become radians: 33 degrees
            // is about 0.5760.
            if (key == "table") byHand.Set(ParameterTable, 0.58);
            if (key == "total-height-pct") byHand.Set(4109, 0.65);
            if (key == "crown-angle") byHand.Set(ParameterCrownAngle, 33.0 * std::numbers::pi / 180.0);
        }
        const auto values = byHand.GetAll();
        // Raw values are compared by position, so the answer must list parameters in the order
        // GetAll returns them.
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(answered["parameters"][i]["raw"].get<double>(), *values[i], 1e-12) << i;
        // The answer's accepted flag must match the plug-in's own check of the hand-edited stone.
        EXPECT_EQ(answered["accepted"], byHand.IsCorrect());
    }
}

// Carats scale with density: sapphire against the default, and a density given as a number.
TEST_F(ServeApi, TheWeightFollowsTheMaterialsDensity) {
    const json diamond = PostJson("/api/stone", {{"plugin", "Lirento"}});
    const json sapphire = PostJson("/api/stone", {{"plugin", "Lirento"}, {"material", "sapphire"}});
    // 7.04 is twice the 3.52 used as the default density below, so the carats must double exactly.
    const json dense = PostJson("/api/stone", {{"plugin", "Lirento"}, {"density", 7.04}});
    const double diamondCarats = diamond["measures"]["carats"];
    EXPECT_NEAR(sapphire["measures"]["carats"].get<double>() / diamondCarats,
                sapphire["material"]["density_g_per_cm3"].get<double>() / 3.52, 1e-12);
    EXPECT_NEAR(dense["measures"]["carats"].get<double>(), 2.0 * diamondCarats, 1e-12);
}

// square-table=0.5 makes Lirento reject the stone; the answer then has a verdict but no mesh or
// measures.
TEST_F(ServeApi, ARejectedStoneHasAVerdictButNoMeshAndNoExportUnlessForced) {
    const json rejected = Stone("Lirento", {"square-table=0.5"});
    EXPECT_EQ(rejected["verdict"], "rejected");
    EXPECT_TRUE(rejected["mesh"].is_null());
    EXPECT_TRUE(rejected["measures"].is_null());
    // Export of a rejected stone is refused with 409 unless force is set.
    PostJson("/api/export", {{"plugin", "Lirento"}, {"edits", {"square-table=0.5"}}, {"format", "obj"}}, 409);
    auto forced = Client().Post(
        "/api/export", json{{"plugin", "Lirento"}, {"edits", {"square-table=0.5"}}, {"format", "obj"}, {"force", true}}.dump(),
        "application/json");
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->status, 200);
}

// The bytes of a "data:image/png;base64,..." URI, decoded the plain way.
std::string DecodePngDataUri(const std::string& uri) {
    const std::string prefix = "data:image/png;base64,";
    // rfind with position 0 only checks whether the URI starts with the prefix.
    if (uri.rfind(prefix, 0) != 0) return {};
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (std::size_t i = prefix.size(); i < uri.size() && uri[i] != '='; ++i) {
        const std::size_t value = digits.find(uri[i]);
        if (value == std::string::npos) return {};
        // Each character adds 6 bits; once 8 or more are held, the top 8 are emitted. Four
        // characters thus give 24 bits and three bytes. Bits shifted off the top of the unsigned
        // are never read again.
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFFu);
        }
    }
    return bytes;
}

// The four bytes at the given offset, most significant first; the caller must ensure that at + 4
// does not exceed the size.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST_F(ServeApi, TracesLightAndAnswersTheFiguresAndTheAskedViewsAsPngs) {
    auto result = Client().Post(
        "/api/light", json{{"plugin", "Lirento"}, {"size", 48}, {"views", {"light", "angle"}}}.dump(), "application/json");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
    // Tracing reports its own duration under "trace".
    EXPECT_NE(result->get_header_value("Server-Timing").find("trace;dur="), std::string::npos);
    const json light = json::parse(result->body);
    EXPECT_EQ(light["size"], 48);
    // With no tilt asked for, the stone is traced level.
    EXPECT_EQ(light["tilt"], 0.0);

    const json& f = light["figures"];
    // All nine figures must be numbers between 0 and 100.
    for (const char* name : {"iso", "cos", "sc2", "table-iso", "table-cos", "table-sc2", "leakage", "head", "fire"}) {
        ASSERT_TRUE(f[name].is_number()) << name << ": " << f.dump();
        EXPECT_GE(f[name].get<double>(), 0.0) << name;
        EXPECT_LE(f[name].get<double>(), 100.0) << name;
    }
    // The COS and SC2 skies are nowhere brighter than the uniform one.
    EXPECT_LE(f["cos"].get<double>(), f["iso"].get<double>() + 1e-9);
    EXPECT_LE(f["sc2"].get<double>(), f["iso"].get<double>() + 1e-9);
    // Leakage and head together cannot exceed all of the light.
    EXPECT_LE(f["leakage"].get<double>() + f["head"].get<double>(), 100.0 + 1e-9);
    EXPECT_TRUE(f["bow-tie"].is_number());

    // Only the two views asked for come back, not every view.
    ASSERT_EQ(light["views"].size(), 2u) << "only the views asked for";
    for (const char* view : {"light", "angle"}) {
        const std::string png = DecodePngDataUri(light["views"][view].get<std::string>());
        // 24 bytes cover the signature, the IHDR header, and the width and height read below.
        ASSERT_GE(png.size(), 24u) << view;
        // The 8-byte PNG signature, then the first chunk's type at offset 12 after its 4-byte
        // length, then width at 16 and height at 20.
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << view;
        EXPECT_EQ(png.substr(12, 4), "IHDR") << view;
        EXPECT_EQ(BigEndian32(png, 16), 48u) << view << " width";
        EXPECT_EQ(BigEndian32(png, 20), 48u) << view << " height";
    }
}

// Each view is its own picture, and the light view shows the ISO figure: its
// mean radiance over the outline, read back from the grey levels.
TEST_F(ServeApi, EveryViewIsItsOwnPictureAndTheLightViewShowsTheBrightness) {
    const std::array<std::string, 4> names{"light", "colour", "angle", "leak"};
    const json light = PostJson("/api/light", {{"plugin", "Lirento"}, {"size", 48}, {"views", names}});
    std::array<test_support::RgbPixels, 4> views;
    for (std::size_t i = 0; i < names.size(); ++i) {
        views[i] = test_support::DecodePng(DecodePngDataUri(light["views"][names[i]].get<std::string>()));
    }
    // The mean radiance of the green channel over the pixels inside the outline, as a percentage,
    // must match the ISO figure within the grey-level error.
    double sum = 0.0;
    std::size_t inside = 0;
    for (const test_support::RgbPixel& p : views[0].pixels) {
        if (!test_support::InsideOutline(p)) continue;
        sum += test_support::Radiance(p[1]);
        ++inside;
    }
    ASSERT_GT(inside, 0u);
    EXPECT_NEAR(100.0 * sum / static_cast<double>(inside), light["figures"]["iso"].get<double>(),
                100.0 * test_support::kLevelError);
    // Each pair of views must differ in more than a tenth as many pixels as lie inside the
    // outline: with 1000 inside pixels, more than 100 must differ.
    for (std::size_t a = 0; a < views.size(); ++a) {
        for (std::size_t b = a + 1; b < views.size(); ++b) {
            std::size_t differ = 0;
            for (std::size_t i = 0; i < views[a].pixels.size(); ++i) differ += views[a].pixels[i] != views[b].pixels[i];
            EXPECT_GT(differ, inside / 10) << names[a] << " and " << names[b];
        }
    }
}

// The look view: a picture of its own under each lighting, with the look's
// figures, and scintillation when asked; an unknown lighting or sample
// count is refused.
TEST_F(ServeApi, TheLookViewIsAPictureUnderTheChosenLighting) {
    std::array<std::string, 2> pictures;
    std::size_t i = 0;
    for (const char* lighting : {"tent", "room"}) {
        // Scintillation is asked for only under room lighting, so tent shows its absence.
        const bool scintillation = std::string(lighting) == "room";
        const json look = PostJson("/api/light", {{"plugin", "Lirento"}, {"size", 32}, {"views", {"look"}},
                                                  {"lighting", lighting}, {"samples", 4},
                                                  {"scintillation", scintillation}});
        for (const char* figure : {"look-scintillation", "look-flashes", "look-contrast"}) {
            // The three scintillation figures are present exactly when scintillation was asked
            // for.
            EXPECT_EQ(look["figures"].contains(figure), scintillation) << lighting << " " << figure;
        }
        if (scintillation) {
            EXPECT_GT(look["figures"]["look-flashes"].get<double>(), 0.0);
            EXPECT_GT(look["figures"]["look-contrast"].get<double>(), 0.0);
        }
        EXPECT_EQ(look["lighting"], lighting);
        // Asking only for the look view leaves the light view out.
        EXPECT_FALSE(look["views"].contains("light"));
        const test_support::RgbPixels png =
            test_support::DecodePng(DecodePngDataUri(look["views"]["look"].get<std::string>()));
        EXPECT_EQ(png.width, 32);
        for (const char* figure : {"look-brightness", "look-fire", "look-tone", "look-saturation", "look-windowing",
                                   "look-extinction"}) {
            EXPECT_TRUE(look["figures"][figure].is_number()) << lighting << " " << figure;
        }
        pictures[i++] = look["views"]["look"].get<std::string>();
    }
    // The two lightings must give different pictures.
    EXPECT_NE(pictures[0], pictures[1]);
    // An unknown lighting and a sample count of zero are each refused with 400.
    PostJson("/api/light", {{"plugin", "Lirento"}, {"size", 32}, {"views", {"look"}}, {"lighting", "disco"}}, 400);
    PostJson("/api/light", {{"plugin", "Lirento"}, {"size", 32}, {"views", {"look"}}, {"samples", 0}}, 400);
}

// The rocking movie: an animated WebP with the asked number of frames; a
// bad value is refused, and so is work beyond the server's bound.
TEST_F(ServeApi, TheLookMovieIsAnAnimatedWebpOfTheAskedFrames) {
#if CUTTING_HAVE_WEBP
    const json movie = PostJson("/api/look-movie", {{"plugin", "Lirento"}, {"size", 32}, {"frames", 6}, {"lighting", "room"}});
    EXPECT_EQ(movie["frames"], 6);
    EXPECT_EQ(movie["lighting"], "room");
    std::string uri = movie["movie"].get<std::string>();
    const std::string prefix = "data:image/webp;base64,";
    ASSERT_EQ(uri.rfind(prefix, 0), 0u);
    // The PNG decoder checks only its prefix, so the WebP payload is decoded by swapping in that
    // prefix.
    const std::string webp = DecodePngDataUri("data:image/png;base64," + uri.substr(prefix.size()));
    ASSERT_GE(webp.size(), 12u);
    // RIFF at 0 and WEBP at 8 mark a WebP container; the 4-byte size sits between them.
    EXPECT_EQ(webp.substr(0, 4), "RIFF");
    EXPECT_EQ(webp.substr(8, 4), "WEBP");
    std::size_t frames = 0;
    // Frames are counted by the ANMF tag that starts each frame of the animation.
    for (std::size_t at = webp.find("ANMF"); at != std::string::npos; at = webp.find("ANMF", at + 4)) ++frames;
    EXPECT_EQ(frames, 6u);
    // Each bad value is sent alone with the plug-in, so each refusal is due to that value only.
    for (const json& bad : {json{{"frames", 2}}, json{{"rock", 0}}, json{{"rock", 60}}, json{{"size", 8}},
                            json{{"lighting", "disco"}}}) {
        json body = bad;
        body["plugin"] = "Lirento";
        PostJson("/api/look-movie", body, 400);
    }
    // 512 pixels, 96 frames and 256 samples together exceed the server's bound on work and are
    // answered 413.
    PostJson("/api/look-movie", {{"plugin", "Lirento"}, {"size", 512}, {"frames", 96}, {"samples", 256}}, 413);
#else
    // Without WebP support, the route answers 501.
    PostJson("/api/look-movie", {{"plugin", "Lirento"}, {"size", 32}, {"frames", 6}}, 501);
#endif
}

TEST_F(ServeApi, TiltingTheStoneChangesItsLightAndARejectedStoneIsNotTracedUnlessForced) {
    const json level = PostJson("/api/light", {{"plugin", "Lirento"}, {"size", 32}, {"views", {"light"}}});
    const json tilted =
        PostJson("/api/light", {{"plugin", "Lirento"}, {"size", 32}, {"views", {"light"}}, {"tilt", 20}, {"tilt_axis", "y"}});
    EXPECT_EQ(tilted["tilt"], 20.0);
    EXPECT_EQ(tilted["tilt_axis"], "y");
    // A 20 degree tilt about y must change both the picture and the ISO figure.
    EXPECT_NE(level["views"]["light"], tilted["views"]["light"]);
    EXPECT_NE(level["figures"]["iso"], tilted["figures"]["iso"]);

    const json rejected{{"plugin", "Lirento"}, {"edits", {"square-table=0.5"}}, {"size", 32}};
    const json refusal = PostJson("/api/light", rejected, 409);
    // The refusal of a rejected stone tells the client about force.
    EXPECT_NE(refusal["error"].get<std::string>().find("force"), std::string::npos);
    json forced = rejected;
    forced["force"] = true;
    auto answer = Client().Post("/api/light", forced.dump(), "application/json");
    ASSERT_TRUE(answer);
    // Forced tracing only has to get past the verdict; its status is otherwise not checked.
    EXPECT_NE(answer->status, 409) << "forced past the verdict: " << answer->body;
}

// An empty prefix counts every line; getline does not produce an extra line after a final newline.
std::size_t CountLinesStartingWith(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Every format is exported from the default Tavolet, with its content type, file name and first
// bytes checked.
TEST_F(ServeApi, ExportsEveryFormatAsADownload) {
    struct Case {
        std::string format;
        std::string contentType;
        std::string begins;
        std::string fileName;
    };
    const std::vector<Case> cases{
        {"obj", "model/obj", "", "Tavolet-Tavolet.obj"},
        {"stl", "model/stl", "", "Tavolet-Tavolet.stl"},
        {"ply", "application/x-ply", "ply\n", "Tavolet-Tavolet.ply"},
        {"glb", "model/gltf-binary", "glTF", "Tavolet-Tavolet.glb"},
        {"svg", "image/svg+xml; charset=utf-8", "", "Tavolet-Tavolet.svg"},
        {"asc", "text/plain; charset=utf-8", "GemCad", "Tavolet-Tavolet.asc"},
        {"gem", "application/octet-stream", "", "Tavolet-Tavolet.gem"},
        {"diagram", "image/svg+xml; charset=utf-8", "", "Tavolet-Tavolet-diagram.svg"},
    };
    for (const Case& c : cases) {
        auto result = Client().Post("/api/export", json{{"plugin", "Tavolet"}, {"format", c.format}}.dump(),
                                    "application/json");
        ASSERT_TRUE(result) << c.format;
        ASSERT_EQ(result->status, 200) << c.format << ": " << result->body;
        EXPECT_EQ(result->get_header_value("Content-Type"), c.contentType);
        EXPECT_EQ(result->get_header_value("Content-Disposition"), "attachment; filename=\"" + c.fileName + "\"");
        EXPECT_EQ(result->body.rfind(c.begins, 0), 0u) << c.format;
        if (c.format == "obj") {
            // A box has 8 corners, so 8 vertex lines.
            EXPECT_EQ(CountLinesStartingWith(result->body, "v "), 8u);
        } else if (c.format == "stl") {
            // Binary STL: an 84-byte header and count, then 50 bytes per triangle; 12 triangles
            // give 684 bytes.
            EXPECT_EQ(result->body.size(), 84u + 50u * 12u) << "12 triangles of a box";
        } else if (c.format == "svg" || c.format == "diagram") {
            EXPECT_NE(result->body.find("<svg"), std::string::npos);
        } else if (c.format == "asc") {
            EXPECT_EQ(CountLinesStartingWith(result->body, "a "), 3u) << "the box's bottom, its four sides and its top";
        } else if (c.format == "gem") {
            // The binary design is read back, and its facets are counted over all facet lines.
            const designs::Design design = designs::ReadGem(result->body, "Tavolet-Tavolet.gem");
            std::size_t facets = 0;
            for (const designs::FacetLine& line : design.facets) facets += line.indices.size();
            EXPECT_EQ(facets, 6u) << "the box's bottom, its four sides and its top";
        }
    }
}

// The page's design download is the command line's export: at most four
// title and four footnote lines, the footnotes carrying the --set line that
// rebuilds the stone.
TEST_F(ServeApi, ExportsAPluginStoneAsADesignThatRebuildsIt) {
    auto result = Client().Post(
        "/api/export", json{{"plugin", "Lirento"}, {"edits", {"ratio=1.5"}}, {"format", "asc"}}.dump(),
        "application/json");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
    // H lines are the title and F lines the footnotes, at most four of each.
    EXPECT_LE(CountLinesStartingWith(result->body, "H "), 4u);
    EXPECT_LE(CountLinesStartingWith(result->body, "F "), 4u);
    EXPECT_NE(result->body.find("--set ratio=1.5"), std::string::npos) << result->body.substr(0, 600);
}

TEST_F(ServeApi, MapsASweep) {
    const json request{{"plugin", "Lirento"}, {"x", "table=50%:70%:5"}, {"y", "crown-angle=25deg:45deg:4"},
                       {"shade", "carats"}, {"format", "csv"}};
    auto result = Client().Post("/api/sweep", request.dump(), "application/json");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
    // 5 table steps by 4 angle steps give 20 cells, one row each, plus the header: 21 lines.
    EXPECT_EQ(CountLinesStartingWith(result->body, ""), 1u + 5u * 4u) << "a header and one row per cell";
    json svg = request;
    svg["format"] = "svg";
    auto drawn = Client().Post("/api/sweep", svg.dump(), "application/json");
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->status, 200);
    EXPECT_NE(drawn->body.find("<svg"), std::string::npos);
}

// The page and its script are served from the program itself.
TEST_F(ServeApi, ServesThePageBuiltIntoTheProgram) {
    auto index = Client().Get("/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 200);
    EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The page must load /app.js, which is checked next.
    EXPECT_NE(index->body.find("/app.js"), std::string::npos);
    auto script = Client().Get("/app.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_GT(script->body.size(), 100000u) << "the bundle carries three.js";
}

// Every bad request gets its status and a one-line JSON message, and the
// next good request is still answered.
TEST_F(ServeApi, BadRequestsAreRefusedAndTheServerKeepsServing) {
    struct Case {
        std::string method;
        std::string path;
        std::string body;
        int status;
        std::string messageHas;
    };
    // One byte past 1 MiB, the same limit the request guard test checks.
    const std::string big(1u << 20 | 1u, ' ');
    // A plug-in name shaped like a path is answered 404 like any unknown plug-in, and paths that
    // climb out of the page are answered 404 whether written plainly or percent-encoded.
    const std::vector<Case> cases{
        {"POST", "/api/stone", "{\"plugin\": \"Lirento\", ", 400, "JSON"},
        {"POST", "/api/stone", "[1, 2]", 400, "object"},
        {"POST", "/api/stone", R"({"plugin": "Nowhere"})", 404, "Nowhere"},
        {"POST", "/api/stone", R"({"plugin": "../../lib/x86_64-linux-gnu/libc"})", 404, "no plug-in"},
        {"POST", "/api/stone", R"({"plugin": "Lirento", "cutting": 7})", 404, "cutting 7"},
        {"GET", "/api/plugins/Nowhere/cuttings/1", "", 404, "Nowhere"},
        {"GET", "/api/plugins/Lirento/cuttings/9", "", 404, "cutting 9"},
        {"POST", "/api/stone", R"({"plugin": "Lirento", "edits": ["tabel=58%"]})", 400, "tabel"},
        {"POST", "/api/stone", R"({"plugin": "Lirento", "edits": ["table=58 parsecs"]})", 400, "58 parsecs"},
        {"POST", "/api/stone", R"({"plugin": "Lirento", "edits": "table=58%"})", 400, "edits"},
        {"POST", "/api/stone", R"({"plugin": "Lirento", "material": "glass"})", 400, "glass"},
        {"POST", "/api/export", R"({"plugin": "Lirento", "format": "dwg"})", 400, "dwg"},
        {"POST", "/api/sweep", R"({"plugin": "Lirento", "x": "table=50%:70%:9999", "y": "crown-angle=25deg:45deg:4"})",
         400, "9999"},
        {"POST", "/api/sweep",
         R"({"plugin": "Lirento", "x": "table=50%:70%:2", "y": "crown-angle=25deg:45deg:2", "shade": "look-scintillation"})",
         413, "on the command line"},
        {"POST", "/api/light", R"({"plugin": "Lirento", "size": 8})", 400, "size"},
        {"POST", "/api/light", R"({"plugin": "Lirento", "size": 4096})", 400, "size"},
        {"POST", "/api/light", R"({"plugin": "Lirento", "size": 100.5})", 400, "size"},
        {"POST", "/api/light", R"({"plugin": "Lirento", "tilt": 90})", 400, "tilt"},
        {"POST", "/api/light", R"({"plugin": "Lirento", "tilt": "10deg"})", 400, "tilt"},
        {"POST", "/api/light", R"({"plugin": "Lirento", "tilt_axis": "z"})", 400, "tilt_axis"},
        {"POST", "/api/light", R"({"plugin": "Lirento", "views": ["light", "x-ray"]})", 400, "x-ray"},
        {"POST", "/api/light", R"({"plugin": "Lirento", "views": "light"})", 400, "views"},
        {"POST", "/api/light", R"({"plugin": "Lirento", "density": 3.5})", 400, "density"},
        {"POST", "/api/stone", big, 413, "larger"},
        {"GET", "/api/stone", "", 405, "POST"},
        {"DELETE", "/api/plugins", "", 405, "GET"},
        {"PUT", "/index.html", "x", 405, "GET"},
        {"GET", "/api/nothing", "", 404, "nothing"},
        {"GET", "/../../etc/passwd", "", 404, ""},
        {"GET", "/%2e%2e/%2e%2e/etc/passwd", "", 404, ""},
        {"GET", "/CMakeLists.txt", "", 404, ""},
    };
    for (const Case& c : cases) {
        testing_support::HttpClient client = Client();
        // Each case is sent with its own method; PUT is the only case sent as text/plain.
        testing_support::HttpResult result = c.method == "GET"    ? client.Get(c.path.c_str())
                                 : c.method == "POST" ? client.Post(c.path.c_str(), c.body, "application/json")
                                 : c.method == "PUT"  ? client.Put(c.path.c_str(), c.body, "text/plain")
                                                      : client.Delete(c.path.c_str());
        ASSERT_TRUE(result) << c.method << " " << c.path;
        EXPECT_EQ(result->status, c.status) << c.method << " " << c.path << ": " << result->body;
        // Every refusal must be a JSON object whose status member repeats the HTTP status.
        const json error = json::parse(result->body, nullptr, false);
        ASSERT_TRUE(error.is_object()) << c.path << ": " << result->body;
        EXPECT_EQ(error["status"], c.status);
        const std::string message = error["error"];
        EXPECT_NE(message.find(c.messageHas), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";

        // After every refusal, a good Tavolet stone must still be accepted.
        const json good = Stone("Tavolet", {"diameter=7mm"});
        EXPECT_EQ(good["verdict"], "accepted") << "after " << c.method << " " << c.path;
    }
}

// 8 clients, 200 mixed requests each, at once: every answer is the right
// one for its own request.
TEST_F(ServeApi, EightClientsAtOnceAreEachAnsweredCorrectly) {
    constexpr int kClients = 8;
    constexpr int kRequests = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([c, &wrong] {
            testing_support::HttpClient client = Client();
            for (int r = 0; r < kRequests; ++r) {
                // Tables cycle from 50 to 69%; client 1's request 4 asks for 50 + 204 % 20 = 54%.
                const int table = 50 + (c * kRequests + r) % 20;  // % of the width
                bool right = false;
                // r % 4 rotates through four kinds of request: Lirento stone, Tavolet stone,
                // plug-in list, OBJ export.
                switch (r % 4) {
                    case 0: {
                        const json body{{"plugin", "Lirento"}, {"edits", {"table=" + std::to_string(table) + "%"}}};
                        auto result = client.Post("/api/stone", body.dump(), "application/json");
                        if (result && result->status == 200) {
                            const json stone = json::parse(result->body);
                            // The table must equal the one this request asked for, so an answer
                            // meant for another client would show.
                            right = std::abs(ParameterValue(stone, "table") - table) < 1e-9 &&
                                    stone["mesh"]["vertices"].size() == 153u;
                        }
                        break;
                    }
                    case 1: {
                        const json body{{"plugin", "Tavolet"}, {"edits", {"diameter=" + std::to_string(c + 1) + "mm"}}};
                        auto result = client.Post("/api/stone", body.dump(), "application/json");
                        if (result && result->status == 200)
                            right = std::abs(ParameterValue(json::parse(result->body), "diameter") - (c + 1)) < 1e-9;
                        break;
                    }
                    case 2: {
                        auto result = client.Get("/api/plugins");
                        right = result && result->status == 200 && json::parse(result->body)["plugins"].size() == 2u;
                        break;
                    }
                    default: {
                        const json body{{"plugin", "Tavolet"}, {"format", "obj"}};
                        auto result = client.Post("/api/export", body.dump(), "application/json");
                        right = result && result->status == 200 && CountLinesStartingWith(result->body, "v ") == 8u;
                        break;
                    }
                }
                if (!right) ++wrong;
            }
        });
    }
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The listening socket is bound to 127.0.0.1 only: the kernel lists it so,
// another loopback address is refused, and so is a second server on its port.
TEST_F(ServeApi, ListensOnTheLoopbackAddressOnly) {
    // The kernel's table of TCP sockets shows the address the server really listens on.
    std::ifstream table("/proc/net/tcp");
    ASSERT_TRUE(table) << "/proc/net/tcp";
    char portHex[8];
    // The kernel prints the port as four uppercase hex digits: port 8080 appears as 1F90.
    std::snprintf(portHex, sizeof portHex, "%04X", port_);
    bool listed = false;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state != "0A" || local.substr(local.find(':') + 1) != portHex) continue;  // 0A: listening
        listed = true;
        EXPECT_EQ(local.substr(0, local.find(':')), "0100007F") << "127.0.0.1 in the kernel's byte order";
    }
    EXPECT_TRUE(listed);

    // A second server with default settings must fail to bind while the shared server holds the
    // port.
    serve::WorkbenchServer second(serve::ServerSettings{});
    EXPECT_THROW(second.Bind("127.0.0.1", port_), std::runtime_error) << "a second server on the same port";

    testing_support::HttpClient other("127.0.0.2", port_);
    // A 2 s connection timeout keeps the refused attempt short.
    other.set_connection_timeout(2, 0);
    EXPECT_FALSE(other.Get("/api/plugins")) << "answered on 127.0.0.2";
}

}  // namespace

#ifdef CUTTING_SERVE_OPTIMIZE
namespace {

// Polls the job until it is no longer running (two minutes at most).
json WaitForJob(const std::function<json(const std::string&)>& get, const std::string& id) {
    json status;
    // 1200 polls at 100 ms allow two minutes.
    for (int i = 0; i < 1200; ++i) {
        status = get("/api/optimize/" + id);
        // Any state other than running, done or failed alike, ends the wait.
        if (status["state"] != "running") return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "job " << id << " still running: " << status.dump();
    return status;
}

}  // namespace

TEST_F(ServeApi, OptimisesInTheBackgroundAndTheResultsEditsGiveAnAcceptedStone) {
    // Only the girdle is varied, from one start with 8 evaluations and small trace sizes, so the
    // job finishes quickly.
    const json start{{"plugin", "Tavolet"},   {"edits", {"diameter=7mm"}}, {"vary", {"girdle"}}, {"starts", 1},
                     {"evaluations", 8},      {"optics_size", 32},          {"confirm_size", 64}};
    auto posted = Client().Post("/api/optimize", start.dump(), "application/json");
    ASSERT_TRUE(posted);
    ASSERT_EQ(posted->status, 202) << posted->body;
    EXPECT_TRUE(posted->has_header("Server-Timing"));
    const std::string id = json::parse(posted->body)["job"];

    bool sawRunning = false;
    // Each poll that catches the job running checks its progress fraction is in [0, 1] and its
    // best is null or a number.
    const json done = WaitForJob([&](const std::string& path) {
        const json status = GetJson(path);
        if (status["state"] == "running") {
            sawRunning = true;
            EXPECT_GE(status["fraction"].get<double>(), 0.0);
            EXPECT_LE(status["fraction"].get<double>(), 1.0);
            EXPECT_TRUE(status["best"].is_null() || status["best"].is_number());
        }
        return status;
    }, id);
    ASSERT_EQ(done["state"], "done") << done.dump();
    EXPECT_EQ(done["report"]["outcome"], "found");
    EXPECT_TRUE(done["report"]["merit"]["after"].is_number());
    const std::vector<std::string> edits = done["edits"];
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.front(), "diameter=7mm") << "the fixed edits lead";
    // The job's edits, with the fixed ones first, must rebuild an accepted stone.
    const json stone = Stone("Tavolet", edits);
    EXPECT_EQ(stone["verdict"], "accepted") << done.dump();
    // A finished job is still answered.
    EXPECT_EQ(GetJson("/api/optimize/" + id)["state"], "done");
    (void)sawRunning;  // a small budget may finish before the first poll
}

TEST_F(ServeApi, OptimisationsRefuseBadInputAndUnknownJobs) {
    struct Case {
        std::string body;
        int status;
        std::string messageHas;
    };
    // A bad objective, an unknown key, bounds given high before low, an unfinished constraint and
    // zero starts are each refused with 400 naming the fault; a body without vary is refused too.
    const std::vector<Case> cases{
        {R"({"plugin": "Tavolet", "maximize": "sparkle-power"})", 400, "sparkle-power"},
        {R"({"plugin": "Tavolet", "vary": ["nonsense-key"]})", 400, "nonsense-key"},
        {R"({"plugin": "Tavolet", "vary": ["diameter=9mm:7mm"]})", 400, "low bound"},
        {R"({"plugin": "Tavolet", "constraints": ["weight=>"]})", 400, "weight"},
        {R"({"plugin": "Tavolet", "starts": 0})", 400, "starts"},
        {R"({"plugin": "Tavolet", "vary": "table"})", 400, "vary"},
        {R"({"plugin": "Tavolet"})", 400, "vary"},  // its girdle is the designer's unless named
        {R"({"plugin": "Nowhere"})", 404, "Nowhere"},
    };
    for (const Case& c : cases) {
        auto result = Client().Post("/api/optimize", c.body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << c.body << ": " << result->body;
        const json error = json::parse(result->body, nullptr, false);
        ASSERT_TRUE(error.is_object()) << result->body;
        EXPECT_EQ(error["status"], c.status) << result->body;
        const std::string message = error["error"];
        EXPECT_NE(message.find(c.messageHas), std::string::npos) << message;
    }
    // An unknown job id is answered 404 with a JSON status.
    auto unknown = Client().Get("/api/optimize/999999");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(json::parse(unknown->body)["status"], 404);

    // After the refusals a good request is started and finishes.
    const json good = PostJson("/api/optimize", {{"plugin", "Tavolet"}, {"vary", {"girdle"}}, {"starts", 1}, {"evaluations", 6},
                                                 {"optics_size", 32}, {"confirm_size", 64}}, 202);
    // The job id from the 202 answer converts to a string for the poll path.
    const json done = WaitForJob([](const std::string& path) { return GetJson(path); }, good["job"]);
    EXPECT_EQ(done["state"], "done") << done.dump();
}
#endif
