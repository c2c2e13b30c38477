/*
 * Chooses the handler for each request and turns every failure into one JSON error shape. Dispatch
 * runs the first route, in Add order, whose pattern matches the whole path and whose method
 * matches. Otherwise it answers 405 or 404, and it maps the handler's exceptions to statuses
 * through SetError.
 */
#include "serve/router.hpp"

#include "core/errors.hpp"
#include "serve/api_error.hpp"

#include <nlohmann/json.hpp>
#include <exception>
#include <utility>

namespace cutting::host::serve {

void SetError(Response& response, int status, const std::string& message) {
    response.status = status;
    const nlohmann::json body{{"error", message}, {"status", status}};
    // dump(-1) writes the body on one line. The replace handler keeps a non-UTF-8 message from
    // making dump throw inside Dispatch's catch clauses, where nothing would catch it.
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", kJsonContentType);
}

void SetJson(Response& response, const std::string& json) {
    response.set_content(json, kJsonContentType);
}

void Router::Add(std::string method, const std::string& pattern, RouteHandler handler) {
    routes_.push_back({std::move(method), std::regex(pattern), std::move(handler)});
}

void Router::Dispatch(const Request& request, Response& response, const std::atomic<bool>& cancelled) const {
    ServerTiming timing;
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    const Route* chosen = nullptr;
    std::string allowed;
    std::smatch match;
    for (const Route& route : routes_) {
        std::smatch candidate;
        if (!std::regex_match(request.path, candidate, route.pattern)) continue;
        if (route.method == method) {
            chosen = &route;
            match = std::move(candidate);
            break;
        }
        // Each other method is listed once. A DELETE to /api/stone, where only a POST route
        // matches, gets Allow "POST" and the message "DELETE is not allowed on /api/stone; use
        // POST".
        if (allowed.find(route.method) == std::string::npos) allowed += (allowed.empty() ? "" : ", ") + route.method;
    }
    try {
        if (chosen) {
            Exchange exchange{request, response, std::move(match), timing, cancelled};
            chosen->handler(exchange);
        } else if (!allowed.empty()) {
            response.set_header("Allow", allowed);
            SetError(response, kMethodNotAllowed, request.method + " is not allowed on " + request.path +
                                                      "; use " + allowed);
        } else {
            SetError(response, kNotFound, "nothing at " + request.path);
        }
    } catch (const PluginCallError& error) {
        const bool hung = error.GetKind() == PluginCallError::Kind::TimedOut;
        SetError(response, hung ? kGatewayTimeout : kBadGateway, error.what());
    } catch (const ApiError& error) {
        SetError(response, error.Status(), error.what());
    } catch (const InputError& error) {
        SetError(response, kBadRequest, error.what());
    } catch (const std::exception& error) {
        SetError(response, kInternalError, error.what());
    }
    // Set after the try, so error answers carry the header too; the total runs up to this point.
    response.set_header("Server-Timing", timing.HeaderValue());
}

}  // namespace cutting::host::serve
