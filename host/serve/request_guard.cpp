/*
 * Decides from the Host and Origin headers whether a request is refused. The guard keeps a list of
 * its own names in lower case, with IPv6 addresses bracketed; HostName strips the port from a Host
 * header so that it matches that form. Refusal checks Host first, then Origin.
 */
#include "serve/request_guard.hpp"

#include <algorithm>
#include <cctype>

namespace cutting::host::serve {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string Bracketed(const std::string& address) {
    // A colon without a leading bracket marks a bare IPv6 address, so "::1" becomes "[::1]".
    if (address.find(':') != std::string::npos && address.front() != '[') return "[" + address + "]";
    return address;
}

}  // namespace

std::string HostName(std::string_view hostHeader) {
    if (!hostHeader.empty() && hostHeader.front() == '[') {
        const auto close = hostHeader.find(']');
        // Kept through the closing bracket, so that colons inside an IPv6 address are not taken
        // for the port; without a closing bracket the whole header is kept.
        return Lower(hostHeader.substr(0, close == std::string_view::npos ? hostHeader.size() : close + 1));
    }
    // With no colon, find gives npos and substr keeps the whole header.
    return Lower(hostHeader.substr(0, hostHeader.find(':')));
}

RequestGuard::RequestGuard(const std::string& listen, const std::vector<std::string>& allowedHosts)
    : names_{"localhost", "127.0.0.1", "[::1]"} {
    names_.push_back(Lower(Bracketed(listen)));
    for (const std::string& name : allowedHosts) names_.push_back(Lower(Bracketed(name)));
}

bool RequestGuard::IsOwnName(std::string_view host) const {
    return std::find(names_.begin(), names_.end(), host) != names_.end();
}

std::optional<std::string> RequestGuard::Refusal(const Request& request) const {
    const std::string host = request.get_header_value("Host");
    // A request without a Host header passes this check.
    if (request.has_header("Host") && !IsOwnName(HostName(host))) {
        return "the server answers to its own names only, not to '" + HostName(host) +
               "' (cutting-host serve --allow-host NAME adds one)";
    }
    if (request.has_header("Origin")) {
        const std::string origin = Lower(request.get_header_value("Origin"));
        if (origin != "http://" + Lower(host)) {
            return "requests from other sites are refused (Origin: " + request.get_header_value("Origin") + ")";
        }
    }
    return std::nullopt;
}

}  // namespace cutting::host::serve
