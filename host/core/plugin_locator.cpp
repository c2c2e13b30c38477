/*
 * Finds plug-in library files. The folder list comes from CUTTING_PLUGIN_PATH, then from folders
 * near the program, keeping only folders that exist, once each in normal form. LocatePlugin takes
 * an existing file path as given. Otherwise it searches a bare name, with and without the
 * platform's library suffix, folder by folder. DiscoverPlugins lists library files per folder in
 * sorted order, and skips any file name already found in an earlier folder.
 */
#include "core/plugin_locator.hpp"

#include "core/dynamic_library.hpp"
#include "core/errors.hpp"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string_view>

namespace cutting::host {

namespace fs = std::filesystem;

namespace {

// Empty items are skipped, so "a::b:" with ':' gives a and b.
std::vector<fs::path> SplitPathList(std::string_view list) {
    std::vector<fs::path> folders;
    const char separator = PathListSeparator();
    while (!list.empty()) {
        const size_t end = list.find(separator);
        const std::string_view item = list.substr(0, end);
        if (!item.empty()) folders.emplace_back(std::string(item));
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return folders;
}

// Errors count as "not a file" instead of throwing.
bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string Joined(const std::vector<fs::path>& folders) {
    std::string text;
    for (const fs::path& folder : folders) {
        if (!text.empty()) text += ", ";
        text += folder.string();
    }
    return text.empty() ? "no plug-in folders" : text;
}

}  // namespace

std::vector<fs::path> PluginFolders() {
    std::vector<fs::path> candidates;
    if (const char* list = std::getenv("CUTTING_PLUGIN_PATH")) candidates = SplitPathList(list);
    const fs::path exeDir = ExecutableDirectory();
    if (!exeDir.empty()) {
#if defined(_WIN32)
        // An installed Windows workbench keeps its plug-ins beside the program.
        candidates.push_back(exeDir);
#endif
        // For a program in /opt/x/bin this adds /opt/x/plugins and /opt/x/lib/cutting-plugins.
        candidates.push_back(exeDir.parent_path() / "plugins");
        candidates.push_back(exeDir.parent_path() / "lib" / "cutting-plugins");
    }
    std::vector<fs::path> folders;
    for (const fs::path& candidate : candidates) {
        if (!IsFolder(candidate)) continue;
        const fs::path normal = candidate.lexically_normal();
        if (std::find(folders.begin(), folders.end(), normal) == folders.end()) folders.push_back(normal);
    }
    return folders;
}

fs::path LocatePlugin(const std::string& name) {
    if (name.empty()) throw LoadError("empty plug-in name");
    const fs::path given(name);
    if (IsFile(given)) return given;
    // A name that includes a folder is taken as a path and is not searched for.
    if (given.has_parent_path()) throw LoadError("no such plug-in file: '" + name + "'");

    std::vector<fs::path> fileNames{given};
    // "Lirento" tries Lirento, then Lirento plus the suffix, in each folder before the next.
    if (given.extension() != SharedLibrarySuffix()) fileNames.push_back(fs::path(name + SharedLibrarySuffix()));
    const std::vector<fs::path> folders = PluginFolders();
    for (const fs::path& folder : folders) {
        for (const fs::path& fileName : fileNames) {
            if (IsFile(folder / fileName)) return folder / fileName;
        }
    }
    throw LoadError("no plug-in '" + name + "' in " + Joined(folders));
}

std::vector<fs::path> DiscoverPlugins() { return DiscoverPlugins(PluginFolders()); }

std::vector<fs::path> DiscoverPlugins(const std::vector<fs::path>& folders) {
    std::vector<fs::path> found;
    std::set<fs::path> seenNames;
    for (const fs::path& folder : folders) {
        std::vector<fs::path> inFolder;
        std::error_code error;
        // A folder that cannot be read sets error and yields no entries.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.path().extension() == SharedLibrarySuffix() && IsFile(entry.path()))
                inFolder.push_back(entry.path());
        }
        std::sort(inFolder.begin(), inFolder.end());
        for (const fs::path& path : inFolder) {
            // The first folder wins when two folders hold the same file name.
            if (seenNames.insert(path.filename()).second) found.push_back(path);
        }
    }
    return found;
}

}  // namespace cutting::host
