// The STONE argument of the subcommands that work on a solid (measure,
// export, and the light and diagram commands): a plug-in stone with its
// --set edits, built into a solid after the plug-in's verdict.
#pragma once

#include "core/stone.hpp"
#include "solid/solid.hpp"
#include "stone_options.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace cutting::host::cli {

struct StoneSolid {
    std::string name;            // the cutting's name
    std::string headline;        // "Lirento (cutting 1) from /path/Lirento.so"
    nlohmann::json identity;     // {"plugin": ..., "cutting": {...}}
    std::optional<Stone> stone;  // the plug-in's stone, edits applied
    solid::Solid solid;          // mm, z up, centred as the plug-in builds it
    bool accepted = true;        // the plug-in's verdict
};

// Opens the stone the options name and builds its solid. A set the plug-in
// rejects prints "the plug-in rejects this parameter set; <refusal>" and
// ends with exit code 1, unless `force`. Throws LoadError or InputError.
StoneSolid OpenStoneSolid(const StoneOptions& options, bool force, std::string_view refusal);

}  // namespace cutting::host::cli
