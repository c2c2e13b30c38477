/*
 * Implements the blocking test client on Boost.Asio and Beast, with no state kept between calls
 * beyond host, port and the two timeouts. Each Send makes its own io_context and socket, connects
 * under a deadline timer, writes one HTTP/1.1 request with Connection: close, and parses one
 * response under a second timer. Get, Post, Put and Delete only choose the method, headers and
 * body and hand them to Send. SendRaw skips Beast: it writes arbitrary bytes while reading
 * everything back until the peer closes or the wait runs out.
 */
#include "http_client.hpp"

// Asio's scheduler, inlined here, trips GCC's -Wnull-dereference on a
// pointer it checks elsewhere.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <functional>

namespace cutting::host::testing_support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Header names compare case-insensitively, as HTTP field names do.
bool HttpAnswer::has_header(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& field) { return beast::iequals(field.first, name); });
}

std::string HttpAnswer::get_header_value(const std::string& name) const {
    // When a name repeats, the first value received wins.
    for (const auto& field : headers) {
        if (beast::iequals(field.first, name)) return field.second;
    }
    return "";
}

void HttpClient::set_read_timeout(long seconds, long microseconds) {
    // Sub-millisecond parts are truncated: (2, 500000) gives 2500 ms and (0, 999) gives 0 ms.
    timeout_ = std::chrono::milliseconds(seconds * 1000 + microseconds / 1000);
}

void HttpClient::set_connection_timeout(long seconds, long microseconds) {
    connectTimeout_ = std::chrono::milliseconds(seconds * 1000 + microseconds / 1000);
}

HttpResult HttpClient::Get(const std::string& path, const HttpHeaders& headers) const {
    return Send("GET", path, headers, "");
}

HttpResult HttpClient::Post(const std::string& path, const std::string& body, const std::string& contentType) const {
    return Post(path, {}, body, contentType);
}

HttpResult HttpClient::Post(const std::string& path, const HttpHeaders& headers, const std::string& body,
                            const std::string& contentType) const {
    HttpHeaders all = headers;
    all.emplace_back("Content-Type", contentType);
    return Send("POST", path, all, body);
}

HttpResult HttpClient::Put(const std::string& path, const std::string& body, const std::string& contentType) const {
    return Send("PUT", path, {{"Content-Type", contentType}}, body);
}

HttpResult HttpClient::Delete(const std::string& path) const { return Send("DELETE", path, {}, ""); }

HttpResult HttpClient::Send(const std::string& method, const std::string& path, HttpHeaders headers,
                            const std::string& body) const {
    asio::io_context io;
    tcp::socket socket(io);
    boost::system::error_code error;
    // make_address takes only numeric addresses, so "localhost" is mapped to the IPv4 loopback;
    // any other name fails here and Send returns no answer.
    const auto address = asio::ip::make_address(host_ == "localhost" ? "127.0.0.1" : host_, error);
    if (error) return {};
    {
        // The connect runs alone on the context: if the timer fires first it closes the socket, so
        // async_connect completes with an error; a finished connect cancels the timer, whose
        // handler then sees operation_aborted and does nothing.
        asio::steady_timer connectDeadline(io, connectTimeout_);
        connectDeadline.async_wait([&socket](const boost::system::error_code& waited) {
            if (!waited) socket.close();
        });
        socket.async_connect(tcp::endpoint(address, static_cast<unsigned short>(port_)),
                             [&](const boost::system::error_code& connected) {
                                 error = connected;
                                 connectDeadline.cancel();
                             });
        io.run();
        // run() has returned after both handlers ran, and the context must be restarted before it
        // can run the exchange below.
        io.restart();
        if (error || !socket.is_open()) return {};
    }

    http::request<http::string_body> request;
    request.version(11);
    request.method_string(method);
    request.target(path);
    // A caller's Host, in any letter case, is kept as given, so a test can send its own; otherwise
    // host:port is set.
    const bool hostGiven = std::any_of(headers.begin(), headers.end(), [](const auto& f) { return beast::iequals(f.first, "Host"); });
    if (!hostGiven) request.set(http::field::host, host_ + ":" + std::to_string(port_));
    for (const auto& [name, value] : headers) request.insert(name, value);
    // Set after the caller's headers, so it replaces any Connection field they gave, and the
    // server ends the connection after this one answer.
    request.set(http::field::connection, "close");
    request.body() = body;
    // POST and PUT always get a Content-Length, 0 for an empty body; other methods get one only
    // when they carry a body.
    if (!body.empty() || method == "POST" || method == "PUT") request.prepare_payload();

    // The whole exchange within the read timeout: past it, the socket is closed.
    asio::steady_timer deadline(io, timeout_);
    deadline.async_wait([&socket](const boost::system::error_code& waited) {
        if (!waited) socket.close();
    });
    bool done = false;
    http::response_parser<http::string_body> parser;
    // Raises Beast's much lower default response body limit so answers up to 1 GiB are read whole.
    parser.body_limit(1u << 30);
    beast::flat_buffer buffer;
    // The read starts only after the whole request is written; a failed write sets done and skips
    // the read. One deadline covers both, and when it fires it closes the socket so the pending
    // operation fails.
    http::async_write(socket, request, [&](const boost::system::error_code& written, std::size_t) {
        if (written) {
            done = true;
            deadline.cancel();
            return;
        }
        http::async_read(socket, buffer, parser, [&](const boost::system::error_code& read, std::size_t) {
            error = read;
            done = true;
            deadline.cancel();
        });
    });
    io.run();
    // A failed write leaves error clear but the parser unfinished, so is_done catches that case as
    // well as a timeout or a read error.
    if (!done || error || !parser.is_done()) return {};
    const auto& message = parser.get();
    HttpAnswer answer;
    answer.status = static_cast<int>(message.result_int());
    // Fields are copied in the order received, duplicates kept.
    for (const auto& field : message) answer.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    answer.body = message.body();
    return HttpResult(std::move(answer));
}

std::string SendRaw(int port, const std::string& bytes, std::chrono::milliseconds wait) {
    asio::io_context io;
    tcp::socket socket(io);
    boost::system::error_code error;
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)), error);
    if (error) return "";
    // The only stop for a server that never closes: on expiry the socket is closed, the pending
    // read fails and the read loop ends.
    asio::steady_timer deadline(io, wait);
    deadline.async_wait([&socket](const boost::system::error_code& waited) {
        if (!waited) socket.close();
    });
    std::string received;
    std::array<char, 4096> chunk{};
    // Re-arms async_read_some after each chunk, appending what arrived before looking at the
    // error; any error, including end of file when the server closes, ends the loop and cancels
    // the deadline so run() can return.
    std::function<void()> readMore = [&] {
        socket.async_read_some(asio::buffer(chunk), [&](const boost::system::error_code& read, std::size_t n) {
            received.append(chunk.data(), n);
            if (read) {
                deadline.cancel();
                return;
            }
            readMore();
        });
    };
    // Read while writing: a server may answer (and close) before it has read all.
    asio::async_write(socket, asio::buffer(bytes), [](const boost::system::error_code&, std::size_t) {});
    // Write and read are both pending on the same context; write errors are ignored because only
    // what comes back matters.
    readMore();
    io.run();
    return received;
}

}  // namespace cutting::host::testing_support
