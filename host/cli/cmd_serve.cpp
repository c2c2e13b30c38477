// serve [--port 8080] [--plugins DIR]... [--open] [--listen ADDRESS]
// [--allow-host NAME]... [--plugin-timeout SECONDS]: the workbench in a
// browser. Serves the page and its JSON API on 127.0.0.1 until stopped
// (Ctrl+C), calling the plug-ins in worker processes of this program.
#include "cli/commands.hpp"
#include "core/dynamic_library.hpp"
#include "core/errors.hpp"
#include "core/plugin_locator.hpp"
#include "serve/open_in_browser.hpp"
#include "serve/workbench_server.hpp"
#ifdef CUTTING_SERVE_LIBRARY
#include "library/library_store.hpp"
#endif

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cutting::host::cli {

namespace {

// The default --listen address. It is also compared against --listen to decide whether to warn.
constexpr const char* kLoopback = "127.0.0.1";

struct ServeOptions {
    int port = 8080;
    std::vector<std::string> pluginFolders;
    bool open = false;
    std::string listen = kLoopback;
    std::vector<std::string> allowedHosts;
    double pluginTimeoutSeconds = 10.0;
    std::optional<std::string> library;
};

// Written only by the signal handler and read by the watcher thread and by Serve after Run
// returns.
std::atomic<bool> stopAsked{false};

// The handler only sets the flag. Stopping the server is left to the watcher thread.
extern "C" void AskToStop(int) { stopAsked = true; }

// How long an orderly stop may take before the process ends regardless (a
// plug-in call that does not return, say).
constexpr std::chrono::milliseconds kStopGrace{1500};

// Ctrl+C (and a polite kill) stops the server: every running request,
// trace and optimisation is told to stop, not waited for, and every
// connection is closed; what has not ended after kStopGrace is left behind
// as the process exits.
class StopOnSignal {
public:
    // The watcher polls every 50 ms. When a stop is asked, it calls server.Stop, then starts a
    // detached thread that sleeps kStopGrace and calls std::_Exit(0). That thread ends the process
    // without destructors even if Run never returns. The signal handlers are installed after the
    // watcher starts.
    explicit StopOnSignal(serve::WorkbenchServer& server)
        : watcher_([this, &server] {
              while (!done_) {
                  if (stopAsked) {
                      server.Stop();
                      std::thread([] {
                          std::this_thread::sleep_for(kStopGrace);
                          fmt::print("cutting-host serve: stopped\n");
                          std::fflush(stdout);
                          std::_Exit(0);
                      }).detach();
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {
        std::signal(SIGINT, AskToStop);
        std::signal(SIGTERM, AskToStop);
    }
    // Setting done_ and joining ends the polling once Run has returned. If a stop was asked, the
    // watcher has already returned.
    ~StopOnSignal() {
        done_ = true;
        watcher_.join();
    }
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

private:
    // Declared before watcher_, so it is initialised before the thread that reads it starts.
    std::atomic<bool> done_{false};
    std::thread watcher_;
};

void Serve(const ServeOptions& options) {
    serve::ServerSettings settings;
    // Folders given with --plugins are checked to exist and come first, ahead of the usual
    // PluginFolders.
    for (const std::string& folder : options.pluginFolders) {
        if (!std::filesystem::is_directory(folder)) throw InputError("--plugins: no folder '" + folder + "'");
        settings.pluginFolders.emplace_back(folder);
    }
    for (const std::filesystem::path& folder : PluginFolders()) settings.pluginFolders.push_back(folder);
    // Workers are started from this same executable.
    settings.workers.program = ExecutablePath();
    if (settings.workers.program.empty()) throw LoadError("cannot tell which program runs, to start plug-in workers");
    // Seconds become rounded milliseconds: 0.05 gives 50 ms and 2.5 gives 2500 ms.
    settings.workers.timeout =
        std::chrono::milliseconds(static_cast<long long>(std::llround(options.pluginTimeoutSeconds * 1000.0)));
    // At least 4 workers, or one per hardware thread if there are more. A hardware_concurrency of
    // 0 still gives 4.
    settings.workers.maxWorkers = std::max(4u, std::thread::hardware_concurrency());
    settings.allowedHosts = options.allowedHosts;
#ifdef CUTTING_SERVE_LIBRARY
    settings.library = options.library ? std::filesystem::path(*options.library) : library::Library::DefaultPath();
#endif

    serve::WorkbenchServer server(settings);
    int port = 0;
    try {
        // Bind returns the port actually bound, which differs from options.port when --port 0 was
        // given.
        port = server.Bind(options.listen, options.port);
    } catch (const std::runtime_error& error) {
        throw InputError(std::string(error.what()) + " (is the port in use? --port 0 takes any free one)");
    }
    if (options.listen != kLoopback) {
        fmt::print(stderr,
                   "cutting-host: warning: listening on {}, not only on this machine: anyone who can reach it "
                   "can use the workbench and its plug-ins (by the names given with --allow-host)\n",
                   options.listen);
    }
    // A wildcard listen address is shown as the loopback address in the URL. An IPv6 address is
    // bracketed: "::1" becomes "[::1]".
    std::string host = options.listen == "0.0.0.0" ? kLoopback : options.listen;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";  // an IPv6 address
    const std::string url = fmt::format("http://{}:{}/", host, port);
    fmt::print("cutting-host serve: {} plug-in(s); open {} in a browser (Ctrl+C stops)\n",
               server.Shelf().Plugins().size(), url);
    // Flushed so the URL appears at once even when stdout is a pipe.
    std::fflush(stdout);
    if (options.open && !serve::OpenInBrowser(url)) {
        fmt::print(stderr, "cutting-host: cannot start a browser; open {} yourself\n", url);
    }
    bool served = false;
    {
        // The inner scope joins the watcher as soon as Run returns.
        StopOnSignal stopOnSignal(server);
        served = server.Run();
    }
    // A Run that fails after Ctrl+C is not reported as an error.
    if (!served && !stopAsked) throw InputError("serving on " + url + " failed");
    fmt::print("cutting-host serve: stopped\n");
}

}  // namespace

void AddServeCommand(CLI::App& app) {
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
    command->add_option("--allow-host", options->allowedHosts,
                        "a further name the server answers to (requests naming others are refused)")
        ->expected(1, -1);
#ifdef CUTTING_SERVE_LIBRARY
    command->add_option("--library", options->library,
                        "the design library the Library panel shows (default $XDG_DATA_HOME/cutting-host/library.sqlite)");
#endif
    command->add_option("--plugin-timeout", options->pluginTimeoutSeconds,
                        "seconds a plug-in call may take before its worker is stopped (default 10)")
        ->check(CLI::Range(0.05, 3600.0));
    command->callback([options] { Serve(*options); });
}

namespace {
const bool kRegistered = RegisterCommand(90, AddServeCommand);
}

}  // namespace cutting::host::cli
