// The refractive index of a gem material, for the GemCad `I` line. One
// function in one file, so that it can later answer from the optics
// catalogue instead of its own short table.
#pragma once

#include <optional>
#include <string_view>

namespace cutting::host::cli {

// n at the sodium D line (589.3 nm) of a material `--material` knows,
// matched case-insensitively; nullopt for others.
std::optional<double> RefractiveIndexAtD(std::string_view materialName);

}  // namespace cutting::host::cli
