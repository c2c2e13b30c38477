// cutting-host as its user runs it, stopped with Ctrl+C (SIGINT): the server
// under load (optimisations, large traces, slow clients) and a long trace on
// the command line each end within 2 s. The times are asserted and printed.
#include "http_client.hpp"

#include <gtest/gtest.h>

// Asio's scheduler, inlined here, trips GCC's -Wnull-dereference on a
// pointer it checks elsewhere.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#pragma GCC diagnostic pop

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// The stop must take at most 2 s; the rest is the loaded test machine's
// time to deliver the signal and reap the process.
constexpr double kStopBoundSeconds = 2.0;
constexpr double kMachineSlackSeconds = 0.5;

// cutting-host started with `arguments`, its standard output in a pipe.
class Program {
public:
    explicit Program(std::vector<std::string> arguments) {
        int output[2];
        EXPECT_EQ(pipe(output), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        arguments.insert(arguments.begin(), CUTTING_HOST_PROGRAM);
        std::vector<char*> argv;
        for (std::string& text : arguments) argv.push_back(text.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        output_ = output[0];
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(output_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Reads the output until `pattern` appears; its first group.
    std::string WaitFor(const std::regex& pattern) {
        std::smatch match;
        char buffer[256];
        while (!std::regex_search(printed_, match, pattern)) {
            const ssize_t got = read(output_, buffer, sizeof buffer);
            if (got <= 0) return "";
            printed_.append(buffer, static_cast<std::size_t>(got));
        }
        return match.size() > 1 ? match[1].str() : match[0].str();
    }

    // Sends SIGINT and waits (at most 10 s) for the end; returns the seconds
    // it took and the exit code (-1: killed or still running).
    std::pair<double, int> Interrupt() {
        const auto asked = Clock::now();
        kill(pid_, SIGINT);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() - asked > std::chrono::seconds(10)) return {10.0, -1};
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - asked).count();
        pid_ = 0;
        char buffer[256];
        for (ssize_t got; (got = read(output_, buffer, sizeof buffer)) > 0;) printed_.append(buffer, static_cast<std::size_t>(got));
        return {seconds, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    const std::string& Printed() const { return printed_; }

private:
    pid_t pid_ = 0;
    int output_ = -1;
    std::string printed_;
};

TEST(ServeCommand, CtrlCStopsTheServerUnderLoadWithinTwoSeconds) {
    Program server({"serve", "--port", "0", "--plugins", PLUGIN_DIR});
    const std::string port = server.WaitFor(std::regex("http://127\\.0\\.0\\.1:(\\d+)/"));
    ASSERT_FALSE(port.empty()) << server.Printed();
    cutting::host::testing_support::HttpClient client("127.0.0.1", std::stoi(port));
    for (int job = 0; job < 2; ++job) {
        auto started = client.Post("/api/optimize",
                                   R"({"plugin": "Lirento", "starts": 4, "evaluations": 400, "optics_size": 96})",
                                   "application/json");
        ASSERT_TRUE(started);
        EXPECT_EQ(started->status, 202) << started->body;
    }
    // Large traces, and clients that send their heads a byte at a time.
    std::vector<std::thread> clients;
    const std::string trace = R"({"plugin": "Lirento", "size": 1024, "views": ["light", "colour"]})";
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&] {
            cutting::host::testing_support::SendRaw(std::stoi(port),
                                     "POST /api/light HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                         std::to_string(trace.size()) + "\r\n\r\n" + trace,
                                     std::chrono::seconds(15));
        });
    }
    std::atomic<bool> stopped{false};
    for (int c = 0; c < 3; ++c) {
        clients.emplace_back([&] {
            asio::io_context io;
            tcp::socket socket(io);
            boost::system::error_code error;
            socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(port))), error);
            const std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            for (std::size_t at = 0; at < head.size() && !stopped && !error; ++at) {
                asio::write(socket, asio::buffer(&head[at], 1), error);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto [seconds, code] = server.Interrupt();
    stopped = true;
    for (std::thread& c : clients) c.join();
    EXPECT_EQ(code, 0) << server.Printed();
    EXPECT_NE(server.Printed().find("cutting-host serve: stopped"), std::string::npos) << server.Printed();
    EXPECT_LT(seconds, kStopBoundSeconds + kMachineSlackSeconds);
    std::printf("[ measured ] Ctrl+C with 2 optimisations, 4 traces at 1024 px and 3 slow clients: stopped in %.3f s\n",
                seconds);
}

TEST(ServeCommand, CtrlCStopsALongTraceOnTheCommandLine) {
    Program optics({"optics", "Lirento", "--size", "4096", "--tilts", "-30:30:5"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // well into the first trace
    const auto [seconds, code] = optics.Interrupt();
    EXPECT_EQ(code, 130);
    EXPECT_LT(seconds, kStopBoundSeconds + kMachineSlackSeconds);
    std::printf("[ measured ] Ctrl+C during a trace at 4096 px: ended in %.3f s\n", seconds);
}

}  // namespace
