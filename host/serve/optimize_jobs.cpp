#include "serve/optimize_jobs.hpp"

#include "core/errors.hpp"
#include "optimize/report_json.hpp"
#include "serve/api_error.hpp"

#include <algorithm>
#include <exception>
#include <utility>

namespace cutting::host::serve {

namespace {

constexpr int kTooManyRequests = 429;

enum class JobState { Running, Done, Failed };

}  // namespace

struct OptimizeJobs::Job {
    std::mutex mutex;
    JobState state = JobState::Running;
    optimize::SearchProgress progress;
    nlohmann::json result;  // done: {"report", "edits"}; failed: {"error"}
    std::chrono::steady_clock::time_point finished;
    std::thread thread;
};

OptimizeJobs::~OptimizeJobs() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(mutex_);
        for (auto& [id, job] : jobs_) threads.push_back(std::move(job->thread));
        for (std::thread& thread : finishedThreads_) threads.push_back(std::move(thread));
    }
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
}

void OptimizeJobs::Prune() {
    for (std::thread& thread : finishedThreads_) {
        if (thread.joinable()) thread.join();  // finished: returns at once
    }
    finishedThreads_.clear();
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> finished;
    for (const auto& [id, job] : jobs_) {
        const std::lock_guard lock(job->mutex);
        if (job->state != JobState::Running) finished.emplace_back(job->finished, id);
    }
    std::sort(finished.begin(), finished.end());  // oldest first
    std::size_t left = finished.size();
    for (const auto& [when, id] : finished) {
        if (now - when < kKeepMinutes && left <= kMaxKept) break;
        finishedThreads_.push_back(std::move(jobs_.at(id)->thread));
        jobs_.erase(id);
        --left;
    }
}

std::string OptimizeJobs::Start(Stone start, optimize::OptimizeRequest request) {
    const std::lock_guard lock(mutex_);
    Prune();
    const std::size_t running = static_cast<std::size_t>(std::count_if(jobs_.begin(), jobs_.end(), [](const auto& entry) {
        const std::lock_guard jobLock(entry.second->mutex);
        return entry.second->state == JobState::Running;
    }));
    if (running >= kMaxRunning) {
        throw ApiError(kTooManyRequests, "the server runs " + std::to_string(kMaxRunning) +
                                             " optimisations already; try again when one has finished");
    }
    const std::string id = std::to_string(nextId_++);
    auto job = std::make_shared<Job>();
    jobs_.emplace(id, job);
    job->thread = std::thread([job, start = std::move(start), request = std::move(request)] {
        nlohmann::json result;
        JobState state = JobState::Done;
        try {
            const optimize::OptimizeReport report =
                optimize::RunOptimize(start, request, [&job](const optimize::SearchProgress& progress) {
                    const std::lock_guard jobLock(job->mutex);
                    job->progress = progress;
                });
            nlohmann::json edits = request.fixedEdits;
            for (const std::string& edit : report.resultEdits) edits.push_back(edit);
            result = {{"report", optimize::ReportJson(report)}, {"edits", edits}};
        } catch (const std::exception& error) {
            state = JobState::Failed;
            result = {{"error", error.what()}};
        }
        const std::lock_guard jobLock(job->mutex);
        job->result = std::move(result);
        job->state = state;
        job->finished = std::chrono::steady_clock::now();
    });
    return id;
}

std::optional<nlohmann::json> OptimizeJobs::Status(const std::string& id) {
    std::shared_ptr<Job> job;
    {
        const std::lock_guard lock(mutex_);
        const auto it = jobs_.find(id);
        if (it == jobs_.end()) return std::nullopt;
        job = it->second;
    }
    const std::lock_guard jobLock(job->mutex);
    switch (job->state) {
        case JobState::Running: {
            const optimize::SearchProgress& p = job->progress;
            return nlohmann::json{
                {"state", "running"},
                {"evaluations", p.evaluations},
                {"best", p.bestMerit ? nlohmann::json(*p.bestMerit) : nlohmann::json(nullptr)},
                {"fraction", std::clamp(p.fractionDone, 0.0, 1.0)},
            };
        }
        case JobState::Done: {
            nlohmann::json json = job->result;
            json["state"] = "done";
            return json;
        }
        case JobState::Failed: break;
    }
    nlohmann::json json = job->result;
    json["state"] = "failed";
    return json;
}

}  // namespace cutting::host::serve
