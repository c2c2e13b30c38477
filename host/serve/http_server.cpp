/*
 * Serves HTTP/1.1 with Boost.Beast on a single-threaded Asio io_context. State accepts connections
 * and bounds their number. Each Session walks one connection through waiting, reading the head,
 * reading the body, running the request, answering, and then either waiting again or lingering and
 * closing. The handler runs wherever the scheduler puts it, and its completion is posted back to
 * io, so all Session state except the cancel flag stays on the I/O thread. Every pending operation
 * holds a shared_ptr to its Session; State's list holds raw pointers that Close or the destructor
 * removes.
 */
#include "serve/http_server.hpp"

#include "serve/api_error.hpp"
#include "serve/router.hpp"

// Asio's scheduler, inlined here, trips GCC's -Wnull-dereference on a
// pointer it checks elsewhere.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#pragma GCC diagnostic pop

#include <array>
#include <iterator>
#include <list>
#include <optional>
#include <stdexcept>
#include <utility>

namespace cutting::host::serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

// 431 is Request Header Fields Too Large.
constexpr int kHeaderFieldsTooLarge = 431;
constexpr int kServiceUnavailable = 503;
// Sent as Retry-After on a busy answer. The raw full-house reply in Accept spells the same 2
// seconds itself.
constexpr const char* kRetryAfterSeconds = "2";
// How long LingerAndClose keeps draining before the deadline closes the socket.
constexpr std::chrono::seconds kLinger{1};
constexpr std::size_t kChunk = 4096;  // read at once while idle or while a request runs

// The answer's bytes, with the framing fields this layer owns.
http::response<http::string_body> Serialised(Response& response, bool head, bool keepAlive) {
    // version(11) means HTTP/1.1.
    http::response<http::string_body> out;
    out.version(11);
    out.result(static_cast<unsigned>(response.status));
    for (const auto& [name, value] : response.headers.all()) out.set(name, value);
    const std::size_t length = response.body.size();
    // The body is moved out, so the Response is consumed. For HEAD it is dropped, yet
    // Content-Length below still reports its size.
    if (!head) out.body() = std::move(response.body);
    out.keep_alive(keepAlive);
    out.content_length(length);
    return out;
}

}  // namespace

// Declared ahead so State can list Session pointers.
class Session;

struct HttpServer::State {
    HttpLimits limits;
    HttpHandler handler;
    HttpScheduler scheduler;
    std::list<Session*> sessions;  // open connections, touched on the I/O thread only; outlives io
    // The concurrency hint of 1 matches a single thread calling io.run.
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    // Delays the next accept after a resource failure.
    asio::steady_timer acceptPause{io};
    // Set only by Stop, on the I/O thread.
    bool stopping = false;

    void Accept();
    void MakeRoom();
};

// One connection. Every member is touched on the I/O thread, but for the
// cancel flag, which the running request reads.
class Session : public std::enable_shared_from_this<Session> {
public:
    // The buffer's maximum is one full head plus one full body plus 64 KiB of slack for pipelined
    // bytes. Reaching it surfaces as buffer_overflow in OnHead.
    Session(HttpServer::State& server, tcp::socket socket)
        : server_(server), socket_(std::move(socket)), timer_(server.io),
          buffer_(server.limits.maxHeadBytes + server.limits.maxBodyBytes + 65536) {}
    // Close has already unlisted a closed session. listed_ keeps the list from being erased twice.
    ~Session() {
        if (listed_) server_.sessions.erase(place_);
    }

    // Must be called after make_shared, since shared_from_this fails on a Session not yet owned by
    // a shared_ptr.
    void Start() {
        place_ = server_.sessions.insert(server_.sessions.end(), this);
        listed_ = true;
        WaitForRequest();
    }

    bool Idle() const { return idle_; }
    std::chrono::steady_clock::time_point IdleSince() const { return idleSince_; }

    // Closes the connection; a running request is told nobody waits. It no
    // longer counts among the open connections from here.
    void Close() {
        if (cancel_) cancel_->store(true);
        closed_ = true;
        if (listed_) {
            server_.sessions.erase(place_);
            listed_ = false;
        }
        ErrorCode ignored;
        // Cancelling the timer makes a pending Deadline handler see an error and do nothing.
        // Closing the socket aborts pending reads, and their handlers check closed_.
        timer_.cancel();
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

private:
    void Deadline(std::chrono::milliseconds after) {
        // Re-arming cancels any earlier wait, so only the latest deadline can close the
        // connection.
        timer_.expires_after(after);
        timer_.async_wait([self = shared_from_this()](const ErrorCode& error) {
            if (!error) self->Close();
        });
    }

    // A kept-alive connection waits, idle, for the next request's first byte.
    void WaitForRequest() {
        if (closed_) return;
        // Bytes the client pipelined behind the last request are parsed at once, without waiting
        // on the socket.
        if (buffer_.size() > 0) {  // pipelined: already here
            ReadHead();
            return;
        }
        idle_ = true;
        idleSince_ = std::chrono::steady_clock::now();
        Deadline(server_.limits.idleTimeout);
        socket_.async_read_some(buffer_.prepare(kChunk), [self = shared_from_this()](const ErrorCode& error, std::size_t n) {
            // Committed even on error, when n is 0, so the buffer's state stays consistent.
            self->buffer_.commit(n);
            self->idle_ = false;
            if (error || self->closed_) return self->Close();
            self->ReadHead();
        });
    }

    void ReadHead() {
        idle_ = false;
        // A fresh parser per request, since a Beast parser handles one message only.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits.maxHeadBytes));
        parser_->body_limit(server_.limits.maxBodyBytes);
        Deadline(server_.limits.headTimeout);
        http::async_read_header(socket_, buffer_, *parser_,
                                [self = shared_from_this()](const ErrorCode& error, std::size_t) { self->OnHead(error); });
    }

    void OnHead(const ErrorCode& error) {
        if (closed_) return;
        // buffer_overflow comes from the flat_buffer's maximum, header_limit from the parser.
        if (error == http::error::header_limit || error == http::error::buffer_overflow) {
            return Refuse(kHeaderFieldsTooLarge, "the request's head is larger than the " +
                                                     std::to_string(server_.limits.maxHeadBytes) +
                                                     " bytes the server reads");
        }
        // The client closing or the read being aborted ends the connection without any answer.
        if (error == http::error::end_of_stream || error == asio::error::eof ||
            error == asio::error::connection_reset || error == asio::error::operation_aborted) {
            return Close();
        }
        if (error == http::error::body_limit) return Refuse(kPayloadTooLarge, TooLarge());  // as Content-Length says
        if (error) return Refuse(kBadRequest, "the request cannot be read as HTTP/1.1");
        const auto& head = parser_->get();
        // The parser bounds the head's bytes, not its field count, so fields are counted here.
        if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) > server_.limits.maxHeaderFields) {
            return Refuse(kHeaderFieldsTooLarge, "the request has more than " +
                                                     std::to_string(server_.limits.maxHeaderFields) + " header fields");
        }
        // A declared Content-Length over the limit is refused before any body byte is read.
        if (const auto length = parser_->content_length(); length && *length > server_.limits.maxBodyBytes) {
            return Refuse(kPayloadTooLarge, TooLarge());
        }
        Deadline(server_.limits.bodyTimeout);
        // 100 Continue is sent only when a body is still to come. The raw bytes go out before the
        // body is read.
        if (beast::iequals(head[http::field::expect], "100-continue") && !parser_->is_done()) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(socket_, asio::buffer(kContinue),
                              [self = shared_from_this()](const ErrorCode& written, std::size_t) {
                                  if (written) return self->Close();
                                  self->ReadBody();
                              });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(socket_, buffer_, *parser_,
                         [self = shared_from_this()](const ErrorCode& error, std::size_t) { self->OnBody(error); });
    }

    std::string TooLarge() const {
        return "the body is larger than the " + std::to_string(server_.limits.maxBodyBytes) +
               " bytes the server takes";
    }

    void OnBody(const ErrorCode& error) {
        if (closed_) return;
        if (error == http::error::body_limit) return Refuse(kPayloadTooLarge, TooLarge());
        if (error) return Close();
        // No deadline runs while the handler works. Only the client leaving cancels it.
        timer_.cancel();

        auto message = parser_->release();
        parser_.reset();
        request_ = Request{};
        request_.method = std::string(message.method_string());
        const std::string_view target(message.target().data(), message.target().size());
        // A bad target leaves path "", which is refused below. The query is kept as sent.
        request_.path = DecodeTargetPath(target);
        if (const auto query = target.find('?'); query != std::string_view::npos) {
            request_.query = std::string(target.substr(query + 1));
        }
        for (const auto& field : message) {
            // Through set, a header field repeated in the request keeps only its last value.
            request_.headers.set(std::string(field.name_string()), std::string(field.value()));
        }
        request_.body = std::move(message.body());
        // Beast derives keep-alive from the HTTP version and the Connection field.
        keepAlive_ = message.keep_alive();
        head_ = message.method() == http::verb::head;
        if (request_.path.empty()) {
            return Answer(ErrorResponse(kBadRequest, "the request's path is not a well-formed, percent-encoded "
                                                     "UTF-8 path"));
        }
        Run();
    }

    // Hands the request to the scheduler, and watches for the client leaving.
    void Run() {
        // A new flag per request. The job captures its own copy, so Done resetting cancel_ does
        // not free it while the job still reads it.
        cancel_ = std::make_shared<std::atomic<bool>>(false);
        auto response = std::make_shared<Response>();
        auto self = shared_from_this();
        // The shared response outlives this call. The job fills it, turns any exception into a
        // 500, and posts Done back to io.
        const bool taken = server_.scheduler(request_, cancel_, [self, response, cancel = cancel_] {
            try {
                self->server_.handler(self->request_, *response, cancel);
            } catch (...) {
                *response = ErrorResponse(kInternalError, "the server failed to answer this request");
            }
            asio::post(self->server_.io, [self, response] { self->Done(*response); });
        });
        // Refused by the scheduler: a 503 with Retry-After, and the connection stays open if
        // keep-alive allows.
        if (!taken) {
            cancel_.reset();
            Response busy = ErrorResponse(kServiceUnavailable, "the server is busy; try again in a moment");
            busy.set_header("Retry-After", kRetryAfterSeconds);
            return Answer(std::move(busy));
        }
        running_ = true;
        WatchWhileRunning();
    }

    // What the client sends meanwhile is kept for the next request; the end
    // of its stream means it has left.
    void WatchWhileRunning() {
        // Pipelined bytes already buffered mean the client still waits, so no watch read is
        // started.
        if (buffer_.size() > 0) return;  // the next request is here: the client still waits
        socket_.async_read_some(buffer_.prepare(kChunk), [self = shared_from_this()](const ErrorCode& error, std::size_t n) {
            self->buffer_.commit(n);
            // A watch cancelled by Done, or finishing after it, changes nothing. Its committed
            // bytes stay for the next request.
            if (!self->running_ || error == asio::error::operation_aborted) return;
            if (error) {
                // Any other error, end of stream included, marks the client gone and tells the
                // running handler.
                self->peerGone_ = true;
                if (self->cancel_) self->cancel_->store(true);
            }
        });
    }

    void Done(Response& response) {
        running_ = false;
        cancel_.reset();
        // A closed session sends nothing, and a departed client is closed without an answer.
        if (closed_) return;
        if (peerGone_) return Close();
        ErrorCode ignored;
        // Cancels the watch read before writing the answer.
        socket_.cancel(ignored);  // the watch; what it read stays in the buffer
        Answer(std::move(response));
    }

    void Refuse(int status, const std::string& message) {
        // A refusal always ends the connection. head_ is cleared so the error body is sent even to
        // HEAD.
        keepAlive_ = false;
        head_ = false;
        Answer(ErrorResponse(status, message));
    }

    void Answer(Response response) {
        // While stopping, every answer closes its connection.
        const bool keepAlive = keepAlive_ && !server_.stopping;
        // Kept in answer_ because async_write needs the message alive until it completes.
        answer_.emplace(Serialised(response, head_, keepAlive));
        Deadline(server_.limits.writeTimeout);
        http::async_write(socket_, *answer_, [self = shared_from_this(), keepAlive](const ErrorCode& error, std::size_t) {
            self->answer_.reset();
            if (error) return self->Close();
            if (!keepAlive) return self->LingerAndClose();
            // Cancels the write deadline; WaitForRequest arms the idle one.
            self->timer_.cancel();
            self->WaitForRequest();
        });
    }

    // After a last answer, what the client still sends is read and dropped
    // for a moment before the connection is closed: closing with unread
    // bytes would reset the connection, and the client could lose the answer.
    void LingerAndClose() {
        ErrorCode ignored;
        // Sends FIN but keeps reading. Drain discards input until the client closes, an error
        // occurs, or the kLinger deadline fires.
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        Deadline(kLinger);
        Drain();
    }

    void Drain() {
        socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](const ErrorCode& error, std::size_t) {
            if (error || self->closed_) return self->Close();
            self->Drain();
        });
    }

    static Response ErrorResponse(int status, const std::string& message) {
        Response response;
        SetError(response, status, message);
        return response;
    }

    HttpServer::State& server_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> answer_;
    Request request_;
    bool keepAlive_ = true;
    bool head_ = false;
    bool idle_ = false;
    bool closed_ = false;
    bool running_ = false;
    bool peerGone_ = false;
    bool listed_ = false;
    std::chrono::steady_clock::time_point idleSince_;
    std::array<char, 4096> scratch_{};
    CancelFlag cancel_;
    std::list<Session*>::iterator place_;
};

// Each completion starts the next accept, except while stopping and after a resource error, which
// waits 50 ms first.
void HttpServer::State::Accept() {
    acceptor.async_accept([this](const ErrorCode& error, tcp::socket socket) {
        if (stopping) return;
        // connection_aborted only loses that one connection, so accepting resumes at once.
        if (error && error != asio::error::connection_aborted) {
            // Out of sockets or memory: tried again shortly rather than at once.
            acceptPause.expires_after(std::chrono::milliseconds(50));
            acceptPause.async_wait([this](const ErrorCode&) {
                if (!stopping) Accept();
            });
            return;
        }
        if (!error) {
            ErrorCode ignored;
            // Disables Nagle's algorithm so small answers are not delayed.
            socket.set_option(tcp::no_delay(true), ignored);
            // May close the longest-idle session first, so the new connection fits.
            MakeRoom();
            if (sessions.size() < limits.maxConnections) {
                std::make_shared<Session>(*this, std::move(socket))->Start();
            } else {
                // Every connection is busy: said at once, not queued.
                static const std::string kBody = "{\"error\":\"the server has too many open connections\",\"status\":503}\n";
                static const std::string kFull =
                    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 2\r\nConnection: close\r\n"
                    "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
                    std::to_string(kBody.size()) + "\r\n\r\n" + kBody;
                // Non-blocking with a single write_some: a slow client cannot stall the I/O thread
                // on this reply.
                socket.non_blocking(true, ignored);
                socket.write_some(asio::buffer(kFull), ignored);
                socket.shutdown(tcp::socket::shutdown_both, ignored);
                socket.close(ignored);
            }
        }
        Accept();
    });
}

// At the bound, the connection idle the longest is closed for the new one.
void HttpServer::State::MakeRoom() {
    // Does nothing below the bound.
    if (sessions.size() < limits.maxConnections) return;
    Session* oldest = nullptr;
    for (Session* session : sessions) {
        // Only idle sessions are candidates. When every connection has a request in flight,
        // nothing is closed and Accept sends the 503.
        if (session->Idle() && (!oldest || session->IdleSince() < oldest->IdleSince())) oldest = session;
    }
    // Close unlists the session, so sessions.size() drops by one before Accept checks it.
    if (oldest) oldest->Close();
}

// State lives on the heap, so the raw this and state pointers captured by handlers stay valid
// while HttpServer exists.
HttpServer::HttpServer(const HttpLimits& limits, HttpHandler handler, HttpScheduler scheduler)
    : state_(std::make_unique<State>()) {
    state_->limits = limits;
    state_->handler = std::move(handler);
    state_->scheduler = std::move(scheduler);
}

HttpServer::~HttpServer() = default;

int HttpServer::Bind(const std::string& address, int port, int backlog) {
    ErrorCode error;
    // Only IPv4 or IPv6 literals are accepted, not host names.
    const auto ip = asio::ip::make_address(address, error);
    if (error) throw std::runtime_error("cannot listen on " + address + ": not an IP address");
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    tcp::acceptor& acceptor = state_->acceptor;
    acceptor.open(endpoint.protocol(), error);
#ifdef _WIN32
    // A port in use is refused, not shared.
    if (!error) {
        BOOL exclusive = TRUE;
        setsockopt(acceptor.native_handle(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                   sizeof exclusive);
    }
#else
    // A port left in TIME_WAIT by an earlier run can be bound again; one in
    // use by a listening server cannot.
    if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
#endif
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(backlog, error);
    // Any failure in open, option, bind or listen gives this one message.
    if (error) throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    return acceptor.local_endpoint().port();
}

// Blocks the calling thread until Stop makes io.run return.
void HttpServer::Run() {
    state_->Accept();
    state_->io.run();
}

void HttpServer::Stop() {
    // Posted so that all shutdown work happens on the I/O thread, whichever thread calls Stop.
    asio::post(state_->io, [state = state_.get()] {
        state->stopping = true;
        ErrorCode ignored;
        state->acceptor.close(ignored);
        state->acceptPause.cancel();
        // Iterates a copy, because each Close erases its session from the list.
        const std::list<Session*> open = state->sessions;
        for (Session* session : open) session->Close();
        // io.stop makes Run return without waiting for pending handlers.
        state->io.stop();
    });
}

}  // namespace cutting::host::serve
