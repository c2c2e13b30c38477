// How a long library run reports its progress and learns it should stop
// (Ctrl+C on the command line, a cancelled request, Python's KeyboardInterrupt).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace cutting::host::library {

struct RunControl {
    const std::atomic<bool>* stop = nullptr;                      // set: finish the item at hand, start no other
    std::function<void(std::size_t done, std::size_t total)> progress;  // called on the calling thread

    bool Stopped() const { return stop != nullptr && stop->load(); }
    void Report(std::size_t done, std::size_t total) const {
        if (progress) progress(done, total);
    }
};

}  // namespace cutting::host::library
