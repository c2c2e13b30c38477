/*
 * Times a request's phases: each Mark records the milliseconds since the previous mark (or since
 * construction) and restarts the phase clock. HeaderValue lists the phases in marking order, then
 * a total up to its own call, which alone includes time after the last mark.
 */
#include "serve/server_timing.hpp"

#include <fmt/format.h>

namespace cutting::host::serve {

namespace {
double MillisecondsBetween(ServerTiming::Clock::time_point from, ServerTiming::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}
}  // namespace

void ServerTiming::Mark(std::string_view name) {
    const Clock::time_point now = Clock::now();
    phases_.push_back({std::string(name), MillisecondsBetween(phaseStart_, now)});
    phaseStart_ = now;
}

std::string ServerTiming::HeaderValue() const {
    std::string value;
    for (const Phase& phase : phases_) value += fmt::format("{};dur={:.3f}, ", phase.name, phase.milliseconds);
    return value + fmt::format("total;dur={:.3f}", MillisecondsBetween(start_, Clock::now()));
}

}  // namespace cutting::host::serve
