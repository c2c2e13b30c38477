// The optimisations the server runs in the background, one thread each. A
// job is started with a stone and a request and then polled by its id:
// running (with its progress), done (with the report), failed or cancelled
// (with the best result found until then). At most kMaxRunning run at once;
// finished jobs are kept kKeepMinutes, and at most kMaxKept of them. A
// running job that nobody has asked about for `abandonAfter` is cancelled,
// and so is every running job when the store goes: nothing waits for a
// search to run its course.
#pragma once

#include "core/stone.hpp"
#include "optimize/optimize_run.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cutting::host::serve {

class OptimizeJobs {
public:
    static constexpr std::size_t kMaxRunning = 4;
    static constexpr std::size_t kMaxKept = 16;
    static constexpr std::chrono::minutes kKeepMinutes{10};
    static constexpr std::chrono::seconds kAbandonAfter{60};

    explicit OptimizeJobs(std::chrono::milliseconds abandonAfter = kAbandonAfter);
    OptimizeJobs(const OptimizeJobs&) = delete;
    OptimizeJobs& operator=(const OptimizeJobs&) = delete;
    ~OptimizeJobs();  // cancels the running jobs and waits for their threads

    // Starts the search; returns the job's id. Throws ApiError 429 when
    // kMaxRunning jobs run already. `fixedEdits` lead the result's edits.
    std::string Start(Stone start, optimize::OptimizeRequest request);

    // The job's state as the API answers it; nullopt for an unknown id.
    std::optional<nlohmann::json> Status(const std::string& id);

    // Cancels a running job and waits up to `wait` for it to end; answers
    // its state then. A finished job is left as it is. nullopt for an
    // unknown id.
    std::optional<nlohmann::json> Cancel(const std::string& id, std::chrono::milliseconds wait);

private:
    struct Job;
    void Prune();  // with mutex_ held
    void WatchForAbandoned();
    std::shared_ptr<Job> Find(const std::string& id);

    std::chrono::milliseconds abandonAfter_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Job>> jobs_;
    std::vector<std::thread> finishedThreads_;  // of pruned jobs, joined on the next prune
    unsigned long long nextId_ = 1;
    bool closing_ = false;
    std::condition_variable closingChanged_;
    std::thread watcher_;
};

}  // namespace cutting::host::serve
