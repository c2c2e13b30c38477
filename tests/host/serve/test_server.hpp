// A workbench server for one test: in this process on an ephemeral port of
// 127.0.0.1, calling its plug-ins through worker processes of the built
// cutting-host, as `cutting-host serve` does.
#pragma once

#include "serve/workbench_server.hpp"

#include "http_client.hpp"
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cutting::host::testing_support {

inline serve::ServerSettings WorkerServerSettings(std::vector<std::filesystem::path> folders) {
    serve::ServerSettings settings;
    settings.pluginFolders = std::move(folders);
    settings.workers.program = CUTTING_HOST_PROGRAM;
    return settings;
}

class TestServer {
public:
    explicit TestServer(const serve::ServerSettings& settings)
        : server_(std::make_unique<serve::WorkbenchServer>(settings)),
          port_(server_->Bind("127.0.0.1", 0)),
          thread_([this] { server_->Run(); }) {}
    ~TestServer() { Stop(); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const { return port_; }

    testing_support::HttpClient Client() const {
        testing_support::HttpClient client("127.0.0.1", port_);
        client.set_read_timeout(60, 0);
        return client;
    }

    // Stops serving and drops the server (its jobs and workers); returns how long that took.
    std::chrono::duration<double> Stop() {
        const auto began = std::chrono::steady_clock::now();
        if (server_) {
            server_->Stop();
            thread_.join();
            server_.reset();
        }
        return std::chrono::steady_clock::now() - began;
    }

private:
    std::unique_ptr<serve::WorkbenchServer> server_;
    int port_;
    std::thread thread_;
};

// The total of a Server-Timing header, in milliseconds; -1 without one.
inline double ServerTimingTotal(const std::string& header) {
    const auto at = header.find("total;dur=");
    return at == std::string::npos ? -1.0 : std::stod(header.substr(at + 10));
}

}  // namespace cutting::host::testing_support
