// Starts the desktop's default browser on an address, without waiting for it.
#pragma once

#include <string>

namespace cutting::host::serve {

// Returns false (after nothing was started) when no browser could be started.
bool OpenInBrowser(const std::string& url);

}  // namespace cutting::host::serve
