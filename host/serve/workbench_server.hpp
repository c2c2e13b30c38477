// The workbench as an HTTP server: the page and the JSON API over the
// plug-ins of the given folders. Requests are served on a pool of threads;
// each works on its own stone, so requests on different stones run at once.
// Plug-ins run in worker processes (see worker/plugin_workers.hpp): a crash
// answers 502, a hang 504, and the server goes on.
//
//   WorkbenchServer server({.pluginFolders = PluginFolders()});
//   const int port = server.Bind("127.0.0.1", 0);   // 0: any free port
//   server.Run();                                    // until Stop()
#pragma once

#include "serve/plugin_shelf.hpp"
#include "serve/request_guard.hpp"
#include "serve/router.hpp"
#include "worker/plugin_workers.hpp"

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::serve {

struct ServerSettings {
    std::vector<std::filesystem::path> pluginFolders;
    // How plug-ins are called: in worker processes of workers.program; with
    // no program given, in this process (a crash in a plug-in ends it).
    worker::WorkerSettings workers;
    std::vector<std::string> allowedHosts;  // names the server answers to besides its own
    std::size_t threads = DefaultThreadCount();
    std::size_t maxBodyBytes = 1u << 20;    // larger bodies are answered 413
    int listenBacklog = 512;                // connections the kernel queues before they are served
    std::chrono::milliseconds abandonJobsAfter{60000};  // optimisations nobody asks about are cancelled
    std::optional<std::filesystem::path> library;       // the design library's file; none: no library routes

    // Eight per processor, at least 32: requests mostly wait for a plug-in
    // worker or a client, and 64 clients opening a connection each must not
    // queue behind a browser's idle ones.
    static std::size_t DefaultThreadCount();
};

class WorkbenchServer {
public:
    explicit WorkbenchServer(const ServerSettings& settings);
    WorkbenchServer(const WorkbenchServer&) = delete;
    WorkbenchServer& operator=(const WorkbenchServer&) = delete;

    const PluginShelf& Shelf() const { return shelf_; }

    // Binds the listening socket; returns the port (the chosen one for 0).
    // Requests must name `address` or another of the server's own names as
    // their Host. Throws std::runtime_error when the address cannot be bound.
    int Bind(const std::string& address, int port);

    // Serves until Stop(); returns false when serving failed.
    bool Run();

    // Safe to call from another thread.
    void Stop();

private:
    void Serve(const httplib::Request& request, httplib::Response& response, std::string body) const;

    PluginShelf shelf_;
    Router router_;
    std::vector<std::string> allowedHosts_;
    std::optional<RequestGuard> guard_;  // set by Bind
    int listenBacklog_;
    int listeningSocket_ = -1;
    httplib::Server http_;
    // The background optimisations, where they are built: last, so that
    // they are finished before the plug-ins and the router go.
    std::shared_ptr<void> optimizeJobs_;
};

}  // namespace cutting::host::serve
