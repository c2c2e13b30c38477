// A plug-in as the server uses it: loaded in worker processes only. Its
// cuttings are described by a worker; its stones call their entry points
// through the workers, so a crash or a hang ends a worker, never the caller.
#pragma once

#include "core/plugin.hpp"
#include "worker/plugin_workers.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cutting::host::worker {

struct WorkerPlugin {
    std::shared_ptr<const Plugin> plugin;  // Elsewhere: Calls() go to the workers
    std::vector<Cutting> cuttings;         // in the plug-in's list order
};

// Starts the plug-in's first worker and asks it for the cuttings. Throws
// LoadError for a file that is no usable plug-in and PluginCallError when the
// worker crashes or hangs while describing it.
WorkerPlugin OpenInWorkers(const std::string& name, const std::filesystem::path& path, const WorkerSettings& settings);

}  // namespace cutting::host::worker
