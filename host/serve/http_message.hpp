// A request as the routes see it and the answer they fill in, apart from
// how either travels (serve/http_server.hpp reads and writes them).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cutting::host::serve {

// Header fields in the order they came; names compare without case.
class HeaderFields {
public:
    bool has(std::string_view name) const;
    // The first field of that name; "" when there is none.
    std::string value(std::string_view name) const;
    // Replaces every field of that name.
    void set(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& all() const { return fields_; }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

struct Request {
    std::string method;  // "GET", "POST", ...
    std::string path;    // percent-decoded, without the query
    std::string query;   // after '?', as sent
    HeaderFields headers;
    std::string body;

    bool has_header(std::string_view name) const { return headers.has(name); }
    std::string get_header_value(std::string_view name) const { return headers.value(name); }
    void set_header(std::string name, std::string value) { headers.set(std::move(name), std::move(value)); }

    // The query's parameters ("?text=oval&range=lw%3D1:2&range=..."), decoded
    // ('+' is a space); a parameter whose escapes are malformed reads "".
    bool has_param(std::string_view name) const;
    std::size_t get_param_value_count(std::string_view name) const;
    std::string get_param_value(std::string_view name, std::size_t nth = 0) const;
};

struct Response {
    int status = 200;
    HeaderFields headers;
    std::string body;

    void set_header(std::string name, std::string value) { headers.set(std::move(name), std::move(value)); }
    void set_content(std::string content, std::string contentType) {
        body = std::move(content);
        set_header("Content-Type", std::move(contentType));
    }
    void set_content(const char* data, std::size_t size, std::string contentType) {
        set_content(std::string(data, size), std::move(contentType));
    }
    std::string get_header_value(std::string_view name) const { return headers.value(name); }
};

// The path of a request target ("/a%20b?x=1" -> "/a b"), or "" when its
// escapes are malformed or it does not decode to UTF-8 text.
std::string DecodeTargetPath(std::string_view target);

}  // namespace cutting::host::serve
