// The server under load on the loopback interface: 64 clients, a connection
// per request, 30 requests each. Prints the throughput and the p50 and p99
// of /api/stone; no request may fail. Also prints the server's own time for
// an edit (its Server-Timing total). Times are printed, not asserted.
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace cutting::host;
using testing_support::TestServer;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Takes the values by copy and returns the sorted element at index floor(fraction × (n − 1)), with
// no interpolation: for 64 × 30 = 1920 latencies, 0.5 picks index 959 and 0.99 picks index 1899.
// An empty set gives 0.0 before size() − 1 could wrap.
double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

TEST(ServeLoad, SixtyFourClientsWithAConnectionPerRequestAreAllAnswered) {
    constexpr int kClients = 64;
    constexpr int kRequests = 30;
    TestServer server(testing_support::WorkerServerSettings({PLUGIN_DIR}));
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    const auto began = Clock::now();
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            std::vector<double> own;
            for (int r = 0; r < kRequests; ++r) {
                // The table edit cycles through 50% to 64% by (c + r) % 15, so clients at the same
                // step send different edits.
                const json body{{"plugin", "Lirento"}, {"edits", {"table=" + std::to_string(50 + (c + r) % 15) + "%"}}};
                const auto sent = Clock::now();
                testing_support::HttpClient client = server.Client();  // a new connection each time
                auto result = client.Post("/api/stone", body.dump(), "application/json");
                // Timed from before the client is made, so each latency covers connect, request
                // and the whole answer, in milliseconds.
                own.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                // A request with no answer at all, such as one cut by the client's timeout, counts
                // as failed, as does any status but 200.
                if (!result || result->status != 200) ++failed;
            }
            // Each thread collects its latencies locally and merges them once, so the lock is
            // taken 64 times rather than once per request.
            const std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), own.begin(), own.end());
        });
    }
    for (std::thread& client : clients) client.join();
    // The throughput divides every timed request, failed ones included, by the wall time from
    // before the threads were started.
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    EXPECT_EQ(failed.load(), 0);
    std::printf("[ measured ] /api/stone, %d clients x %d requests: %.0f requests/s, p50 %.1f ms, p99 %.1f ms\n",
                kClients, kRequests, static_cast<double>(latencies.size()) / seconds, Percentile(latencies, 0.5),
                Percentile(latencies, 0.99));
}

TEST(ServeLoad, TheServersOwnTimeForAnEdit) {
    TestServer server(testing_support::WorkerServerSettings({PLUGIN_DIR}));
    testing_support::HttpClient client = server.Client();
    std::vector<double> totals;
    for (int r = 0; r < 60; ++r) {
        const json body{{"plugin", "Lirento"}, {"edits", {"table=" + std::to_string(50 + r % 15) + "%", "crown-angle=34deg"}}};
        auto result = client.Post("/api/stone", body.dump(), "application/json");
        ASSERT_TRUE(result && result->status == 200);
        // The first ten answers are skipped as warm-up, leaving 50 totals.
        if (r >= 10) totals.push_back(testing_support::ServerTimingTotal(result->get_header_value("Server-Timing")));
    }
    // The only check: the median total is above zero.
    EXPECT_GT(Percentile(totals, 0.5), 0.0);
    std::printf("[ measured ] an edit of Lirento, Server-Timing total: median %.3f ms, p90 %.3f ms\n",
                Percentile(totals, 0.5), Percentile(totals, 0.9));
}

}  // namespace
