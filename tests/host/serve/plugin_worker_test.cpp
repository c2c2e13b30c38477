// Plug-ins in worker processes under the server: a plug-in that crashes or
// hangs for some values costs its own worker, never the server, the other
// plug-ins or the next request.
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// How the fixture's write through a null pointer is named on each system.
#if defined(_WIN32)
const std::string kCrashMessage = "Crashy: InitVertex crashed (access violation (exception 0xC0000005))";
#else
const std::string kCrashMessage = "Crashy: InitVertex crashed (SIGSEGV)";
#endif

using namespace cutting::host;
using testing_support::TestServer;
using nlohmann::json;

serve::ServerSettings FixtureSettings() {
    serve::ServerSettings settings = testing_support::WorkerServerSettings({WORKER_FIXTURE_DIR, PLUGIN_DIR});
    settings.workers.timeout = std::chrono::milliseconds(1000);
    return settings;
}

struct Answer {
    int status = 0;
    std::string error;
};

Answer PostStone(const TestServer& server, const std::string& plugin, const std::string& edit) {
    const json body{{"plugin", plugin}, {"edits", {edit}}};
    auto result = server.Client().Post("/api/stone", body.dump(), "application/json");
    if (!result) return {};
    const json answer = json::parse(result->body, nullptr, false);
    return {result->status, answer.is_object() && answer.contains("error") ? answer["error"].get<std::string>() : ""};
}

TEST(PluginWorkers, ACrashAnswers502AndAHang504WhileTheOtherPluginsServe) {
    TestServer server(FixtureSettings());
    std::atomic<bool> done{false};
    std::atomic<int> served{0}, failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&, c] {
            while (!done) {
                const Answer answer = PostStone(server, "Tavolet", "diameter=" + std::to_string(c + 2) + "mm");
                ++(answer.status == 200 ? served : failed);
            }
        });
    }
    struct Case {
        std::string plugin;
        int status;
        std::string message;
    };
    for (const Case& c : {Case{"Crashy", 502, kCrashMessage},
                          Case{"Hangy", 504, "Hangy: InitVertex did not return within 1 s"}}) {
        for (int round = 0; round < 2; ++round) {
            const Answer bad = PostStone(server, c.plugin, "diameter=12mm");
            EXPECT_EQ(bad.status, c.status) << c.plugin << ": " << bad.error;
            EXPECT_NE(bad.error.find(c.message), std::string::npos) << bad.error;
            // A fresh worker serves the same plug-in at once.
            const Answer good = PostStone(server, c.plugin, "diameter=6mm");
            EXPECT_EQ(good.status, 200) << c.plugin << " after its failure: " << good.error;
        }
    }
    done = true;
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_GT(served.load(), 0);
    std::printf("[ measured ] %d Tavolet stones served to 8 clients meanwhile\n", served.load());
}

#ifdef CUTTING_SERVE_OPTIMIZE
TEST(PluginWorkers, AnOptimisationWhosePluginCrashesEndsFailedWithItsMessage) {
    TestServer server(FixtureSettings());
    // Varying the diameter up to 20 mm reaches the values where it crashes.
    const json body{{"plugin", "Crashy"}, {"vary", {"diameter=5mm:20mm"}}, {"maximize", "weight"},
                    {"starts", 2},        {"evaluations", 20},            {"optics_size", 16}};
    auto posted = server.Client().Post("/api/optimize", body.dump(), "application/json");
    ASSERT_TRUE(posted);
    ASSERT_EQ(posted->status, 202) << posted->body;
    const std::string path = "/api/optimize/" + json::parse(posted->body)["job"].get<std::string>();
    json status;
    for (int i = 0; i < 300; ++i) {
        status = json::parse(server.Client().Get(path.c_str())->body);
        if (status["state"] != "running") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status["state"], "failed") << status.dump();
    EXPECT_NE(status.value("error", "").find(kCrashMessage), std::string::npos) << status.dump();
    EXPECT_EQ(PostStone(server, "Crashy", "diameter=6mm").status, 200);
}
#endif

}  // namespace
