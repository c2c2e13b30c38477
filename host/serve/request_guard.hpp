// Who may use the server: the page it serves and local tools. A request whose
// Host is not one of the server's own names is refused (a page of another
// site reaching it under a name of its own, DNS rebinding), and so is one
// whose Origin names another site than the one it was sent to. Tools that
// send no Origin (curl, scripts) are served.
#pragma once

#include "serve/http_message.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::serve {

class RequestGuard {
public:
    // The own names: localhost, 127.0.0.1, [::1], `listen` and `allowedHosts`.
    RequestGuard(const std::string& listen, const std::vector<std::string>& allowedHosts);

    // Why the request is refused (403), or nullopt.
    std::optional<std::string> Refusal(const Request& request) const;

private:
    bool IsOwnName(std::string_view host) const;
    std::vector<std::string> names_;  // lower case; IPv6 addresses in brackets
};

// "Example.org:8080" -> "example.org", "[::1]:80" -> "[::1]".
std::string HostName(std::string_view hostHeader);

}  // namespace cutting::host::serve
