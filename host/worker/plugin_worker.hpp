// The worker's side: this program started as a plug-in worker loads one
// plug-in and answers the server's calls of its entry points until its input
// ends (see worker_protocol.hpp).
#pragma once

#include <string>

namespace cutting::host::worker {

// Returns the exit code: 0 when the input ended.
int RunPluginWorker(const std::string& pluginPath);

}  // namespace cutting::host::worker
