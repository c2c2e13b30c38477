#include "stone_solid_source.hpp"

#include "commands.hpp"
#include "cutting_summary.hpp"
#include "evaluate/stone_solid.hpp"

#include <fmt/format.h>
#include <cstdio>
#include <utility>

namespace cutting::host::cli {

StoneSolid OpenStoneSolid(const StoneOptions& options, bool force, std::string_view refusal) {
    Stone stone = OpenStone(options);
    StoneSolid opened;
    opened.accepted = stone.IsCorrect();
    if (!opened.accepted && !force) {
        fmt::print(stderr, "cutting-host: the plug-in rejects this parameter set; {}\n", refusal);
        throw Exit{kExitNegative};
    }
    opened.name = stone.GetCutting().name;
    opened.headline = CuttingHeadline(stone.GetPlugin(), stone.GetCutting());
    opened.identity = CuttingIdentityJson(stone.GetPlugin(), stone.GetCutting());
    opened.solid = BuildStoneSolid(stone);
    opened.stone = std::move(stone);
    return opened;
}

}  // namespace cutting::host::cli
