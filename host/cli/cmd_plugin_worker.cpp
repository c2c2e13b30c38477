// plugin-worker PLUGIN: hidden from --help. The server starts this program so
// to call one plug-in in a process of its own (see worker/plugin_worker.hpp).
#include "cli/commands.hpp"
#include "worker/plugin_worker.hpp"

#include <memory>
#include <string>

namespace cutting::host::cli {

void AddPluginWorkerCommand(CLI::App& app) {
    auto plugin = std::make_shared<std::string>();
    CLI::App* command = app.add_subcommand("plugin-worker", "Answer a server's calls of one plug-in over stdin/stdout");
    command->group("");  // not listed: only the server starts it
    command->add_option("plugin", *plugin, "the plug-in file")->required();
    command->callback([plugin] { throw Exit{worker::RunPluginWorker(*plugin)}; });
}

namespace {
const bool kRegistered = RegisterCommand(200, AddPluginWorkerCommand);
}

}  // namespace cutting::host::cli
