// Which handler answers a request: routes are a method and a path pattern.
// A path no route matches is answered 404, a path that matches only with
// another method 405 (with Allow). Every error is one JSON shape,
//   {"error": "one line for people", "status": 404}
// and every answer carries a Server-Timing header.
#pragma once

#include "serve/server_timing.hpp"

#include <httplib.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace cutting::host::serve {

struct Exchange {
    const httplib::Request& request;
    httplib::Response& response;
    std::smatch match;     // the route's pattern against the path
    ServerTiming& timing;  // handlers mark their phases
};

using RouteHandler = std::function<void(Exchange&)>;

class Router {
public:
    // `pattern` must match the whole path; HEAD is answered by GET routes.
    void Add(std::string method, const std::string& pattern, RouteHandler handler);

    void Dispatch(const httplib::Request& request, httplib::Response& response) const;

private:
    struct Route {
        std::string method;
        std::regex pattern;
        RouteHandler handler;
    };
    std::vector<Route> routes_;
};

// The content type of every JSON answer. With the charset spelt out, the
// HTTP library leaves the answer uncompressed: its brotli costs tens of
// milliseconds per answer, far more than the answer takes to compute.
inline constexpr const char* kJsonContentType = "application/json; charset=utf-8";

// Sets the JSON error body and status.
void SetError(httplib::Response& response, int status, const std::string& message);

// Sets a JSON body.
void SetJson(httplib::Response& response, const std::string& json);

}  // namespace cutting::host::serve
