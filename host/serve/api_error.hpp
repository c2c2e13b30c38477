// A request the server answers with an error status and a one-line message.
#pragma once

#include <stdexcept>
#include <string>

namespace cutting::host::serve {

inline constexpr int kBadRequest = 400;
inline constexpr int kNotFound = 404;
inline constexpr int kMethodNotAllowed = 405;
inline constexpr int kConflict = 409;
inline constexpr int kPayloadTooLarge = 413;
inline constexpr int kUnsupportedMediaType = 415;
inline constexpr int kInternalError = 500;
inline constexpr int kBadGateway = 502;      // a plug-in crashed
inline constexpr int kGatewayTimeout = 504;  // a plug-in did not return in time

class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

}  // namespace cutting::host::serve
