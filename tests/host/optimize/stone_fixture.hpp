// The built plug-ins' stones, opened as the command line opens them.
#pragma once

#include "core/parameter_edit.hpp"
#include "core/plugin.hpp"
#include "core/stone.hpp"

#include <string>
#include <vector>

// Loads the plug-in at path, builds a stone from its first cutting and initializes it, then parses
// every edit against that cutting before ApplyEdits applies any of them.
inline cutting::host::Stone OpenTestStone(const std::string& path, const std::vector<std::string>& edits = {}) {
    using namespace cutting::host;
    auto plugin = Plugin::Load(path);
    Stone stone(plugin, plugin->Describe(plugin->CuttingIds().front()));
    stone.Init();
    std::vector<ParameterEdit> parsed;
    for (const std::string& edit : edits) parsed.push_back(ParseParameterEdit(stone.GetCutting(), edit));
    ApplyEdits(stone, parsed);
    return stone;
}
