// The STONE argument of the subcommands that work on a solid (measure,
// export, diagram, and the light commands): a plug-in stone with its --set
// edits, built into a solid after the plug-in's verdict, or a GemCad text
// design (.asc or .gem, or a file whose bytes are one), whose solid is the intersection of its
// facets' half-spaces.
#pragma once

#include "core/stone.hpp"
#include "designs/gemcad.hpp"
#include "solid/solid.hpp"
#include "stone_options.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::cli {

struct StoneSolid {
    std::string name;            // the cutting's name, or the design's title
    std::string headline;        // "Lirento (cutting 1) from /path/Lirento.so"
    nlohmann::json identity;     // {"plugin": ..., "cutting": {...}} or {"design": {...}}
    std::optional<Stone> stone;  // the plug-in's stone, edits applied; empty for a design
    std::optional<designs::Design> design;  // the design read, for a design file
    std::vector<int> designLineOfFace;      // a design's facet line of every face of `solid`
    solid::Solid solid;          // mm, z up, centred as the plug-in builds it
    bool accepted = true;        // the plug-in's verdict; true for a design
};

// Whether a path names a GemCad design by its extension: ".asc" (text) or
// ".gem" (binary), in any case.
bool IsDesignPath(std::string_view path);

// Whether STONE is a GemCad design: a design path, or a file (not a plug-in)
// whose bytes are a design.
bool IsDesignFile(std::string_view stone);

// Opens the stone the options name and builds its solid. A set the plug-in
// rejects prints "the plug-in rejects this parameter set; <refusal>" and
// ends with exit code 1, unless `force`. A design that cannot be read or
// bounds no solid is an InputError; what is degenerate in it goes to stderr
// as notes. Throws LoadError or InputError.
StoneSolid OpenStoneSolid(const StoneOptions& options, bool force, std::string_view refusal);

}  // namespace cutting::host::cli
