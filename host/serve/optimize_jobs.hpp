// The optimisations the server runs in the background, one thread each. A
// job is started with a stone and a request and then polled by its id:
// running (with its progress), done (with the report) or failed. At most
// kMaxRunning run at once; finished jobs are kept kKeepMinutes, and at most
// kMaxKept of them. The destructor waits for running jobs to finish: the
// search has no way to be stopped early, and its budget is small.
#pragma once

#include "core/stone.hpp"
#include "optimize/optimize_run.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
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

    OptimizeJobs() = default;
    OptimizeJobs(const OptimizeJobs&) = delete;
    OptimizeJobs& operator=(const OptimizeJobs&) = delete;
    ~OptimizeJobs();

    // Starts the search; returns the job's id. Throws ApiError 429 when
    // kMaxRunning jobs run already. `fixedEdits` lead the result's edits.
    std::string Start(Stone start, optimize::OptimizeRequest request);

    // The job's state as the API answers it; nullopt for an unknown id.
    std::optional<nlohmann::json> Status(const std::string& id);

private:
    struct Job;
    void Prune();  // with mutex_ held

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Job>> jobs_;
    std::vector<std::thread> finishedThreads_;  // of pruned jobs, joined on the next prune
    unsigned long long nextId_ = 1;
};

}  // namespace cutting::host::serve
