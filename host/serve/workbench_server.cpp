#include "serve/workbench_server.hpp"

#include "serve/api_error.hpp"
#include "serve/routes.hpp"

#include <stdexcept>

#if !defined(_WIN32)
#include <sys/socket.h>
#endif

namespace cutting::host::serve {

WorkbenchServer::WorkbenchServer(const ServerSettings& settings) : shelf_(settings.pluginFolders) {
    AddCatalogueRoutes(router_, shelf_);
    AddStoneRoutes(router_, shelf_);
    AddExportRoutes(router_, shelf_);
    AddSweepRoutes(router_, shelf_);
    AddLightRoutes(router_, shelf_);
    AddPageRoutes(router_);
#ifdef CUTTING_SERVE_OPTIMIZE
    optimizeJobs_ = AddOptimizeRoutes(router_, shelf_);
#endif

    const std::size_t threads = settings.threads;
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_.set_payload_max_length(settings.maxBodyBytes);
    // Answers go out at once: without this, a small answer can wait for the
    // client's delayed acknowledgement (tens of milliseconds per edit).
    http_.set_tcp_nodelay(true);
    // A port in use is refused. (The library's default, SO_REUSEPORT, would
    // let a second server listen on the same port and share its requests;
    // on Windows, SO_REUSEADDR would even let it take the port over.)
    http_.set_socket_options([](socket_t socket) {
#if defined(_WIN32)
        BOOL yes = TRUE;
        setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
#else
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    });
    const auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
        router_.Dispatch(request, response);
    };
    // The router answers every method and path itself, 404 and 405 included.
    http_.Get(".*", dispatch);
    http_.Post(".*", dispatch);
    http_.Put(".*", dispatch);
    http_.Patch(".*", dispatch);
    http_.Delete(".*", dispatch);
    http_.Options(".*", dispatch);
    // What httplib refuses before routing (a body over the limit: 413, a
    // request it cannot read: 400) gets the same JSON shape.
    const std::string tooLarge =
        "the body is larger than the " + std::to_string(settings.maxBodyBytes) + " bytes the server takes";
    http_.set_error_handler([tooLarge](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        SetError(response, response.status,
                 response.status == kPayloadTooLarge ? tooLarge : "the request cannot be read");
    });
}

int WorkbenchServer::Bind(const std::string& address, int port) {
    const int bound = port == 0 ? http_.bind_to_any_port(address) : (http_.bind_to_port(address, port) ? port : -1);
    if (bound <= 0) throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    return bound;
}

bool WorkbenchServer::Run() { return http_.listen_after_bind(); }

void WorkbenchServer::Stop() { http_.stop(); }

}  // namespace cutting::host::serve
