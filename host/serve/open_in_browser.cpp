#include "serve/open_in_browser.hpp"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#else
#include <spawn.h>
#include <vector>

extern char** environ;
#endif

namespace cutting::host::serve {

#if defined(_WIN32)

bool OpenInBrowser(const std::string& url) {
    // The shell opens an http address in the user's default browser. Above
    // 32 is success.
    const HINSTANCE result = ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(result) > 32;
}

#else

bool OpenInBrowser(const std::string& url) {
    const char* program = "xdg-open";
    std::vector<char*> argv{const_cast<char*>(program), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    return posix_spawnp(&child, program, nullptr, nullptr, argv.data(), environ) == 0;
}

#endif

}  // namespace cutting::host::serve
