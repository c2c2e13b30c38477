/*
 * Loads each discovered plug-in once, either in worker processes or in this process, and keeps its
 * name, path, cuttings and any load error. Request handlers look plug-ins up by name through Find
 * and cuttings by id through FindCutting, and a miss becomes a 404.
 */
#include "serve/plugin_shelf.hpp"

#include "core/errors.hpp"
#include "core/plugin_locator.hpp"
#include "serve/api_error.hpp"
#include "core/errors.hpp"
#include "worker/worker_plugin.hpp"


namespace cutting::host::serve {

namespace {

ShelvedPlugin Shelve(const std::filesystem::path& path, const worker::WorkerSettings& workers) {
    ShelvedPlugin shelved;
    shelved.path = path;
    shelved.name = path.stem().string();
    // Only these two errors are caught; the entry then stays on the shelf without a plug-in, so
    // Find can say why it is unusable.
    try {
        if (!workers.program.empty()) {
            worker::WorkerPlugin opened = worker::OpenInWorkers(shelved.name, path, workers);
            shelved.cuttings = std::move(opened.cuttings);
            shelved.plugin = std::move(opened.plugin);
        } else {
            auto plugin = Plugin::Load(path.string());
            for (CuttingId id : plugin->CuttingIds()) shelved.cuttings.push_back(plugin->Describe(id));
            shelved.plugin = std::move(plugin);
        }
    } catch (const LoadError& error) {
        // Cleared because Describe may have added some cuttings before a later call threw.
        shelved.cuttings.clear();
        shelved.error = error.what();
    } catch (const PluginCallError& error) {
        shelved.cuttings.clear();
        shelved.error = error.what();
    }
    return shelved;
}

}  // namespace

PluginShelf::PluginShelf(const std::vector<std::filesystem::path>& folders, const worker::WorkerSettings& workers) {
    // DiscoverPlugins keeps the first file of each name.
    for (const std::filesystem::path& path : DiscoverPlugins(folders)) plugins_.push_back(Shelve(path, workers));
}

const ShelvedPlugin& PluginShelf::Find(std::string_view name) const {
    for (const ShelvedPlugin& shelved : plugins_) {
        if (shelved.name == name) {
            // A plug-in that exists but failed to load answers with its stored error, not with "no
            // plug-in".
            if (!shelved.plugin) throw ApiError(kNotFound, "plug-in '" + shelved.name + "' is unusable: " + shelved.error);
            return shelved;
        }
    }
    throw ApiError(kNotFound, "no plug-in '" + std::string(name) + "'");
}

const Cutting& FindCutting(const ShelvedPlugin& plugin, int id) {
    // Id 0 picks the first listed cutting. With no cuttings it falls through to the search and is
    // refused like any other id.
    if (id == 0 && !plugin.cuttings.empty()) return plugin.cuttings.front();
    for (const Cutting& cutting : plugin.cuttings) {
        if (cutting.id == id) return cutting;
    }
    throw ApiError(kNotFound, "plug-in '" + plugin.name + "' offers no cutting " + std::to_string(id));
}

}  // namespace cutting::host::serve
