// The workbench as an HTTP server: the page and the JSON API over the
// plug-ins of the given folders. Connections are read and written by one
// thread (serve/http_server.hpp); requests run on two pools: light traces
// and sweeps on a compute pool sized to the processors, everything else
// (stones, the catalogue, downloads, the page) on a pool of its own, so a
// stone never waits behind a trace. A full pool queue answers 503.
// Plug-ins run in worker processes (see worker/plugin_workers.hpp): a crash
// answers 502, a hang 504, and the server goes on.
//
// A request that carries an X-Supersede-Key header replaces the running
// request with the same key: the earlier one stops its work (and answers 409).
//
//   WorkbenchServer server({.pluginFolders = PluginFolders()});
//   const int port = server.Bind("127.0.0.1", 0);   // 0: any free port
//   server.Run();                                    // until Stop()
#pragma once

#include "serve/http_server.hpp"
#include "serve/plugin_shelf.hpp"
#include "serve/request_guard.hpp"
#include "serve/router.hpp"
#include "serve/work_pool.hpp"
#include "worker/plugin_workers.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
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
    HttpLimits http;                         // connections, deadlines, head and body sizes
    std::size_t threads = 16;                // for stones, the catalogue, downloads and the page
    std::size_t computeThreads = DefaultComputeThreads();  // for light traces, sweeps, look movies and rankings
    std::size_t maxQueued = 64;              // requests waiting for the first pool; beyond: 503
    std::size_t maxQueuedCompute = 16;       // requests waiting for the compute pool; beyond: 503
    int listenBacklog = 512;                 // connections the kernel queues before they are accepted
    std::chrono::milliseconds abandonJobsAfter{60000};  // optimisations nobody asks about are cancelled
    std::optional<std::filesystem::path> library;       // the design library's file; none: no library routes

    // One per processor.
    static std::size_t DefaultComputeThreads();
};

class WorkbenchServer {
public:
    explicit WorkbenchServer(const ServerSettings& settings);
    ~WorkbenchServer();
    WorkbenchServer(const WorkbenchServer&) = delete;
    WorkbenchServer& operator=(const WorkbenchServer&) = delete;

    const PluginShelf& Shelf() const { return shelf_; }

    // Binds the listening socket; returns the port (the chosen one for 0).
    // Requests must name `address` or another of the server's own names as
    // their Host. Throws std::runtime_error when the address cannot be bound.
    int Bind(const std::string& address, int port);

    // Serves until Stop(); returns false when serving failed.
    bool Run();

    // Stops serving: every running request and optimisation is told to stop,
    // every connection closed. Safe to call from another thread.
    void Stop();

private:
    void Serve(const Request& request, Response& response, const CancelFlag& cancel);
    bool Schedule(const Request& request, const CancelFlag& cancel, std::function<void()> run);

    PluginShelf shelf_;
    Router router_;
    std::vector<std::string> allowedHosts_;
    std::optional<RequestGuard> guard_;  // set by Bind
    int listenBacklog_;
    std::mutex supersedeMutex_;
    std::map<std::string, std::weak_ptr<std::atomic<bool>>> running_;  // by X-Supersede-Key
    WorkPool quickPool_;
    WorkPool computePool_;
    HttpServer http_;
    // The background optimisations, where they are built: last, so that
    // they are finished before the plug-ins and the router go.
    std::shared_ptr<void> optimizeJobs_;
};

}  // namespace cutting::host::serve
