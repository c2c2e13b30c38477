// Design files sent to the server as text ("design": "<GemCad text>") or
// binary ("designGem": "<base64>") in place of a plug-in's stone:
// /api/stone, /api/light and /api/export read them as the subcommands read
// a design file, and refuse a file the reader refuses with its message.
#include "designs/design_solid.hpp"
#include "designs/gem_binary.hpp"
#include "designs/gemcad.hpp"
#include "render/data_uri.hpp"
#include "serve/workbench_server.hpp"
#ifdef CUTTING_HOST_PATH
#include "run_command.hpp"
#endif

#include <gtest/gtest.h>
#include "http_client.hpp"
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace cutting::host;
using nlohmann::json;

// Reads the whole file in binary mode, so line endings reach the server unchanged; a file that
// cannot be opened gives an empty string.
std::string ReadText(const char* path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// One server is shared by every test in the suite. It is started once on its own thread, and the
// fixture design text is read once; the tests only post requests to it.
class ServeDesignFile : public testing::Test {
protected:
    static void SetUpTestSuite() {
        serve::ServerSettings settings;
        settings.pluginFolders = {PLUGIN_DIR};
        server_ = std::make_unique<serve::WorkbenchServer>(settings);
        // Binding to port 0 lets the system pick a free port; the port returned is the one Post
        // connects to.
        port_ = server_->Bind("127.0.0.1", 0);
        // Run serves on this background thread until TearDownTestSuite calls Stop.
        thread_ = std::thread([] { server_->Run(); });
        tolkowsky_ = ReadText(TOLKOWSKY_DESIGN);
    }

    static void TearDownTestSuite() {
        // Stop must come before join so that Run returns and the thread can end; the server is
        // destroyed only after its thread has finished.
        server_->Stop();
        thread_.join();
        server_.reset();
    }

    // Each request uses a fresh client with a 30-second read timeout; the result tests false when
    // no answer arrives.
    static testing_support::HttpResult Post(const std::string& path, const json& body) {
        testing_support::HttpClient client("127.0.0.1", port_);
        client.set_read_timeout(30, 0);
        return client.Post(path.c_str(), body.dump(), "application/json");
    }

    static json PostJson(const std::string& path, const json& body) {
        auto result = Post(path, body);
        // Status 200 is required. Parsing with exceptions off turns a bad body into a discarded
        // value, and a missing answer into null json, so later checks fail instead of aborting the
        // suite.
        EXPECT_TRUE(result && result->status == 200) << path << ": " << (result ? result->body : "no answer");
        return result ? json::parse(result->body, nullptr, false) : json();
    }

    // Inline statics need no out-of-class definition and last for the whole suite, shared by every
    // test.
    static inline std::unique_ptr<serve::WorkbenchServer> server_;
    static inline std::thread thread_;
    static inline int port_ = 0;
    static inline std::string tolkowsky_;
};

// The "error" of an error answer, "" for any other body.
std::string ErrorOf(const std::string& body) {
    // Parsed with exceptions off. A body that is not a JSON object, has no "error" key, or carries
    // a non-string error all give "".
    const json answer = json::parse(body, nullptr, false);
    if (!answer.is_object() || !answer.contains("error")) return "";
    const json& error = answer.at("error");
    return error.is_string() ? error.get<std::string>() : "";
}

// Returns a pointer into stone's facet_table.tiers to the first tier with that name, or nullptr;
// the pointer is valid only as long as stone is.
const json* FindTier(const json& stone, const std::string& name) {
    for (const json& tier : stone["facet_table"]["tiers"]) {
        if (tier["name"] == name) return &tier;
    }
    return nullptr;
}

TEST_F(ServeDesignFile, AStoneFromADesignHasItsMeshMeasuresAndFacetTable) {
    // With no material named, the design is weighed as diamond; its 73 facets give exactly 73 mesh
    // faces.
    const json stone = PostJson("/api/stone", {{"design", tolkowsky_}});
    EXPECT_EQ(stone["verdict"], "accepted");
    EXPECT_EQ(stone["design"]["gear"], 96);
    EXPECT_EQ(stone["design"]["facets"], 73);
    EXPECT_EQ(stone["design"]["title"].get<std::string>().rfind("Tolkowsky round brilliant", 0), 0u);
    EXPECT_EQ(stone["mesh"]["faces"].size(), 73u);
    EXPECT_NEAR(stone["measures"]["length_to_width"].get<double>(), 1.0, 1e-6);
    EXPECT_NEAR(stone["measures"]["table_pct"].get<double>(), 53.0, 1.0);
    EXPECT_EQ(stone["material"]["name"], "diamond");

    const json* crownMains = FindTier(stone, "C1");
    ASSERT_NE(crownMains, nullptr) << stone["facet_table"].dump();
    EXPECT_NEAR((*crownMains)["angle_deg"].get<double>(), 34.5, 1e-6);
    std::vector<int> indices;
    for (const json& facet : (*crownMains)["facets"]) indices.push_back(facet["index"].get<int>());
    EXPECT_EQ(indices, (std::vector<int>{96, 12, 24, 36, 48, 60, 72, 84}));  // as the file writes them
    EXPECT_FALSE((*crownMains)["cue"].get<std::string>().empty());

    // Naming sapphire weighs the same design at more carats than diamond.
    const json sapphire = PostJson("/api/stone", {{"design", tolkowsky_}, {"material", "sapphire"}});
    EXPECT_GT(sapphire["measures"]["carats"].get<double>(), stone["measures"]["carats"].get<double>());
}

// The design's text with another refractive index.
std::string WithIndex(const std::string& text, const std::string& index) {
    // Only an "I 2.417" line that follows a newline is replaced, with the dot escaped so it
    // matches literally; text without that line comes back unchanged.
    return std::regex_replace(text, std::regex("\nI 2\\.417"), "\nI " + index);
}

TEST_F(ServeDesignFile, LightOfADesignUsesItsOwnIndexUnlessAMaterialIsNamed) {
    // 2.417 is diamond's (within 0.005), traced with diamond's dispersion; 1.9
    // is no catalogue material's, traced at 1.9 exactly.
    for (const auto& [index, material, nD] : {std::tuple{"2.417", "diamond", 2.41726}, std::tuple{"1.9", "the design's n 1.9", 1.9}}) {
        SCOPED_TRACE(index);
        // Each case swaps the design's index line and sends nothing else about the material. The
        // material is compared as a prefix of the reported name, and the refractive index to 1e-5.
        const std::string text = WithIndex(tolkowsky_, index);
        // Only the light view is asked for, at 32 pixels; it comes back as a PNG data URI, and the
        // figures include a "dropped" entry.
        const json own = PostJson("/api/light", {{"design", text}, {"size", 32}, {"views", {"light"}}});
        ASSERT_TRUE(own["figures"]["iso"].is_number()) << own.dump();
        EXPECT_GT(own["figures"]["iso"].get<double>(), 10.0);
        EXPECT_TRUE(own["figures"].contains("dropped"));
        EXPECT_NEAR(own["refractive_index"].get<double>(), nD, 1e-5);
        EXPECT_EQ(own["material"].get<std::string>().rfind(material, 0), 0u) << own["material"];
        EXPECT_TRUE(own["views"]["light"].get<std::string>().rfind("data:image/png;base64,", 0) == 0);
#ifdef CUTTING_HOST_PATH
        // The same figures as optics gives for the same file.
        const std::string file = (std::filesystem::temp_directory_path() / ("design-light-" + std::string(index) + ".asc")).string();
        std::ofstream(file, std::ios::binary) << text;
        const host_tests::CommandResult optics = host_tests::RunCommand(
            host_tests::Quoted(CUTTING_HOST_PATH) + " optics " + host_tests::Quoted(file) + " --size 32 --json");
        // The file is removed before the exit code is asserted, so a failing assertion still
        // leaves no file behind.
        std::remove(file.c_str());
        ASSERT_EQ(optics.exitCode, 0) << optics.err;
        const json cli = json::parse(optics.out);
        EXPECT_EQ(cli["refractive_index"], own["refractive_index"]);
        // Numeric figures must agree with the command line to 1e-9, and non-numeric ones exactly.
        for (const auto& [name, value] : own["figures"].items()) {
            if (value.is_number()) {
                EXPECT_NEAR(value.get<double>(), cli["figures"][name].get<double>(), 1e-9) << name;
            } else {
                EXPECT_EQ(value, cli["figures"][name]) << name;
            }
        }
#endif
    }
    const json own = PostJson("/api/light", {{"design", tolkowsky_}, {"size", 32}});

    // Naming quartz overrides the design's own index, giving a refractive index below 1.6 and a
    // different iso.
    const json quartz = PostJson("/api/light", {{"design", tolkowsky_}, {"size", 32}, {"material", "quartz"}});
    EXPECT_LT(quartz["refractive_index"].get<double>(), 1.6);
    EXPECT_NE(quartz["figures"]["iso"], own["figures"]["iso"]);
}

TEST_F(ServeDesignFile, ExportsADesignUnderItsTitleAndItsFileReadsBack) {
    // The attachment's file name is built from the design's title, and the body parses back with
    // that title and index 2.417.
    auto asc = Post("/api/export", {{"design", tolkowsky_}, {"format", "asc"}});
    ASSERT_TRUE(asc && asc->status == 200) << (asc ? asc->body : "");
    EXPECT_EQ(asc->get_header_value("Content-Disposition"),
              "attachment; filename=\"Tolkowsky-round-brilliant-1919-table-53.asc\"");
    const designs::Design design = designs::ParseGemCad(asc->body, "exported");
    EXPECT_EQ(designs::DesignTitle(design).rfind("Tolkowsky round brilliant", 0), 0u);
    EXPECT_NEAR(design.refractiveIndex, 2.417, 1e-9);

    auto obj = Post("/api/export", {{"design", tolkowsky_}, {"format", "obj"}});
    ASSERT_TRUE(obj && obj->status == 200);
    std::size_t faces = 0;
    std::istringstream lines(obj->body);
    // Counts the lines that begin with "f ", the OBJ face records; there is one per facet, 73.
    for (std::string line; std::getline(lines, line);) faces += line.rfind("f ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(faces, 73u);

    auto diagram = Post("/api/export", {{"design", tolkowsky_}, {"format", "diagram"}});
    ASSERT_TRUE(diagram && diagram->status == 200);
    EXPECT_NE(diagram->body.find("<svg"), std::string::npos);
}

TEST_F(ServeDesignFile, ADesignKeepsItsDesignersSheetInTheFacetTableAndTheAscExport) {
    // This design keeps the designer's own tier names and notes, a negative gear and a gear
    // offset.
    const std::string text = ReadText(REVERSED_GEAR_DESIGN);
    const json stone = PostJson("/api/stone", {{"design", text}});
    const json& sheet = stone["facet_table"];
    // With names set to "designer", tiers come in the file's order under the file's names. A
    // missing note is an empty string, and the first tier's indices keep their negative signs.
    EXPECT_EQ(sheet["names"], "designer");
    EXPECT_EQ(sheet["gear"], -96);
    EXPECT_EQ(sheet["gear_offset"], 48.0);
    json names = json::array(), notes = json::array();
    for (const json& tier : sheet["tiers"]) {
        names.push_back(tier["name"]);
        notes.push_back(tier["note"]);
    }
    EXPECT_EQ(names, json({"1", "2", "G1", "A", "B", "C", "T"}));
    EXPECT_EQ(notes, json({"Cut to the culet point", "Meet 1 at the girdle line", "Fix girdle width.", "Meet A-girdle", "",
                           "(Star: optional)", "Meet A and C"}));
    EXPECT_EQ(sheet["tiers"][0]["indices"], json({-96, -12, -24, -36, -48, -60, -72, -84}));

    // The .asc download is the design's own lines again, not a re-derived analysis.
    auto asc = Post("/api/export", {{"design", text}, {"format", "asc"}});
    ASSERT_TRUE(asc && asc->status == 200) << (asc ? asc->body : "");
    // The source and the export are read by the same parser and compared facet by facet with exact
    // equality, so the export must carry names, instructions, angles, distances and indices
    // unrounded.
    const designs::Design read = designs::ParseGemCad(text, "reversed-gear.asc");
    const designs::Design back = designs::ParseGemCad(asc->body, "exported");
    EXPECT_EQ(back.gear, -96);
    EXPECT_EQ(back.gearOffset, 48.0);
    EXPECT_EQ(back.refractiveIndex, read.refractiveIndex);
    EXPECT_EQ(back.titles, read.titles);
    ASSERT_EQ(back.facets.size(), read.facets.size());
    for (std::size_t l = 0; l < read.facets.size(); ++l) {
        SCOPED_TRACE(read.facets[l].name);
        EXPECT_EQ(back.facets[l].name, read.facets[l].name);
        EXPECT_EQ(back.facets[l].instruction, read.facets[l].instruction);
        EXPECT_EQ(back.facets[l].angleDeg, read.facets[l].angleDeg);
        EXPECT_EQ(back.facets[l].distance, read.facets[l].distance);
        EXPECT_EQ(back.facets[l].indices, read.facets[l].indices);
    }

    auto diagram = Post("/api/export", {{"design", text}, {"format", "diagram"}});
    ASSERT_TRUE(diagram && diagram->status == 200);
    // The diagram prints the negative gear with its offset to one decimal, along with the
    // designer's notes.
    EXPECT_NE(diagram->body.find("gear -96 offset 48.0"), std::string::npos);
    EXPECT_NE(diagram->body.find("Meet A-girdle"), std::string::npos);
}

TEST_F(ServeDesignFile, AFileTheReaderRefusesIsABadRequestWithItsMessage) {
    struct Case {
        json body;
        std::string error;  // how the message starts
    };
    // Each case pairs a request body with how its error must begin. "line N: " and "byte N: "
    // prefixes locate the fault in the text or binary design; CRLF line endings still count as
    // lines. Other cases cover text that is not GemCad, facets that do not close, wrong field
    // types, and conflicting or unknown companion fields.
    const Case cases[] = {
        {{{"design", "GemCad 5.0\r\ng 96 0\r\na -40 abc 0 n P1\r\n"}}, "line 3: "},
        {{{"design", "GemCad 5.0\ng 96 0\nH <img src=x onerror=alert(1)>\nq 1 2\na -40 1 0 n P1\n"}}, "line 4: "},
        {{{"design", "<html><script>alert(1)</script></html>"}}, "not a GemCad text design"},
        {{{"design", ""}}, "not a GemCad text design"},
        {{{"design", "GemCad 5.0\ng 96 0\na 40 1 0 24 48 72 n C1\n"}}, "the facets do not close"},
        {{{"design", 42}}, "'design' must be a string"},
        {{{"design", "GemCad 5.0\n"}, {"plugin", "Lirento"}}, "'design' replaces 'plugin'"},
        {{{"design", "GemCad 5.0\n"}, {"material", "unobtainium"}}, "unknown material"},
        {{{"designGem", "not base64!"}}, "'designGem' must be the file's bytes in base64"},
        {{{"designGem", "AAAAAAAAAAA="}}, "byte 8: the file ends inside a facet's plane"},
        {{{"designGem", ""}}, "not a GemCad design: the file is empty"},
        {{{"design", "GemCad 5.0\n"}, {"designGem", "AAAA"}}, "'design' and 'designGem' cannot come together"},
        {{{"designGem", "AAAA"}, {"plugin", "Lirento"}}, "'designGem' replaces 'plugin'"},
    };
    for (const std::string_view path : {"/api/stone", "/api/light", "/api/export"}) {
        for (const Case& c : cases) {
            json body = c.body;
            // Every case goes to all three routes; export also needs a format, so obj is added for
            // it.
            if (path == "/api/export") body["format"] = "obj";
            auto result = Post(std::string(path), body);
            ASSERT_TRUE(result) << path;
            EXPECT_EQ(result->status, 400) << path << " " << body.dump() << ": " << result->body;
            // rfind(c.error, 0) == 0 is a starts-with test on the error string.
            EXPECT_EQ(ErrorOf(result->body).rfind(c.error, 0), 0u) << path << ": " << result->body;
        }
    }
    // Where only a plug-in's stone makes sense, a design file is refused by name.
    auto sweep = Post("/api/sweep", {{"design", tolkowsky_}, {"x", "table=50%:60%:2"}, {"y", "girdle=2%:4%:2"}});
    ASSERT_TRUE(sweep);
    EXPECT_EQ(sweep->status, 400);
    // /api/sweep works only on a plug-in's stone, so a design is refused there with a message that
    // says so.
    EXPECT_NE(sweep->body.find("a design file cannot be sent here"), std::string::npos) << sweep->body;
    // The server serves on.
    EXPECT_EQ(PostJson("/api/stone", {{"design", tolkowsky_}})["verdict"], "accepted");
}

TEST_F(ServeDesignFile, ABinaryDesignIsTheSameStoneAsItsText) {
    auto gem = Post("/api/export", {{"design", tolkowsky_}, {"format", "gem"}});
    ASSERT_TRUE(gem && gem->status == 200) << (gem ? gem->body : "");
    EXPECT_EQ(gem->get_header_value("Content-Disposition"),
              "attachment; filename=\"Tolkowsky-round-brilliant-1919-table-53.gem\"");
    const designs::Design design = designs::ReadGem(gem->body, "exported.gem");
    EXPECT_EQ(designs::DesignTitle(design).rfind("Tolkowsky round brilliant", 0), 0u);

    const json fromText = PostJson("/api/stone", {{"design", tolkowsky_}});
    // render::Base64 encodes the downloaded bytes for the designGem field.
    const json fromBinary = PostJson("/api/stone", {{"designGem", render::Base64(gem->body)}});
    EXPECT_EQ(fromBinary["design"]["facets"], 73);
    EXPECT_EQ(fromBinary["mesh"]["faces"].size(), 73u);
    // The export writes the facets the analysis finds in the solid, whose
    // published meets are written to 8 decimals: the same stone to 1e-8.
    for (const char* key : {"volume_mm3", "carats", "crown_angle_deg", "pavilion_angle_deg"}) {
        // The tolerance is relative to the value: a volume of 100 mm³ must agree within 1e-6.
        const double want = fromText["measures"][key].get<double>();
        EXPECT_NEAR(fromBinary["measures"][key].get<double>(), want, 1e-8 * want) << key;
    }
    const json light = PostJson("/api/light", {{"designGem", render::Base64(gem->body)}, {"size", 32}});
    EXPECT_TRUE(light["figures"]["iso"].is_number());
}

TEST_F(ServeDesignFile, ADesignIsWeighedInTheMaterialItsIndexNames) {
    // When no material is named, it is chosen by the design's index: 1.544 is weighed as quartz at
    // 2.65 g/cm³. An index of 1.9 matches no material, so carats and density stay null until a
    // density is given.
    const json quartz = PostJson("/api/stone", {{"design", WithIndex(tolkowsky_, "1.544")}});
    EXPECT_EQ(quartz["material"]["name"], "quartz");
    EXPECT_EQ(quartz["measures"]["density_g_per_cm3"], 2.65);
    const json unknown = PostJson("/api/stone", {{"design", WithIndex(tolkowsky_, "1.9")}});
    EXPECT_TRUE(unknown["measures"]["carats"].is_null()) << unknown["measures"].dump();
    EXPECT_TRUE(unknown["material"]["density_g_per_cm3"].is_null());
    const json given = PostJson("/api/stone", {{"design", WithIndex(tolkowsky_, "1.9")}, {"density", 3.1}});
    // The volume is the same, so carats scale with density: quartz's carats times 3.1 / 2.65.
    EXPECT_NEAR(given["measures"]["carats"].get<double>(), quartz["measures"]["carats"].get<double>() * 3.1 / 2.65, 1e-9);
    // A negative distance is read as its magnitude, and the answer says so.
    const json negative = PostJson("/api/stone", {{"design", std::regex_replace(tolkowsky_, std::regex("a -40.75 0.67327214"), "a -40.75 -0.67327214")}});
    // Only the distance on that one facet line is negated; exactly one note results, quoting the
    // value to six decimals.
    ASSERT_EQ(negative["design"]["notes"].size(), 1u) << negative["design"].dump();
    EXPECT_NE(negative["design"]["notes"][0].get<std::string>().find("the negative distance -0.673272"), std::string::npos);
}

TEST_F(ServeDesignFile, TierEditsChangeTheDesignEveryRouteAnswersFor) {
    // Each "TIER:angle=VALUE" edit sets that tier's angle. Pavilion angles are reported negative,
    // so P1 edited to 41deg reads -41, while the facet count stays 73.
    const json edited = PostJson("/api/stone", {{"design", tolkowsky_}, {"tiers", json::array({"P1:angle=41deg", "C1:angle=33deg"})}});
    const json* mains = FindTier(edited, "P1");
    const json* crown = FindTier(edited, "C1");
    ASSERT_TRUE(mains && crown) << edited.dump().substr(0, 400);
    EXPECT_NEAR((*mains)["angle_deg"].get<double>(), -41.0, 0.01);
    EXPECT_NEAR((*crown)["angle_deg"].get<double>(), 33.0, 0.01);
    EXPECT_EQ(edited["design"]["facets"], 73);
    const json original = PostJson("/api/stone", {{"design", tolkowsky_}});
    EXPECT_NE(edited["measures"], original["measures"]);

    // The download is the edited design, its footnote saying so.
    auto asc = Post("/api/export", {{"design", tolkowsky_}, {"format", "asc"}, {"tiers", json::array({"C1:angle=33deg"})}, {"meet", false}});
    // Sent with meet set to false; the downloaded file carries a footnote that names the edit.
    ASSERT_TRUE(asc && asc->status == 200);
    EXPECT_NE(asc->body.find("cutting-host: edited C1:angle=33deg; the other tiers as they were"), std::string::npos)
        << asc->body;

    struct Case {
        json body;
        std::string error;
    };
    // The error cases are: a tier the design lacks, an edit with no value, tiers that are not a
    // list, meet that is not a boolean, an index edit on P2 that leaves tier G1 without its meet
    // point (reported with G1's line in the file), and tier edits sent with a plug-in instead of a
    // design.
    const Case cases[] = {
        {{{"design", tolkowsky_}, {"tiers", json::array({"Z:angle=41"})}}, "the tier edit 'Z:angle=41' names no tier of the design"},
        {{{"design", tolkowsky_}, {"tiers", json::array({"P1:angle"})}}, "cannot read the tier edit 'P1:angle'"},
        {{{"design", tolkowsky_}, {"tiers", "P1:angle=41"}}, "'tiers' must be a list"},
        {{{"design", tolkowsky_}, {"tiers", json::array({"P1:angle=41"})}, {"meet", "no"}}, "'meet' must be true or false"},
        {{{"design", tolkowsky_}, {"tiers", json::array({"P2:index=2,8,14,20,26,32,38,44,50,56,62,68,74,80,86,92"})}},
         "tier 'G1' (line 9) has lost its meet point"},
        {{{"plugin", "Lirento"}, {"tiers", json::array({"P1:angle=41"})}}, "'tiers' edits a design file"},
    };
    for (const Case& c : cases) {
        auto result = Post("/api/stone", c.body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << result->body;
        // Only the start of the error is checked, as a prefix, so it may go on with more detail.
        EXPECT_EQ(ErrorOf(result->body).rfind(c.error, 0), 0u) << result->body;
    }
}

}  // namespace
