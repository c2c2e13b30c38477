// The phases of one request and how long each took, for the Server-Timing
// response header ("edits;dur=0.210, solid;dur=0.094, total;dur=0.731").
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::serve {

class ServerTiming {
public:
    using Clock = std::chrono::steady_clock;

    ServerTiming() : start_(Clock::now()), phaseStart_(start_) {}

    // Ends the phase running since the last mark (or the start) as `name`.
    void Mark(std::string_view name);

    // The header's value, with the total since the start last.
    std::string HeaderValue() const;

private:
    struct Phase {
        std::string name;
        double milliseconds;
    };
    Clock::time_point start_;
    Clock::time_point phaseStart_;
    std::vector<Phase> phases_;
};

}  // namespace cutting::host::serve
