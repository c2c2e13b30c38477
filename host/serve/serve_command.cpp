// serve [--port 8080] [--plugins DIR]... [--open] [--listen ADDRESS]: the
// workbench in a browser. Serves the page and its JSON API on 127.0.0.1
// until stopped (Ctrl+C).
#include "cli/commands.hpp"
#include "core/errors.hpp"
#include "core/plugin_locator.hpp"
#include "serve/open_in_browser.hpp"
#include "serve/workbench_server.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cutting::host::cli {

namespace {

constexpr const char* kLoopback = "127.0.0.1";

struct ServeOptions {
    int port = 8080;
    std::vector<std::string> pluginFolders;
    bool open = false;
    std::string listen = kLoopback;
};

void Serve(const ServeOptions& options) {
    serve::ServerSettings settings;
    for (const std::string& folder : options.pluginFolders) {
        // Every --plugins folder is checked before the server is built. These folders go ahead of
        // the usual plug-in folders, which are appended next.
        if (!std::filesystem::is_directory(folder)) throw InputError("--plugins: no folder '" + folder + "'");
        settings.pluginFolders.emplace_back(folder);
    }
    for (const std::filesystem::path& folder : PluginFolders()) settings.pluginFolders.push_back(folder);

    serve::WorkbenchServer server(settings);
    int port = 0;
    try {
        port = server.Bind(options.listen, options.port);
    } catch (const std::runtime_error& error) {
        // A bind failure is rethrown as an InputError that adds a hint about the port.
        throw InputError(std::string(error.what()) + " (is the port in use? --port 0 takes any free one)");
    }
    if (options.listen != kLoopback) {
        fmt::print(stderr,
                   "cutting-host: warning: listening on {}, not only on this machine: anyone who can reach it "
                   "can use the workbench and its plug-ins\n",
                   options.listen);
    }
    std::string host = options.listen == "0.0.0.0" ? kLoopback : options.listen;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";  // an IPv6 address
    const std::string url = fmt::format("http://{}:{}/", host, port);
    fmt::print("cutting-host serve: {} plug-in(s); open {} in a browser (Ctrl+C stops)\n",
               server.Shelf().Plugins().size(), url);
    // Flushed because Run blocks from here on: without it, a buffered stdout (a pipe, say) could
    // hold the URL back until the server stops.
    std::fflush(stdout);
    if (options.open && !serve::OpenInBrowser(url)) {
        fmt::print(stderr, "cutting-host: cannot start a browser; open {} yourself\n", url);
    }
    if (!server.Run()) throw InputError("serving on " + url + " failed");
}

}  // namespace

void AddServeCommand(CLI::App& app) {
    // Shared because CLI11 binds the options to these fields and the callback runs after
    // AddServeCommand has returned; the lambda's copy keeps them alive.
    auto options = std::make_shared<ServeOptions>();
    CLI::App* command = app.add_subcommand(
        "serve", "Serve the workbench to a browser: a 3-D stone with sliders, its verdict, measures and downloads");
    command->add_option("--port", options->port, "port to listen on (default 8080; 0 takes any free port)")
        ->check(CLI::Range(0, 65535));
    command->add_option("--plugins", options->pluginFolders,
                        "folders to offer plug-ins from, before the usual plug-in folders")
        ->expected(1, -1);
    command->add_flag("--open", options->open, "open the page in the desktop's browser");
    command->add_option("--listen", options->listen,
                        "address to listen on instead of 127.0.0.1 (opens the workbench to others)");
    command->callback([options] { Serve(*options); });
}

namespace {
// Registered by the initialiser of this namespace-scope constant, during static initialisation.
const bool kRegistered = RegisterCommand(90, AddServeCommand);
}

}  // namespace cutting::host::cli
