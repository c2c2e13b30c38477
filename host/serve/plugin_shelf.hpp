// The plug-ins a server offers, described once when it starts and named by
// their file name without suffix ("Lirento"). Clients choose among these
// only: a request never makes the server load a file of its choosing. With
// a worker program, each plug-in is loaded in its worker processes only.
#pragma once

#include "core/plugin.hpp"
#include "worker/plugin_workers.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::serve {

struct ShelvedPlugin {
    std::string name;                      // "Lirento"
    std::filesystem::path path;
    std::shared_ptr<const Plugin> plugin;  // null when it could not be used
    std::vector<Cutting> cuttings;         // in the plug-in's list order
    std::string error;                     // why it cannot be used
};

class PluginShelf {
public:
    // Every plug-in in `folders`, in order; the first file of each name counts.
    // With an empty workers.program, the plug-ins are loaded in this process.
    PluginShelf(const std::vector<std::filesystem::path>& folders, const worker::WorkerSettings& workers = {});

    const std::vector<ShelvedPlugin>& Plugins() const { return plugins_; }

    // The usable plug-in of that name; throws ApiError 404.
    const ShelvedPlugin& Find(std::string_view name) const;

private:
    std::vector<ShelvedPlugin> plugins_;
};

// The cutting with identifier `id` (0: the first listed); throws ApiError 404.
const Cutting& FindCutting(const ShelvedPlugin& plugin, int id);

}  // namespace cutting::host::serve
