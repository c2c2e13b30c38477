// Setting up a stone the way a user asks for one: a cutting of a loaded
// plug-in (or its first), the defaults, then the user's "KEY=VALUE" edits in
// order. The command line and the server both start every stone here.
#pragma once

#include "core/plugin.hpp"
#include "core/stone.hpp"

#include <memory>
#include <span>
#include <string>

namespace cutting::host {

// The cutting `cuttingId` of `plugin`, or its first cutting for 0. Throws
// InputError when the plug-in offers no such cutting, LoadError when it
// cannot describe it.
Cutting DescribeChosenCutting(const Plugin& plugin, int cuttingId);

// A stone of `cutting` with the defaults, then `settings` applied through
// SetParameter in order. Throws InputError for an unreadable or refused
// setting, LoadError when InitDiamond fails.
Stone MakeEditedStone(std::shared_ptr<const Plugin> plugin, Cutting cutting, std::span<const std::string> settings);

}  // namespace cutting::host
