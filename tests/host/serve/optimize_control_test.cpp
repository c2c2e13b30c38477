// Optimisations under the server that stop: cancelled on request with the
// best result so far, cancelled when abandoned, refused when too large, and
// cancelled, not waited for, when the server stops.
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using namespace cutting::host;
using testing_support::TestServer;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A job that would run for minutes on these machines.
const json kLongJob{{"plugin", "Lirento"}, {"starts", 4}, {"evaluations", 400}, {"optics_size", 96}};

// Expects 202 and builds the job's path from the "job" field of the answer; that path is then
// polled for status and sent DELETE to cancel. Any other answer gives "", which callers assert on,
// while the EXPECT here records the body.
std::string StartJob(const TestServer& server, const json& body = kLongJob) {
    auto posted = server.Client().Post("/api/optimize", body.dump(), "application/json");
    EXPECT_TRUE(posted && posted->status == 202) << (posted ? posted->body : "no answer");
    return posted && posted->status == 202 ? "/api/optimize/" + json::parse(posted->body)["job"].get<std::string>() : "";
}

json Get(const TestServer& server, const std::string& path) {
    auto result = server.Client().Get(path.c_str());
    // Parsed without exceptions, so a body that isn't JSON does not throw here; no answer gives a
    // null value.
    return result ? json::parse(result->body, nullptr, false) : json();
}

TEST(OptimizeControl, DeleteCancelsAJobAndKeepsTheBestResultSoFar) {
    TestServer server(testing_support::WorkerServerSettings({PLUGIN_DIR}));
    const std::string path = StartJob(server);
    ASSERT_FALSE(path.empty());
    json status;
    // Polls up to 600 times at 100 ms, about a minute, until the job reports a numeric best or
    // leaves the running state; it must still be running so the DELETE stops a live search.
    for (int i = 0; i < 600; ++i) {  // until the search has something to keep
        status = Get(server, path);
        if (status["state"] != "running" || status["best"].is_number()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(status["state"], "running") << status.dump();
    // The DELETE round trip is timed and printed, not asserted.
    const auto asked = Clock::now();
    auto cancelled = server.Client().Delete(path.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - asked).count();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->status, 200) << cancelled->body;
    const json answer = json::parse(cancelled->body);
    EXPECT_EQ(answer["state"], "cancelled") << answer.dump();
    EXPECT_EQ(answer["report"]["cancelled"], true);
    // A cancelled job still reports its merit after the search and a non-empty list of edits, the
    // best found so far.
    EXPECT_TRUE(answer["report"]["merit"]["after"].is_number()) << answer.dump();
    EXPECT_FALSE(answer["edits"].empty());
    EXPECT_EQ(Get(server, path)["state"], "cancelled");
    std::printf("[ measured ] cancelled in %.3f s after %s evaluations\n", seconds,
                status["evaluations"].dump().c_str());

    // An id never issued is answered 404.
    auto unknown = server.Client().Delete("/api/optimize/999999");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

TEST(OptimizeControl, AJobIsCancelledOnlyOnceNobodyAsksAboutIt) {
    serve::ServerSettings settings = testing_support::WorkerServerSettings({PLUGIN_DIR});
    // Abandonment after 500 ms without a status query.
    settings.abandonJobsAfter = std::chrono::milliseconds(500);
    TestServer server(settings);
    const std::string path = StartJob(server);
    ASSERT_FALSE(path.empty());
    // Asked about every 100 ms for four times the abandon time: it runs on.
    const auto asking = Clock::now();
    // A query every 100 ms for 2 s, four times the abandon time; each must find the job still
    // running.
    while (Clock::now() - asking < std::chrono::seconds(2)) {
        ASSERT_EQ(Get(server, path)["state"], "running");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Then nobody asks: it is cancelled (a busy machine may take a while to
    // reach the search's next stopping point).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    json status = Get(server, path);
    // After 3 s of silence, up to 40 more looks 250 ms apart, about 10 s, for the job to leave
    // running.
    for (int look = 0; look < 40 && status["state"] == "running"; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        status = Get(server, path);
    }
    EXPECT_EQ(status["state"], "cancelled");
}

TEST(OptimizeControl, DeleteDuringTheConfirmingTracesCancels) {
    TestServer server(testing_support::WorkerServerSettings({PLUGIN_DIR}));
    // One start of four evaluations at size 16 ends the search quickly, while confirm_size 1024
    // makes the confirming traces long.
    const json quickSearch{{"plugin", "Lirento"}, {"starts", 1}, {"evaluations", 4}, {"optics_size", 16},
                           {"confirm_size", 1024}};
    const std::string path = StartJob(server, quickSearch);
    ASSERT_FALSE(path.empty());
    json status = Get(server, path);
    // Waits, up to 3000 × 10 ms, until the reported fraction reaches 1.0 while the state is still
    // running, which this test takes as the confirming traces under way.
    for (int i = 0; i < 3000 && status["state"] == "running" && status.value("fraction", 0.0) < 1.0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = Get(server, path);
    }
    ASSERT_EQ(status["state"], "running") << "the confirming traces ended before they could be cancelled";
    auto cancelled = server.Client().Delete(path);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(json::parse(cancelled->body)["state"], "cancelled") << cancelled->body;
}

TEST(OptimizeControl, AJobOfTooMuchWorkIsRefusedBeforeItStarts) {
    TestServer server(testing_support::WorkerServerSettings({PLUGIN_DIR}));
    struct Case {
        int starts, evaluations, size;
        int status;
    };
    // Accepted at 4 × 400 evaluations of size 96; refused with 400 at 64 × 2000 of size 512, and
    // also with a single start of 2000 at 512, so one start alone can exceed the bound.
    for (const Case& c : {Case{4, 400, 96, 202}, Case{64, 2000, 512, 400}, Case{1, 2000, 512, 400}}) {
        const json body{{"plugin", "Lirento"}, {"starts", c.starts}, {"evaluations", c.evaluations},
                        {"optics_size", c.size}};
        auto result = server.Client().Post("/api/optimize", body.dump(), "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << body.dump() << ": " << result->body;
        const json answer = json::parse(result->body);
        if (c.status == 400) {
            EXPECT_NE(answer["error"].get<std::string>().find("traced pixels"), std::string::npos) << result->body;
        } else {
            // The accepted job is deleted so it does not run on beside the next case.
            server.Client().Delete(("/api/optimize/" + answer["job"].get<std::string>()).c_str());
        }
    }
}

TEST(OptimizeControl, StoppingTheServerCancelsRunningJobs) {
    TestServer server(testing_support::WorkerServerSettings({PLUGIN_DIR}));
    ASSERT_FALSE(StartJob(server).empty());
    ASSERT_FALSE(StartJob(server).empty());
    // Gives both jobs time to be running before the server is told to stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Stop returns how long the shutdown took; it must not wait for either long job to finish.
    const double seconds = server.Stop().count();
    // A running search stops at its next evaluation, a trace at its next row.
    EXPECT_LT(seconds, 2.0);
    std::printf("[ measured ] stopped with two jobs running in %.3f s\n", seconds);
}

}  // namespace
