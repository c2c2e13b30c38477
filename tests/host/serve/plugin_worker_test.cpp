// Plug-ins in worker processes under the server: a plug-in that crashes or
// hangs for some values costs its own worker, never the server, the other
// plug-ins or the next request.
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <csignal>
#include <unistd.h>
#endif

namespace {

// How the fixture's write through a null pointer is named on each system.
#if defined(_WIN32)
const std::string kCrashMessage = "Crashy: InitVertex crashed (access violation (exception 0xC0000005))";
#else
// The expected message is matched as a substring of the answer's error, so the server may put more
// text around it.
const std::string kCrashMessage = "Crashy: InitVertex crashed (SIGSEGV)";
#endif

using namespace cutting::host;
using testing_support::TestServer;
using nlohmann::json;

// Workers load plug-ins from the fixture folder as well as the built plug-in folder; the 1000 ms
// limit is what makes the Hangy case answer "did not return within 1 s".
serve::ServerSettings FixtureSettings() {
    serve::ServerSettings settings = testing_support::WorkerServerSettings({WORKER_FIXTURE_DIR, PLUGIN_DIR});
    settings.workers.timeout = std::chrono::milliseconds(1000);
    return settings;
}

// A status of 0 means no HTTP answer came at all; error stays empty when the body held no "error"
// member.
struct Answer {
    int status = 0;
    std::string error;
};

// Posts one stone request with a single edit. A transport failure returns a default Answer, whose
// status 0 counts as a failure wherever the caller compares with 200.
Answer PostStone(const TestServer& server, const std::string& plugin, const std::string& edit) {
    const json body{{"plugin", plugin}, {"edits", {edit}}};
    auto result = server.Client().Post("/api/stone", body.dump(), "application/json");
    if (!result) return {};
    const json answer = json::parse(result->body, nullptr, false);
    // Parsing with exceptions off turns a non-JSON body into a value that is not an object, so the
    // error is then left empty instead of throwing.
    return {result->status, answer.is_object() && answer.contains("error") ? answer["error"].get<std::string>() : ""};
}

// Eight background clients keep asking Tavolet for stones while Crashy and Hangy are made to fail;
// not one of their answers may be anything but 200.
TEST(PluginWorkers, ACrashAnswers502AndAHang504WhileTheOtherPluginsServe) {
    TestServer server(FixtureSettings());
    std::atomic<bool> done{false};
    std::atomic<int> served{0}, failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        // c is captured by value so each thread keeps its own diameter: client 0 asks for 2 mm,
        // client 7 for 9 mm.
        clients.emplace_back([&, c] {
            while (!done) {
                const Answer answer = PostStone(server, "Tavolet", "diameter=" + std::to_string(c + 2) + "mm");
                // The conditional picks which atomic counter to increment; any non-200, including
                // status 0 for no answer, lands in failed.
                ++(answer.status == 200 ? served : failed);
            }
        });
    }
    struct Case {
        std::string plugin;
        int status;
        std::string message;
    };
    // Each case sends 12 mm, which the test expects to fail, then 6 mm, which it expects to be
    // served by the same plug-in.
    for (const Case& c : {Case{"Crashy", 502, kCrashMessage},
                          Case{"Hangy", 504, "Hangy: InitVertex did not return within 1 s"}}) {
        // The second round fails the worker that replaced the first failed one, so recovery is
        // shown to hold more than once.
        for (int round = 0; round < 2; ++round) {
            const Answer bad = PostStone(server, c.plugin, "diameter=12mm");
            EXPECT_EQ(bad.status, c.status) << c.plugin << ": " << bad.error;
            EXPECT_NE(bad.error.find(c.message), std::string::npos) << bad.error;
            // A fresh worker serves the same plug-in at once.
            const Answer good = PostStone(server, c.plugin, "diameter=6mm");
            EXPECT_EQ(good.status, 200) << c.plugin << " after its failure: " << good.error;
        }
    }
    // The clients stop only after every case has run, so the load overlaps every failure; the
    // joins come before the counters are read.
    done = true;
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(failed.load(), 0);
    // At least one stone must have been served, so the background clients really ran alongside the
    // failures.
    EXPECT_GT(served.load(), 0);
    std::printf("[ measured ] %d Tavolet stones served to 8 clients meanwhile\n", served.load());
}

// A sweep that reaches the values where the plug-in fails, in InitVertex
// while its cells are shaded: the failure is answered, naming the plug-in and
// the call, and the server serves on.
TEST(PluginWorkers, ASweepWhosePluginFailsAnswers502Or504) {
    // The same failures are reached through a sweep, where one request drives many calls into the
    // plug-in.
    TestServer server(FixtureSettings());
    struct Case {
        std::string plugin;
        int status;
        std::string message;
    };
    // The Hangy message is cut before the time, so the test still matches however the sweep words
    // its limit.
    for (const Case& c : {Case{"Crashy", 502, kCrashMessage}, Case{"Hangy", 504, "Hangy: InitVertex did not return"}}) {
        // x runs the diameter from 5 to 20 mm in 4 steps and y the ratio in 3, so the sweep asks
        // for 12 cells, all shaded by carats.
        const json body{{"plugin", c.plugin}, {"x", "diameter=5mm:20mm:4"}, {"y", "ratio=0.5:1:3"},
                        {"shade", "carats"}, {"format", "csv"}};
        auto result = server.Client().Post("/api/sweep", body.dump(), "application/json");
        ASSERT_TRUE(result) << c.plugin;
        EXPECT_EQ(result->status, c.status) << c.plugin << ": " << result->body;
        EXPECT_NE(result->body.find(c.message), std::string::npos) << result->body;
        // After the failed sweep, a single stone from the same plug-in must still be served.
        EXPECT_EQ(PostStone(server, c.plugin, "diameter=6mm").status, 200);
    }
}

#if defined(__linux__)
// Worker processes of this test process, from /proc.
std::vector<int> WorkerPids() {
    // Only direct children of this process are found; the server runs inside the test process, so
    // its workers are such children.
    std::vector<int> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only directories named by digits alone are processes; the others under /proc are
        // skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The command name sits in parentheses and may itself hold spaces or ')', so the fields
        // are read after the last ')'. A process that vanished mid-scan leaves an empty line and
        // is skipped here.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        // close + 2 skips the ')' and the space after it, leaving the state letter and then the
        // parent's pid.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        // Zombies are left out, since a killed worker not yet reaped would still be listed under
        // this parent.
        if (parent == static_cast<int>(getpid()) && state != 'Z') pids.push_back(std::stoi(name));
    }
    return pids;
}

// Workers killed while idle must be replaced without any client seeing an error.
TEST(PluginWorkers, IdleWorkersKilledFromOutsideAreReplacedUnnoticed) {
    TestServer server(FixtureSettings());
    // Four stones first, so that workers exist before they are listed.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(PostStone(server, "Tavolet", "diameter=6mm").status, 200);
    const std::vector<int> workers = WorkerPids();
    ASSERT_FALSE(workers.empty());
    // SIGKILL cannot be caught, so the workers die without any chance to tell the server.
    for (const int pid : workers) kill(pid, SIGKILL);
    // Gives the killed workers time to die before the next requests arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Six stones with diameters from 3 to 8 mm must each be served by the replacements.
    for (int i = 0; i < 6; ++i) {
        const Answer answer = PostStone(server, "Tavolet", "diameter=" + std::to_string(3 + i) + "mm");
        EXPECT_EQ(answer.status, 200) << answer.error;
    }
}
#endif

#ifdef CUTTING_SERVE_OPTIMIZE
// A failing plug-in inside an optimisation ends the job as failed, with the crash message in its
// error, and leaves the server serving.
TEST(PluginWorkers, AnOptimisationWhosePluginCrashesEndsFailedWithItsMessage) {
    TestServer server(FixtureSettings());
    // Varying the diameter up to 20 mm reaches the values where it crashes.
    const json body{{"plugin", "Crashy"}, {"vary", {"diameter=5mm:20mm"}}, {"maximize", "weight"},
                    {"starts", 2},        {"evaluations", 20},            {"optics_size", 16}};
    auto posted = server.Client().Post("/api/optimize", body.dump(), "application/json");
    ASSERT_TRUE(posted);
    ASSERT_EQ(posted->status, 202) << posted->body;
    // The 202 answer carries the job id; its status is read from /api/optimize/<id>.
    const std::string path = "/api/optimize/" + json::parse(posted->body)["job"].get<std::string>();
    json status;
    // 300 polls at 100 ms give the job about 30 seconds to leave the running state.
    for (int i = 0; i < 300; ++i) {
        status = json::parse(server.Client().Get(path.c_str())->body);
        if (status["state"] != "running") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status["state"], "failed") << status.dump();
    // value() yields an empty string when the status has no error, so find then fails and the
    // expectation reports it.
    EXPECT_NE(status.value("error", "").find(kCrashMessage), std::string::npos) << status.dump();
    EXPECT_EQ(PostStone(server, "Crashy", "diameter=6mm").status, 200);
}
#endif

}  // namespace
