// cutting-host serve as its user runs it: Ctrl+C (SIGINT) stops it promptly
// with an optimisation running, which is cancelled, not waited for. The time
// it takes is printed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

TEST(ServeCommand, CtrlCStopsTheServerWithAnOptimisationRunning) {
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<std::string> texts{CUTTING_HOST_PROGRAM, "serve", "--port", "0", "--plugins", PLUGIN_DIR};
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);

    std::string printed;
    std::smatch port;
    const std::regex address("http://127\\.0\\.0\\.1:(\\d+)/");
    char buffer[256];
    while (!std::regex_search(printed, port, address)) {
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        ASSERT_GT(got, 0) << "no address printed: " << printed;
        printed.append(buffer, static_cast<std::size_t>(got));
    }
    httplib::Client client("127.0.0.1", std::stoi(port[1].str()));
    auto started = client.Post("/api/optimize", R"({"plugin": "Lirento", "starts": 4, "evaluations": 400, "optics_size": 96})",
                               "application/json");
    ASSERT_TRUE(started);
    EXPECT_EQ(started->status, 202) << started->body;
    const auto stopAsked = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(pid, SIGINT), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopAsked).count();
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<std::size_t>(got));
    close(output[0]);
    ASSERT_TRUE(WIFEXITED(status)) << printed;
    EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
    EXPECT_NE(printed.find("cutting-host serve: stopped"), std::string::npos) << printed;
    std::printf("[ measured ] Ctrl+C with an optimisation running: stopped in %.3f s\n", seconds);
}

}  // namespace
