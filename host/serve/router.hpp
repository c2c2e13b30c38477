// Which handler answers a request: routes are a method and a path pattern.
// A path no route matches is answered 404, a path that matches only with
// another method 405 (with Allow). Every error is one JSON shape,
//   {"error": "one line for people", "status": 404}
// and every answer carries a Server-Timing header.
#pragma once

#include "serve/http_message.hpp"
#include "serve/server_timing.hpp"

#include <atomic>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace cutting::host::serve {

struct Exchange {
    const Request& request;
    Response& response;
    std::smatch match;     // the route's pattern against the path
    ServerTiming& timing;  // handlers mark their phases
    // Raised when nobody waits for the answer any more (the client left, a
    // newer request replaced this one, the server stops): long work checks
    // it and stops.
    const std::atomic<bool>& cancelled;
};

using RouteHandler = std::function<void(Exchange&)>;

class Router {
public:
    // `pattern` must match the whole path; HEAD is answered by GET routes.
    void Add(std::string method, const std::string& pattern, RouteHandler handler);

    void Dispatch(const Request& request, Response& response, const std::atomic<bool>& cancelled) const;

private:
    struct Route {
        std::string method;
        std::regex pattern;
        RouteHandler handler;
    };
    std::vector<Route> routes_;
};

// The content type of every JSON answer.
inline constexpr const char* kJsonContentType = "application/json; charset=utf-8";

// Sets the JSON error body and status. The message may hold any bytes: what
// is not UTF-8 is replaced.
void SetError(Response& response, int status, const std::string& message);

// Sets a JSON body.
void SetJson(Response& response, const std::string& json);

}  // namespace cutting::host::serve
