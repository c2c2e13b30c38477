// cutting-host serve as its own process, started as a user starts it
// (`serve --port 0`), and this test process talking to it over loopback: the
// page, the API, and light figures equal to the reference the Linux x86-64
// build traced (tests/host/serve/light_figures_reference.json), so every
// target's tracer gives the same numbers.
//
// After a deliberate change of the tracer, the native build rewrites the
// reference:
//   export CUTTING_WRITE_LIGHT_REFERENCE=$PWD/tests/host/serve/light_figures_reference.json
//   build/default/bin/serve_process_tests --gtest_filter='*Reference*'
#include "server_process.hpp"

#include <gtest/gtest.h>
#include "http_client.hpp"
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using nlohmann::json;

// Absolute tolerance for each number compared with the reference, so figures traced on another
// target may differ from the stored ones by at most this much.
constexpr double kFigureTolerance = 1e-9;

// All tests in the suite share one server process, started once in SetUpTestSuite, and each
// request goes through a fresh client to it.
class ServeProcess : public testing::Test {
protected:
    // Port 0 lets the server choose any free port. The 120.0 is how many seconds the constructor
    // waits for the address line before it stops the child and throws.
    static void SetUpTestSuite() {
        server_ = std::make_unique<ServerProcess>(CUTTING_HOST_PATH,
                                                  std::vector<std::string>{"serve", "--port", "0", "--plugins", PLUGIN_DIR},
                                                  120.0);
    }
    static void TearDownTestSuite() { server_.reset(); }

    // Each call builds a new client on the port parsed from the server's first line. The 120 s
    // read timeout gives slow traces time to answer.
    static cutting::host::testing_support::HttpClient Client() {
        cutting::host::testing_support::HttpClient client("127.0.0.1", server_->Port());
        client.set_read_timeout(120, 0);
        return client;
    }

    // A failed request returns a null json. Otherwise the body is parsed with exceptions off, so a
    // reply that is not JSON gives a discarded value instead of throwing. A non-200 status is
    // recorded as a failure, but its body is still parsed.
    static json PostJson(const std::string& path, const json& body) {
        auto result = Client().Post(path.c_str(), body.dump(), "application/json");
        EXPECT_TRUE(result) << path;
        if (!result) return json();
        EXPECT_EQ(result->status, 200) << path << " " << body.dump() << ": " << result->body;
        return json::parse(result->body, nullptr, false);
    }

    static std::unique_ptr<ServerProcess> server_;
};

std::unique_ptr<ServerProcess> ServeProcess::server_;

TEST_F(ServeProcess, PrintsTheAddressOfAnyFreePortOnLoopback) {
    EXPECT_GT(server_->Port(), 0) << server_->FirstLine();
    EXPECT_NE(server_->FirstLine().find("http://127.0.0.1:" + std::to_string(server_->Port()) + "/"),
              std::string::npos)
        << server_->FirstLine();
}

TEST_F(ServeProcess, ServesThePageBuiltIntoTheProgram) {
    for (const auto& [path, type] : {std::pair{"/", "text/html"}, std::pair{"/app.js", "application/javascript"},
                                     std::pair{"/style.css", "text/css"}}) {
        auto result = Client().Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 200) << path;
        // rfind(type, 0) == 0 means the header starts with `type`, so a parameter such as ";
        // charset=utf-8" after it still passes.
        EXPECT_EQ(result->get_header_value("Content-Type").rfind(type, 0), 0u) << path;
        EXPECT_GT(result->body.size(), 100u) << path;
    }
}

TEST_F(ServeProcess, AnswersTheApiWithThePluginsOfItsFolder) {
    auto result = Client().Get("/api/plugins");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
    const std::string plugins = result->body;
    EXPECT_NE(plugins.find("Lirento"), std::string::npos) << plugins;
    EXPECT_NE(plugins.find("Tavolet"), std::string::npos) << plugins;

    // The edit "table=58%" is sent as written. Only its acceptance and the presence of measures
    // are checked.
    const json stone = PostJson("/api/stone", {{"plugin", "Lirento"}, {"edits", {"table=58%"}}});
    EXPECT_EQ(stone["accepted"], true) << stone.dump();
    EXPECT_FALSE(stone["measures"].is_null()) << stone.dump();
}

// Every number below `actual` equals the one at the same place in `expected`.
void ExpectSameFigures(const json& expected, const json& actual, const std::string& where) {
    // Numbers compare as doubles within kFigureTolerance, so an integer on one side and a float on
    // the other still match when close.
    if (expected.is_number()) {
        ASSERT_TRUE(actual.is_number()) << where << ": " << actual.dump();
        EXPECT_NEAR(actual.get<double>(), expected.get<double>(), kFigureTolerance) << where;
        return;
    }
    // Other values must have the same JSON type. An ASSERT here returns only from this call, so
    // the caller goes on comparing the sibling values.
    ASSERT_EQ(expected.type(), actual.type()) << where;
    if (expected.is_object()) {
        // Equal sizes, plus every expected key being present, means `actual` has no keys beyond
        // those in `expected`.
        ASSERT_EQ(expected.size(), actual.size()) << where << ": " << actual.dump();
        for (const auto& [key, value] : expected.items()) {
            ASSERT_TRUE(actual.contains(key)) << where << "." << key;
            // The path grows at each level, e.g. "reference.Tavolet face-up.figures", so a failure
            // names the exact field.
            ExpectSameFigures(value, actual[key], where + "." + key);
        }
    } else if (expected.is_array()) {
        ASSERT_EQ(expected.size(), actual.size()) << where;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ExpectSameFigures(expected[i], actual[i], where + "[" + std::to_string(i) + "]");
        }
    } else {
        EXPECT_EQ(actual, expected) << where;
    }
}

TEST_F(ServeProcess, TracesTheLightFiguresOfTheReference) {
    // The names become the top-level keys of the reference file, so adding or renaming a request
    // fails the size or key check until the reference is rewritten.
    const json requests{
        {"Lirento face-up", {{"plugin", "Lirento"}, {"size", 64}, {"views", {"colour"}}}},
        {"Lirento tilted 10 deg about y",
         {{"plugin", "Lirento"}, {"size", 64}, {"views", {"colour"}}, {"tilt", 10}, {"tilt_axis", "y"}}},
        {"Tavolet face-up", {{"plugin", "Tavolet"}, {"size", 32}, {"views", json::array()}}},
    };
    json traced = json::object();
    for (const auto& [name, request] : requests.items()) {
        // The request is stored beside its figures, so the reference records what was asked. A
        // failed post gives null figures, which then differ from the reference.
        traced[name] = {{"request", request}, {"figures", PostJson("/api/light", request)["figures"]}};
    }

    // When the variable is set, the test writes what this build traced and skips the comparison,
    // so rewriting never fails against the old file.
    if (const char* out = std::getenv("CUTTING_WRITE_LIGHT_REFERENCE")) {
        std::ofstream(out) << traced.dump(2) << "\n";
        GTEST_SKIP() << "wrote the reference " << out;
    }
    std::ifstream file(LIGHT_REFERENCE);
    ASSERT_TRUE(file) << LIGHT_REFERENCE;
    // Unlike the reply parsing in PostJson, this parse throws on a malformed reference file.
    const json reference = json::parse(file);
    ExpectSameFigures(reference, traced, "reference");
}

}  // namespace
