// The built plug-ins' stones as solids: the default, one with edits, and
// random accepted sets near the defaults.
#pragma once

#include "core/parameter_edit.hpp"
#include "core/plugin.hpp"
#include "core/stone.hpp"
#include "evaluate/stone_solid.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace fixtures {

// The plug-in's first cutting with `edits` ("ratio=1.5") applied.
inline cutting::host::solid::Solid PluginStone(const char* path, const std::vector<std::string>& edits = {}) {
    namespace host = cutting::host;
    auto plugin = host::Plugin::Load(path);
    host::Stone stone(plugin, plugin->Describe(plugin->CuttingIds().front()));
    stone.Init();
    std::vector<host::ParameterEdit> parsed;
    for (const std::string& edit : edits) parsed.push_back(host::ParseParameterEdit(stone.GetCutting(), edit));
    host::ApplyEdits(stone, parsed);
    return host::BuildStoneSolid(stone);
}

// Accepted parameter sets near the defaults: every parameter scaled by a
// random factor within ±8 %, in list order, kept when the plug-in accepts.
inline std::vector<cutting::host::solid::Solid> RandomAcceptedStones(const char* path, int count, unsigned seed) {
    namespace host = cutting::host;
    auto plugin = host::Plugin::Load(path);
    const host::Cutting cutting = plugin->Describe(plugin->CuttingIds().front());
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> factor(0.92, 1.08);
    std::vector<cutting::host::solid::Solid> stones;
    for (int attempt = 0; attempt < 50 * count && static_cast<int>(stones.size()) < count; ++attempt) {
        host::Stone stone(plugin, cutting);
        stone.Init();
        for (const host::ParameterInfo& p : cutting.parameters) {
            if (const auto value = stone.Get(p.id)) stone.Set(p.id, *value * factor(random));
        }
        if (stone.IsCorrect()) stones.push_back(host::BuildStoneSolid(stone));
    }
    EXPECT_EQ(static_cast<int>(stones.size()), count) << "accepted stones of " << path;
    return stones;
}

}  // namespace fixtures
