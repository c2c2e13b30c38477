// The server's HTTP/1.1 connections: every socket is read and written by one
// thread without blocking, with a deadline on each request's head, body and
// answer, caps on the head's size and field count, a bound on open
// connections and keep-alive idle timeouts. A complete request is handed to
// a scheduler, which runs it on a thread of its choosing (and may refuse:
// 503); the connection thread never computes. Requests that follow on one
// connection (pipelined) are answered in order, one at a time.
//
// While a request runs, its connection is watched: when the client closes it,
// the request's cancel flag is raised, so that long work can stop.
#pragma once

#include "serve/http_message.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace cutting::host::serve {

struct HttpLimits {
    std::size_t maxConnections = 256;                // beyond: the oldest idle one is closed, or 503
    std::chrono::milliseconds idleTimeout{15000};    // a kept-alive connection waiting for its next request
    std::chrono::milliseconds headTimeout{5000};     // from the head's first byte to its end; then closed
    std::chrono::milliseconds bodyTimeout{10000};    // from the head's end to the body's end; then closed
    std::chrono::milliseconds writeTimeout{10000};   // to send the answer
    std::size_t maxHeadBytes = 16 * 1024;            // request line and fields (431)
    std::size_t maxHeaderFields = 100;               // (431)
    std::size_t maxBodyBytes = 1u << 20;             // (413)
};

// Raised when nobody waits for the answer any more: the client left, a newer
// request replaced this one, or the server stops.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Runs a request: fills the answer. Called on a scheduler's thread.
using HttpHandler = std::function<void(const Request&, Response&, const CancelFlag&)>;

// Starts `run` for the request on some thread; false when it cannot be taken
// now (the answer is then 503 with Retry-After). Called on the connection
// thread as soon as the request has been read, with its cancel flag.
using HttpScheduler = std::function<bool(const Request&, const CancelFlag&, std::function<void()> run)>;

class HttpServer {
public:
    HttpServer(const HttpLimits& limits, HttpHandler handler, HttpScheduler scheduler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; returns the port (the chosen one for 0). Throws
    // std::runtime_error when the address cannot be bound (a port in use
    // included).
    int Bind(const std::string& address, int port, int backlog);

    // Serves on the calling thread until Stop().
    void Run();

    // Stops accepting, raises every running request's cancel flag and closes
    // every connection. Safe from any thread.
    void Stop();

    struct State;  // the listener, the connections and their thread

private:
    std::unique_ptr<State> state_;
};

}  // namespace cutting::host::serve
