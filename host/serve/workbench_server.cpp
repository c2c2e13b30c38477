#include "serve/workbench_server.hpp"

#include "serve/api_error.hpp"
#include "serve/listen_backlog.hpp"
#include "serve/routes.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <utility>

namespace cutting::host::serve {

namespace {
constexpr int kForbidden = 403;
}

std::size_t ServerSettings::DefaultThreadCount() {
    return std::max<std::size_t>(32, 8 * std::max(1u, std::thread::hardware_concurrency()));
}

WorkbenchServer::WorkbenchServer(const ServerSettings& settings)
    : shelf_(settings.pluginFolders, settings.workers),
      allowedHosts_(settings.allowedHosts),
      listenBacklog_(settings.listenBacklog) {
    AddCatalogueRoutes(router_, shelf_);
    AddStoneRoutes(router_, shelf_);
    AddExportRoutes(router_, shelf_);
    AddSweepRoutes(router_, shelf_);
    AddLightRoutes(router_, shelf_);
    AddPageRoutes(router_);
#ifdef CUTTING_SERVE_LIBRARY
    if (settings.library) AddLibraryRoutes(router_, *settings.library);
#endif
#ifdef CUTTING_SERVE_OPTIMIZE
    optimizeJobs_ = AddOptimizeRoutes(router_, shelf_, settings.abandonJobsAfter);
#endif

    const std::size_t threads = settings.threads;
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_.set_payload_max_length(settings.maxBodyBytes);
    // Answers go out at once: without this, a small answer can wait for the
    // client's delayed acknowledgement (tens of milliseconds per edit).
    http_.set_tcp_nodelay(true);
    http_.set_socket_options([this](socket_t socket) {
        PrepareListeningSocket(socket);
        listeningSocket_ = static_cast<int>(socket);
    });
    // Bodies are read here, as sent, whatever their Content-Type: read by the
    // library, a form-typed body (curl -d) would be parsed as a form and
    // refused beyond a few kilobytes.
    const std::size_t maxBody = settings.maxBodyBytes;
    const std::string tooLarge = "the body is larger than the " + std::to_string(maxBody) +
                                 " bytes (1 MiB) the server takes";
    const auto withBody = [this, maxBody, tooLarge](const httplib::Request& request, httplib::Response& response,
                                                    const httplib::ContentReader& reader) {
        std::string body;
        bool fits = true;
        const bool read = reader([&](const char* data, size_t length) {
            fits = body.size() + length <= maxBody;
            if (fits) body.append(data, length);
            return fits;
        });
        // The library stops reading a body longer than the limit by itself.
        const bool announcedTooLarge = request.get_header_value<std::uint64_t>("Content-Length") > maxBody;
        if (!fits || (!read && announcedTooLarge)) {
            SetError(response, kPayloadTooLarge, tooLarge);
            return;
        }
        if (!read) {
            SetError(response, kBadRequest, "the request's body cannot be read");
            return;
        }
        Serve(request, response, std::move(body));
    };
    const auto withoutBody = [this](const httplib::Request& request, httplib::Response& response) {
        Serve(request, response, request.body);
    };
    // The router answers every method and path itself, 404 and 405 included.
    http_.Get(".*", withoutBody);
    http_.Options(".*", withoutBody);
    http_.Post(".*", withBody);
    http_.Put(".*", withBody);
    http_.Patch(".*", withBody);
    http_.Delete(".*", withBody);
    // What httplib refuses before routing (a body over the limit: 413, a
    // request it cannot read: 400) gets the same JSON shape.
    http_.set_error_handler([tooLarge](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        SetError(response, response.status,
                 response.status == kPayloadTooLarge ? tooLarge : "the request cannot be read");
    });
}

void WorkbenchServer::Serve(const httplib::Request& request, httplib::Response& response, std::string body) const {
    if (const auto refusal = guard_ ? guard_->Refusal(request) : std::nullopt) {
        SetError(response, kForbidden, *refusal);
        return;
    }
    if (body.size() == request.body.size()) {
        router_.Dispatch(request, response);
        return;
    }
    httplib::Request withBody = request;
    withBody.body = std::move(body);
    router_.Dispatch(withBody, response);
}

int WorkbenchServer::Bind(const std::string& address, int port) {
    guard_.emplace(address, allowedHosts_);
    const int bound = port == 0 ? http_.bind_to_any_port(address) : (http_.bind_to_port(address, port) ? port : -1);
    if (bound <= 0) throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    // The library listens with a queue of 5 connections: a burst of clients
    // overflows it and waits a second for the kernel's retry.
    RaiseListenBacklog(static_cast<socket_t>(listeningSocket_), listenBacklog_);
    return bound;
}

bool WorkbenchServer::Run() { return http_.listen_after_bind(); }

void WorkbenchServer::Stop() { http_.stop(); }

}  // namespace cutting::host::serve
