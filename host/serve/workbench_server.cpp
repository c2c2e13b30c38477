/*
 * Joins the HTTP server, the two work pools and the router. HttpServer gets two callbacks. One
 * reaches Schedule, which handles X-Supersede-Key and posts the request's run to a pool. The other
 * reaches Serve, which applies the host guard and the multipart refusal before Router::Dispatch.
 * Bind creates that guard; until then guard_ is empty and refuses nothing.
 */
#include "serve/workbench_server.hpp"

#include "serve/api_error.hpp"
#include "serve/routes.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <thread>
#include <utility>

namespace cutting::host::serve {

namespace {
constexpr int kForbidden = 403;
constexpr const char* kSupersedeKey = "X-Supersede-Key";
constexpr std::size_t kMaxSupersedeKeys = 1024;

bool IsMultipart(std::string_view contentType) {
    constexpr std::string_view kMultipart = "multipart/";
    // Compares the header's first ten characters case-insensitively: "Multipart/Form-Data;
    // boundary=x" matches, "text/plain" does not.
    return contentType.size() >= kMultipart.size() &&
           std::equal(kMultipart.begin(), kMultipart.end(), contentType.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}
}  // namespace

std::size_t ServerSettings::DefaultComputeThreads() {
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkbenchServer::WorkbenchServer(const ServerSettings& settings)
    : shelf_(settings.pluginFolders, settings.workers),
      allowedHosts_(settings.allowedHosts),
      listenBacklog_(settings.listenBacklog),
      quickPool_(std::max<std::size_t>(1, settings.threads), settings.maxQueued),
      computePool_(std::max<std::size_t>(1, settings.computeThreads), settings.maxQueuedCompute),
      http_(settings.http,
            [this](const Request& request, Response& response, const CancelFlag& cancel) {
                Serve(request, response, cancel);
            },
            [this](const Request& request, const CancelFlag& cancel, std::function<void()> run) {
                return Schedule(request, cancel, std::move(run));
            }) {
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
}

WorkbenchServer::~WorkbenchServer() {
    // Stopping HTTP first means no new runs are posted. Closing the pools then drops queued runs
    // and waits for running ones, before any member is destroyed.
    Stop();
    quickPool_.Close();
    computePool_.Close();
}

// A request that replaces an earlier one stops it as soon as it has come,
// before it waits for a thread.
bool WorkbenchServer::Schedule(const Request& request, const CancelFlag& cancel, std::function<void()> run) {
    const std::string key = request.get_header_value(kSupersedeKey);
    // A request the guard will refuse cannot cancel another request by reusing its key.
    if (!key.empty() && !(guard_ && guard_->Refusal(request))) {
        const std::lock_guard lock(supersedeMutex_);
        // The map holds weak references, so a finished request's flag is not kept alive and lock()
        // yields null for it. operator[] adds the key when it is new.
        if (const auto earlier = running_[key].lock()) earlier->store(true);
        running_[key] = cancel;
        // Expired entries are pruned only past 1024 keys; live ones stay, so the map can remain
        // larger.
        if (running_.size() > kMaxSupersedeKeys) {
            std::erase_if(running_, [](const auto& entry) { return entry.second.expired(); });
        }
    }
    return (IsComputeRoute(request) ? computePool_ : quickPool_).TryPost(std::move(run));
}

void WorkbenchServer::Serve(const Request& request, Response& response, const CancelFlag& cancel) {
    if (const auto refusal = guard_ ? guard_->Refusal(request) : std::nullopt) {
        SetError(response, kForbidden, *refusal);
        return;
    }
    // Bodies are read as sent, as JSON, whatever their Content-Type; a form's
    // parts are not unpacked.
    if (!request.body.empty() && IsMultipart(request.get_header_value("Content-Type"))) {
        SetError(response, kUnsupportedMediaType,
                 "multipart/form-data is not read: send the JSON itself as the body (any Content-Type)");
        return;
    }
    router_.Dispatch(request, response, *cancel);
}

int WorkbenchServer::Bind(const std::string& address, int port) {
    guard_.emplace(address, allowedHosts_);
    return http_.Bind(address, port, listenBacklog_);
}

bool WorkbenchServer::Run() {
    http_.Run();
    return true;
}

void WorkbenchServer::Stop() { http_.Stop(); }

}  // namespace cutting::host::serve
