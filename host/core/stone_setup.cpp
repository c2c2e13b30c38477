/*
 * Picks the cutting of a plug-in that the user asks for and builds a stone from it. The cutting is
 * described first, every "KEY=VALUE" setting is parsed against it before the stone exists, and
 * then the stone gets its defaults from InitDiamond followed by the parsed edits in their given
 * order.
 */
#include "core/stone_setup.hpp"

#include "core/errors.hpp"
#include "core/parameter_edit.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace cutting::host {

Cutting DescribeChosenCutting(const Plugin& plugin, int cuttingId) {
    const std::vector<CuttingId> ids = plugin.CuttingIds();
    CuttingId id = ids.front();
    // Zero means "no choice" and keeps the first cutting the plug-in lists; any other id must
    // appear in that list.
    if (cuttingId != 0) {
        if (std::find(ids.begin(), ids.end(), cuttingId) == ids.end())
            throw InputError("'" + plugin.Path().string() + "' offers no cutting " + std::to_string(cuttingId));
        id = cuttingId;
    }
    return plugin.Describe(id);
}

Stone MakeEditedStone(std::shared_ptr<const Plugin> plugin, Cutting cutting, std::span<const std::string> settings) {
    std::vector<ParameterEdit> edits;
    edits.reserve(settings.size());
    // Parsing every setting before the stone is made means an unreadable setting throws before any
    // plug-in call.
    for (const std::string& setting : settings) edits.push_back(ParseParameterEdit(cutting, setting));
    Stone stone(std::move(plugin), std::move(cutting));
    if (!stone.Init())
        throw LoadError("InitDiamond failed for cutting " + std::to_string(stone.GetCutting().id) + " of '" +
                        stone.GetPlugin().Path().string() + "'");
    // The edits go on after Init, because InitDiamond overwrites the whole block with defaults.
    ApplyEdits(stone, edits);
    return stone;
}

}  // namespace cutting::host
