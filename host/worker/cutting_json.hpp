// A plug-in's cuttings as a worker describes them to the server:
//   {"cuttings": [{"id", "name", "guid": [16 bytes], "blockSize", "vertexCount",
//                  "entryCount", "faces": [[...], ...], "parameters": [{"id", "displayName"}]}]}
// or {"error": "why the plug-in cannot be used"}.
#pragma once

#include "core/plugin.hpp"

#include <string>
#include <vector>

namespace cutting::host::worker {

// Loads nothing: describes the cuttings of a loaded plug-in, or the error.
std::string DescribePlugin(const Plugin& plugin);
std::string DescribeLoadError(const std::string& message);

// The cuttings back; throws LoadError with the worker's error or for JSON that
// cannot be read.
std::vector<Cutting> ReadCuttings(const std::string& json);

}  // namespace cutting::host::worker
