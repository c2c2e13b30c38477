// The workbench as an HTTP server: the page and the JSON API over the
// plug-ins of the given folders. Requests are served on a pool of threads;
// each works on its own stone, so requests on different stones run at once.
//
//   WorkbenchServer server({.pluginFolders = PluginFolders()});
//   const int port = server.Bind("127.0.0.1", 0);   // 0: any free port
//   server.Run();                                    // until Stop()
#pragma once

#include "serve/plugin_shelf.hpp"
#include "serve/router.hpp"

#include <httplib.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cutting::host::serve {

struct ServerSettings {
    std::vector<std::filesystem::path> pluginFolders;
    std::size_t threads = 16;               // enough for 8 clients and a browser's connections
    std::size_t maxBodyBytes = 1u << 20;    // larger bodies are answered 413
};

class WorkbenchServer {
public:
    explicit WorkbenchServer(const ServerSettings& settings);
    WorkbenchServer(const WorkbenchServer&) = delete;
    WorkbenchServer& operator=(const WorkbenchServer&) = delete;

    const PluginShelf& Shelf() const { return shelf_; }

    // Binds the listening socket; returns the port (the chosen one for 0).
    // Throws std::runtime_error when the address cannot be bound.
    int Bind(const std::string& address, int port);

    // Serves until Stop(); returns false when serving failed.
    bool Run();

    // Safe to call from another thread.
    void Stop();

private:
    PluginShelf shelf_;
    Router router_;
    httplib::Server http_;
    // The background optimisations, where they are built: last, so that
    // they are finished before the plug-ins and the router go.
    std::shared_ptr<void> optimizeJobs_;
};

}  // namespace cutting::host::serve
