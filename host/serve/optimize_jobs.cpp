/*
 * Runs each optimisation on a thread of its own, sharing a Job record among that thread, the
 * pollers and a watcher thread. Start prunes old jobs and checks the running count under mutex_,
 * then spawns a thread that publishes progress, and finally result and state, under the job's own
 * mutex. Status and Cancel find the job by id and stamp lastAsked; the watcher sets stop on
 * running jobs not asked about for too long. Locks are taken in the order mutex_, then a job's
 * mutex, never the reverse.
 */
#include "serve/optimize_jobs.hpp"

#include "core/errors.hpp"
#include "optimize/report_json.hpp"
#include "serve/api_error.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

namespace cutting::host::serve {

namespace {

constexpr int kTooManyRequests = 429;

enum class JobState { Running, Done, Failed, Cancelled };

using Clock = std::chrono::steady_clock;

}  // namespace

// Held through a shared_ptr by both jobs_ and the job's thread, so the thread can still write its
// end after Prune has erased the entry.
struct OptimizeJobs::Job {
    std::mutex mutex;
    std::condition_variable ended;
    JobState state = JobState::Running;
    optimize::SearchProgress progress;
    nlohmann::json result;  // done, cancelled: {"report", "edits"}; failed: {"error"}
    Clock::time_point finished;
    Clock::time_point lastAsked = Clock::now();
    // Atomic because the destructor sets it without the job's mutex, and the search reaches it
    // through request.stop.
    std::atomic<bool> stop{false};
    std::thread thread;
};

// watcher_ is declared last, so its thread starts only after abandonAfter_, mutex_ and closing_
// exist.
OptimizeJobs::OptimizeJobs(std::chrono::milliseconds abandonAfter)
    : abandonAfter_(abandonAfter), watcher_([this] { WatchForAbandoned(); }) {}

OptimizeJobs::~OptimizeJobs() {
    // Threads are moved out under mutex_ but joined after releasing it: the watcher needs mutex_
    // to wake up and see closing_.
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        closingChanged_.notify_all();
        for (auto& [id, job] : jobs_) {
            job->stop = true;
            threads.push_back(std::move(job->thread));
        }
        for (std::thread& thread : finishedThreads_) threads.push_back(std::move(thread));
    }
    watcher_.join();
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
}

void OptimizeJobs::WatchForAbandoned() {
    // A quarter of abandonAfter, held between 50 ms and 1 s: 60 s gives 1 s, and 100 ms gives 50
    // ms.
    const auto period = std::clamp(abandonAfter_ / 4, std::chrono::milliseconds(50), std::chrono::milliseconds(1000));
    std::unique_lock lock(mutex_);
    // The wait returns true once closing_ is set, which ends the loop; a timeout returns false and
    // runs one scan.
    while (!closingChanged_.wait_for(lock, period, [this] { return closing_; })) {
        const auto now = Clock::now();
        for (auto& [id, job] : jobs_) {
            const std::lock_guard jobLock(job->mutex);
            // Only stop is set here; state stays Running until the job's thread writes its end.
            if (job->state == JobState::Running && now - job->lastAsked > abandonAfter_) job->stop = true;
        }
    }
}

// Erases finished jobs that are older than kKeepMinutes or beyond the newest kMaxKept, keeping
// their threads to join on the next call.
void OptimizeJobs::Prune() {
    for (std::thread& thread : finishedThreads_) {
        if (thread.joinable()) thread.join();  // finished: returns at once
    }
    finishedThreads_.clear();
    const auto now = Clock::now();
    std::vector<std::pair<Clock::time_point, std::string>> finished;
    for (const auto& [id, job] : jobs_) {
        const std::lock_guard lock(job->mutex);
        if (job->state != JobState::Running) finished.emplace_back(job->finished, id);
    }
    // Pairs sort by finish time, then by id.
    std::sort(finished.begin(), finished.end());  // oldest first
    std::size_t left = finished.size();
    for (const auto& [when, id] : finished) {
        // Oldest first, so the first fresh entry with no excess ends the loop. With 20 finished
        // and all fresh, left starts at 20: four are erased, and then left is 16 and the loop
        // stops.
        if (now - when < kKeepMinutes && left <= kMaxKept) break;
        // The thread is moved out first, because destroying a Job whose std::thread is still
        // joinable would terminate the program.
        finishedThreads_.push_back(std::move(jobs_.at(id)->thread));
        jobs_.erase(id);
        --left;
    }
}

std::string OptimizeJobs::Start(Stone start, optimize::OptimizeRequest request) {
    const std::lock_guard lock(mutex_);
    Prune();
    // Each state is read under its job's mutex, since the job thread writes it under that lock.
    const std::size_t running = static_cast<std::size_t>(std::count_if(jobs_.begin(), jobs_.end(), [](const auto& entry) {
        const std::lock_guard jobLock(entry.second->mutex);
        return entry.second->state == JobState::Running;
    }));
    if (running >= kMaxRunning) {
        throw ApiError(kTooManyRequests, "the server runs " + std::to_string(kMaxRunning) +
                                             " optimisations already; try again when one has finished");
    }
    // Ids are decimal strings counting up from "1" and are never reused.
    const std::string id = std::to_string(nextId_++);
    auto job = std::make_shared<Job>();
    jobs_.emplace(id, job);
    // The pointer stays valid for the whole search, because the thread's lambda holds the Job.
    request.stop = &job->stop;
    job->thread = std::thread([job, start = std::move(start), request = std::move(request)] {
        nlohmann::json result;
        JobState state = JobState::Done;
        try {
            const optimize::OptimizeReport report =
                optimize::RunOptimize(start, request, [&job](const optimize::SearchProgress& progress) {
                    const std::lock_guard jobLock(job->mutex);
                    job->progress = progress;
                });
            // The request's fixed edits come first: fixed ["a"] and result edits ["b", "c"] give
            // ["a", "b", "c"].
            nlohmann::json edits = request.fixedEdits;
            for (const std::string& edit : report.resultEdits) edits.push_back(edit);
            result = {{"report", optimize::ReportJson(report)}, {"edits", edits}};
            // A stopped search still answers with its best report, which is kept as Cancelled.
            if (report.cancelled) state = JobState::Cancelled;
        } catch (const std::exception& error) {
            state = JobState::Failed;
            result = {{"error", error.what()}};
        }
        // Result, state and finish time change together under one lock, then waiters in Cancel are
        // woken.
        const std::lock_guard jobLock(job->mutex);
        job->result = std::move(result);
        job->state = state;
        job->finished = Clock::now();
        job->ended.notify_all();
    });
    return id;
}

// The shared_ptr lets the caller use the job after mutex_ is released, even if Prune erases it
// meanwhile.
std::shared_ptr<OptimizeJobs::Job> OptimizeJobs::Find(const std::string& id) {
    const std::lock_guard lock(mutex_);
    const auto it = jobs_.find(id);
    return it == jobs_.end() ? nullptr : it->second;
}

namespace {

nlohmann::json StateJson(JobState state, const optimize::SearchProgress& p, const nlohmann::json& result) {
    if (state == JobState::Running) {
        return nlohmann::json{
            {"state", "running"},
            {"evaluations", p.evaluations},
            {"best", p.bestMerit ? nlohmann::json(*p.bestMerit) : nlohmann::json(nullptr)},
            {"fraction", std::clamp(p.fractionDone, 0.0, 1.0)},
        };
    }
    nlohmann::json json = result;
    // The stored result object with a "state" key added.
    json["state"] = state == JobState::Done ? "done" : state == JobState::Failed ? "failed" : "cancelled";
    return json;
}

}  // namespace

std::optional<nlohmann::json> OptimizeJobs::Status(const std::string& id) {
    const std::shared_ptr<Job> job = Find(id);
    if (!job) return std::nullopt;
    const std::lock_guard jobLock(job->mutex);
    // This stamp is what keeps the watcher from stopping a job that is being polled.
    job->lastAsked = Clock::now();
    return StateJson(job->state, job->progress, job->result);
}

std::optional<nlohmann::json> OptimizeJobs::Cancel(const std::string& id, std::chrono::milliseconds wait) {
    const std::shared_ptr<Job> job = Find(id);
    if (!job) return std::nullopt;
    std::unique_lock jobLock(job->mutex);
    job->lastAsked = Clock::now();
    if (job->state == JobState::Running) {
        job->stop = true;
        // The wait releases jobLock so the thread can write its end. After `wait` it answers the
        // state as it stands, possibly still running.
        job->ended.wait_for(jobLock, wait, [&job] { return job->state != JobState::Running; });
    }
    return StateJson(job->state, job->progress, job->result);
}

}  // namespace cutting::host::serve
