// A small blocking HTTP/1.1 client for the server's tests: one connection per
// request, as a script would open it. The raw form sends any bytes and reads
// what comes back, for requests no well-behaved client would send.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cutting::host::testing_support {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpAnswer {
    int status = 0;
    HttpHeaders headers;
    std::string body;

    bool has_header(const std::string& name) const;
    std::string get_header_value(const std::string& name) const;  // "" when absent
};

// An answer, or none when the connection failed or closed without one.
class HttpResult {
public:
    HttpResult() = default;
    explicit HttpResult(HttpAnswer answer) : answer_(std::move(answer)) {}
    explicit operator bool() const { return answer_.has_value(); }
    const HttpAnswer* operator->() const { return &answer_.value(); }
    const HttpAnswer& operator*() const { return answer_.value(); }

private:
    std::optional<HttpAnswer> answer_;
};

class HttpClient {
public:
    HttpClient(std::string host, int port) : host_(std::move(host)), port_(port) {}

    void set_read_timeout(long seconds, long microseconds);
    void set_connection_timeout(long seconds, long microseconds);

    HttpResult Get(const std::string& path, const HttpHeaders& headers = {}) const;
    HttpResult Post(const std::string& path, const std::string& body, const std::string& contentType) const;
    HttpResult Post(const std::string& path, const HttpHeaders& headers, const std::string& body,
                    const std::string& contentType) const;
    HttpResult Put(const std::string& path, const std::string& body, const std::string& contentType) const;
    HttpResult Delete(const std::string& path) const;

    // Any method, headers and body. A Host field is added unless given.
    HttpResult Send(const std::string& method, const std::string& path, HttpHeaders headers,
                    const std::string& body) const;

private:
    std::string host_;
    int port_;
    std::chrono::milliseconds timeout_{60000};
    std::chrono::milliseconds connectTimeout_{10000};
};

// Sends `bytes` on a new connection to 127.0.0.1:port, then reads until the
// server closes the connection or `wait` passes; returns what came back.
std::string SendRaw(int port, const std::string& bytes, std::chrono::milliseconds wait);

}  // namespace cutting::host::testing_support
