// Who the server answers: its own names and its own page, tools without an
// Origin; and bodies read as sent, whatever their Content-Type.
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace cutting::host;
using testing_support::TestServer;
using nlohmann::json;

// The Host and Origin headers decide whether a request is answered, the same for the page and the
// API.
TEST(RequestGuard, ForeignHostsAndOtherSitesAreRefused) {
    serve::ServerSettings settings = testing_support::WorkerServerSettings({PLUGIN_DIR});
    // The server accepts its own loopback names, and workbench.lan is added as an extra name it
    // may be addressed by.
    settings.allowedHosts = {"workbench.lan"};
    TestServer server(settings);
    // Host and Origin values carry the server's ephemeral port, so they must be built after the
    // server is up.
    const std::string port = std::to_string(server.Port());
    const std::string stone = R"({"plugin": "Tavolet"})";
    // Each case gives the headers to send, the Content-Type, and the status expected.
    struct Case {
        std::string host;    // empty: the client's own
        std::string origin;  // empty: none
        std::string contentType;
        int status;
    };
    const Case cases[] = {
        {"", "", "application/json", 200},
        {"localhost:" + port, "", "application/json", 200},
        {"[::1]:" + port, "", "application/json", 200},
        {"workbench.lan:" + port, "", "application/json", 200},
        {"evil.example:" + port, "", "application/json", 403},
        {"evil.example", "", "application/json", 403},
        {"127.0.0.1.evil.example", "", "application/json", 403},
        {"", "http://127.0.0.1:" + port, "application/json", 200},
        {"localhost:" + port, "http://localhost:" + port, "application/json", 200},
        {"", "http://evil.example", "text/plain", 403},
        {"", "http://127.0.0.1:1", "application/json", 403},
        {"", "null", "text/plain", 403},
        {"evil.example:" + port, "http://evil.example:" + port, "text/plain", 403},
    };
    for (const Case& c : cases) {
        testing_support::HttpHeaders headers;
        if (!c.host.empty()) headers.emplace_back("Host", c.host);
        if (!c.origin.empty()) headers.emplace_back("Origin", c.origin);
        // Refused requests are also sent to /api/optimize to show that the refusal comes before
        // the route's own checks.
        for (const char* path : {"/api/stone", "/api/optimize"}) {
            // An allowed request to /api/optimize would be answered by the route itself, not with
            // 200, so only refused cases probe it.
            if (c.status == 200 && std::string(path) == "/api/optimize") continue;
            auto result = server.Client().Post(path, headers, stone, c.contentType.c_str());
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, c.status) << path << " Host " << c.host << " Origin " << c.origin << ": "
                                                << result->body;
        }
    }
    // The page is guarded like the API, and its refusal mentions "allow-host".
    auto page = server.Client().Get("/", {{"Host", "evil.example"}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
    EXPECT_NE(page->body.find("allow-host"), std::string::npos) << page->body;
}

// A large JSON body is parsed as JSON even when the client labels it as a form or as plain text.
TEST(RequestGuard, AJsonBodyIsReadWhateverItsContentType) {
    TestServer server(testing_support::WorkerServerSettings({PLUGIN_DIR}));
    json edits = json::array();
    // Edits are added in pairs until the dump passes 20000 bytes; the last edit of each pair sets
    // table=58%.
    while (edits.dump().size() < 20'000) {
        edits.push_back("table=57%");
        edits.push_back("table=58%");
    }
    const std::string body = json{{"plugin", "Lirento"}, {"edits", edits}}.dump();
    ASSERT_GT(body.size(), 20'000u);
    // All three types must give 200; form and text/plain are the types a browser may send without
    // asking the server first.
    for (const char* type : {"application/x-www-form-urlencoded", "text/plain", "application/json"}) {
        auto result = server.Client().Post("/api/stone", body, type);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << type << ": " << result->body.substr(0, 200);
    }
    // 1 << 20 | 1 is 1048577 bytes, one more than the 1048576-byte limit that the refusal quotes.
    const std::string tooBig(std::size_t{1} << 20 | 1u, ' ');
    auto refused = server.Client().Post("/api/stone", tooBig, "application/x-www-form-urlencoded");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
    EXPECT_NE(refused->body.find("1048576 bytes"), std::string::npos) << refused->body;
}

}  // namespace
