// What a local client may send that no browser would: each request is
// answered (or its connection closed) within its bounds, and the next normal
// request is served. Slow and idle connections cost the others nothing, a
// header flood costs bounded memory, and a trace whose client leaves stops.
#include "optics/trace_cancel.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>

// Asio's scheduler, inlined here, trips GCC's -Wnull-dereference on a
// pointer it checks elsewhere.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#pragma GCC diagnostic pop

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace cutting::host;
using testing_support::SendRaw;
using testing_support::TestServer;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

serve::ServerSettings QuickLimits() {
    serve::ServerSettings settings = testing_support::WorkerServerSettings({PLUGIN_DIR});
    settings.http.headTimeout = std::chrono::milliseconds(1000);
    settings.http.bodyTimeout = std::chrono::milliseconds(1000);
    settings.http.idleTimeout = std::chrono::milliseconds(3000);
    settings.http.maxConnections = 64;
    return settings;
}

// A request nobody could object to, answered at once.
void ExpectServed(const TestServer& server, const std::string& after) {
    const auto sent = Clock::now();
    auto result = server.Client().Get("/api/plugins");
    ASSERT_TRUE(result) << "no answer after " << after;
    EXPECT_EQ(result->status, 200) << "after " << after;
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - sent).count(), 5.0) << "after " << after;
}

int StatusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

std::string Post(const std::string& path, const std::string& body, const std::string& type = "application/json") {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(HostileClients, EachRequestIsAnsweredAndTheServerServesOn) {
    TestServer server(QuickLimits());
    const std::string deepViews =
        R"({"plugin": "Tavolet", "size": 16, "views": )" + Repeated("[", 75000) + Repeated("]", 75000) + "}";
    const std::string multipart =
        "--b\r\nContent-Disposition: form-data; name=\"design\"\r\n\r\n{\"plugin\": \"Tavolet\"}\r\n--b--\r\n";
    struct Case {
        std::string name;
        std::string bytes;
        int status;
    };
    const Case cases[] = {
        {"views nested 75 000 deep", Post("/api/light", deepViews), 400},
        {"a malformed escape", "GET /%zz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"an escape that is not UTF-8", "GET /%ff HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"an escaped NUL", "GET /index.html%00 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"a request line that is not HTTP", "HELLO\r\n\r\n", 400},
        {"a header line of 1 MB", "GET / HTTP/1.1\r\nX: " + std::string(1 << 20, 'a'), 431},
        {"24 MB of tiny header lines", "GET / HTTP/1.1\r\n" + Repeated("X: a\r\n", 4u << 20), 431},
        {"200 header fields", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Repeated("X: a\r\n", 200) + "\r\n", 431},
        {"a body announced as 2 MiB",
         "POST /api/stone HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2097152\r\n\r\n{", 413},
        {"a multipart form", Post("/api/stone", multipart, "multipart/form-data; boundary=b"), 415},
    };
    for (const Case& c : cases) {
        const std::string answer = SendRaw(server.Port(), c.bytes, std::chrono::seconds(10));
        EXPECT_EQ(StatusOf(answer), c.status) << c.name << ": " << answer.substr(0, 200);
        EXPECT_EQ(answer.find("what()"), std::string::npos) << c.name;
        ExpectServed(server, c.name);
    }
}

TEST(HostileClients, PipelinedRequestsAreAnsweredInOrder) {
    TestServer server(QuickLimits());
    const std::string get = "GET /api/materials HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string missing = "GET /nothing-here HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string last = "GET /api/formats HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    const std::string answer = SendRaw(server.Port(), get + missing + last, std::chrono::seconds(10));
    std::vector<int> statuses;
    for (std::size_t at = answer.find("HTTP/1.1 "); at != std::string::npos; at = answer.find("HTTP/1.1 ", at + 1)) {
        statuses.push_back(StatusOf(answer.substr(at)));
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 404, 200}));
}

// Connections that send their head a byte at a time, and connections left
// open and idle, as browsers leave them: neither holds a thread, and the
// slow ones are closed at their head's deadline.
TEST(HostileClients, SlowAndIdleConnectionsDoNotDelayOthers) {
    TestServer server(QuickLimits());
    asio::io_context io;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.Port()));
    std::vector<std::unique_ptr<tcp::socket>> idle, slow;
    for (int i = 0; i < 150; ++i) {  // more than the server keeps open
        idle.push_back(std::make_unique<tcp::socket>(io));
        idle.back()->connect(endpoint);
    }
    for (int i = 0; i < 32; ++i) {
        slow.push_back(std::make_unique<tcp::socket>(io));
        slow.back()->connect(endpoint);
    }
    const auto began = Clock::now();
    const std::string head = "GET /api/plugins HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    int closedByServer = 0;
    for (std::size_t byte = 0; byte < head.size() && Clock::now() - began < std::chrono::seconds(4); ++byte) {
        for (auto& socket : slow) {
            boost::system::error_code error;
            asio::write(*socket, asio::buffer(&head[byte], 1), error);
        }
        ExpectServed(server, "slow and idle connections");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // Past the head's deadline (1 s here) the slow connections are closed.
    for (auto& socket : slow) {
        char byte = 0;
        boost::system::error_code error;
        socket->non_blocking(true);
        socket->read_some(asio::buffer(&byte, 1), error);
        if (error && error != asio::error::would_block) ++closedByServer;
    }
    EXPECT_EQ(closedByServer, 32);
}

// Under AddressSanitizer freed memory is held in quarantine: resident memory
// says nothing there.
#if defined(__SANITIZE_ADDRESS__)
#define CUTTING_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CUTTING_ASAN 1
#endif
#endif

#if defined(__linux__) && !defined(CUTTING_ASAN)
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

TEST(HostileClients, AHeaderFloodCostsBoundedMemory) {
    TestServer server(QuickLimits());
    ExpectServed(server, "starting");
    // Built before the measure begins: the client's own memory is not counted.
    const std::string manyLines = "GET / HTTP/1.1\r\n" + Repeated("X: a\r\n", 2u << 20);
    const std::string longLine = "GET / HTTP/1.1\r\nX: " + std::string(12u << 20, 'a');
    const long before = ResidentKiB();
    std::vector<std::thread> flooders;
    for (int i = 0; i < 4; ++i) {
        flooders.emplace_back([&] {
            SendRaw(server.Port(), manyLines, std::chrono::seconds(10));
            SendRaw(server.Port(), longLine, std::chrono::seconds(10));
        });
    }
    for (std::thread& flooder : flooders) flooder.join();
    ExpectServed(server, "the floods");
    // 96 MB were sent; a server that kept them would have grown by as much.
    const long grownMiB = (ResidentKiB() - before) / 1024;
    EXPECT_LT(grownMiB, 32) << "resident memory grew by " << grownMiB << " MiB";
}
#endif

TEST(HostileClients, ATraceWhoseClientLeavesStops) {
    serve::ServerSettings settings = QuickLimits();
    TestServer server(settings);
    const json body{{"plugin", "Lirento"}, {"size", 1024}, {"views", {"light", "colour"}}};
    const long long rowsBefore = optics::RowsTraced();
    {
        asio::io_context io;
        tcp::socket socket(io);
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.Port())));
        asio::write(socket, asio::buffer(Post("/api/light", body.dump())));
        const auto waitFrom = Clock::now();
        while (optics::RowsTraced() == rowsBefore && Clock::now() - waitFrom < std::chrono::seconds(30)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(optics::RowsTraced(), rowsBefore) << "the trace never began";
    }  // the client leaves
    // The trace stops within a row or two; then no more rows are traced.
    long long rows = optics::RowsTraced();
    const auto stopFrom = Clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long long now = optics::RowsTraced();
        if (now == rows) break;
        rows = now;
        ASSERT_LT(Clock::now() - stopFrom, std::chrono::seconds(10)) << "the trace goes on";
    }
    // The whole trace: a quarter of 1024 rows for each of four passes (the
    // stone has two mirrors), traced ahead of the rows or not.
    EXPECT_LT(rows - rowsBefore, 4 * 512) << "the trace ran to its end";
    ExpectServed(server, "the abandoned trace");
}

TEST(HostileClients, ANewerRequestWithTheSameKeyStopsTheEarlierOne) {
    TestServer server(QuickLimits());
    const json big{{"plugin", "Lirento"}, {"size", 1024}, {"views", {"light", "colour"}}};
    const testing_support::HttpHeaders key{{"X-Supersede-Key", "page-1:light"}};
    const long long rowsBefore = optics::RowsTraced();
    testing_support::HttpResult earlier;
    std::thread first([&] { earlier = server.Client().Post("/api/light", key, big.dump(), "application/json"); });
    while (optics::RowsTraced() == rowsBefore) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const json small{{"plugin", "Lirento"}, {"size", 32}};
    auto later = server.Client().Post("/api/light", key, small.dump(), "application/json");
    first.join();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->status, 200) << later->body;
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->status, 409) << earlier->body.substr(0, 200);
}

// Long work of every kind runs on the compute threads: with one request
// thread and one compute thread, a stone is answered while a look movie
// is still being made.
TEST(HostileClients, AStoneIsAnsweredWhileALookMovieIsMade) {
#if !CUTTING_HAVE_WEBP
    GTEST_SKIP() << "this build makes no movies (no libwebp)";
#endif
    serve::ServerSettings settings = QuickLimits();
    settings.threads = 1;
    settings.computeThreads = 1;
    TestServer server(settings);
    asio::io_context io;
    tcp::socket movie(io);
    movie.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.Port())));
    const json body{{"plugin", "Lirento"}, {"size", 256}, {"samples", 8}, {"frames", 48}};
    asio::write(movie, asio::buffer(Post("/api/look-movie", body.dump())));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto stone = server.Client().Post("/api/stone", json{{"plugin", "Lirento"}}.dump(), "application/json");
    ASSERT_TRUE(stone);
    EXPECT_EQ(stone->status, 200) << stone->body;
    EXPECT_EQ(movie.available(), 0u) << "the movie was answered first";
    movie.close();  // the client leaves: the movie stops
    ExpectServed(server, "the abandoned movie");
}

// A faceted ball: rows of 96 facets every `step` degrees over the crown
// and the pavilion, a girdle row and a table, each at distance 1.
std::string FacetedBall(int step) {
    std::string design = "GemCad 5.0\ng 96 0.0\ny 1 n\nI 2.42\nH a faceted ball\n";
    std::string indices;
    for (int i = 1; i <= 96; ++i) indices.append(" ").append(std::to_string(i));
    for (int angle = step; angle <= 90; angle += step) {
        for (const char* side : {"", "-"}) {
            if (angle == 90 && *side == '-') continue;  // one girdle row
            design.append("a ").append(side).append(std::to_string(angle)).append(".0 1.0").append(indices).append("\n");
        }
    }
    return design + "a 0.0 1.0 96\n";
}

TEST(HostileClients, WorkBeyondTheBoundIsRefusedBeforeItStarts) {
    TestServer server(QuickLimits());
    const std::string fine = FacetedBall(10);    // 17 rows: 1 633 facets
    const std::string many = FacetedBall(5);     // 35 rows: 3 361 facets
    struct Case {
        std::string name;
        std::string path;
        json body;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"too many facets for a stone", "/api/stone", json{{"design", many}}, 413, "at most 2000"},
        {"too many facets for a trace", "/api/light", json{{"design", many}, {"size", 16}}, 413, "at most 2000"},
        {"a trace past the work bound", "/api/light", json{{"design", fine}, {"size", 1024}}, 413, "command line"},
        {"a design within the bounds", "/api/stone", json{{"design", fine}}, 200, ""},
    };
    for (const Case& c : cases) {
        const auto sent = Clock::now();
        auto result = server.Client().Post(c.path, c.body.dump(), "application/json");
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name << ": " << result->body.substr(0, 300);
        EXPECT_NE(result->body.find(c.says), std::string::npos) << c.name << ": " << result->body.substr(0, 300);
        if (c.status == 413) {
            EXPECT_LT(std::chrono::duration<double>(Clock::now() - sent).count(), 10.0) << c.name << ": refused late";
        }
    }
}

}  // namespace
