// The result as --set edits every subcommand accepts: each varied value in
// the user's unit, rounded to the fewest digits (7, 10, then 17 significant)
// that still give a set the plug-in accepts. The values read back from the
// edits are the ones confirmed and reported, so the printed line reproduces
// the reported figures exactly.
#pragma once

#include "core/stone.hpp"
#include "search_space.hpp"

#include <string>
#include <vector>

namespace cutting::host::optimize {

struct ResultSettings {
    std::vector<std::string> edits;  // "crown-angle=34.56789deg", varied order
    std::vector<double> values;      // the edits read back, the plug-in's unit
};

ResultSettings RoundedSettings(const Stone& base, const std::vector<VariedParameter>& varied,
                               const std::vector<double>& values);

// "--set ratio=1.3 --set crown-angle=34.56789deg ...": the fixed edits as
// typed, then the varied ones.
std::string SetLine(const std::vector<std::string>& fixedEdits, const std::vector<std::string>& variedEdits);

}  // namespace cutting::host::optimize
