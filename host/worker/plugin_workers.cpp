/*
 * Keeps a pool of worker processes for one plug-in, caps how many run at once, and routes each
 * call through one of them. Call acquires an idle worker or starts a new one, sends one
 * length-prefixed request, and puts the worker back on the idle list only after a complete reply.
 * A worker that timed out, crashed or vanished is dropped and its slot freed. running_ counts
 * started workers not yet dropped, idle ones included; it is guarded by mutex_, and freed_ wakes
 * waiters whenever a worker is released or a slot freed.
 */
#include "worker/plugin_workers.hpp"

#include "core/errors.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace cutting::host::worker {

std::vector<std::string> WorkerArguments(const std::filesystem::path& pluginPath) {
    return {"plugin-worker", pluginPath.string()};
}

PluginWorkers::PluginWorkers(std::string pluginName, std::filesystem::path pluginPath, WorkerSettings settings)
    : name_(std::move(pluginName)), path_(std::move(pluginPath)), settings_(std::move(settings)) {
    // Zero is raised to one, since with no slots the wait in Acquire could never end.
    if (settings_.maxWorkers == 0) settings_.maxWorkers = 1;
}

std::unique_ptr<WorkerProcess> PluginWorkers::Acquire(Operation operation, bool fresh, bool& reused) {
    reused = false;
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [this] { return !idle_.empty() || running_ < settings_.maxWorkers; });
        // An idle worker is taken when a reused one is acceptable or the pool is full. With
        // maxWorkers 2, running_ 2, one idle and fresh set, the idle one is destroyed and its slot
        // passes to the new process, so running_ stays 2.
        if (!idle_.empty() && (!fresh || running_ >= settings_.maxWorkers)) {
            auto process = std::move(idle_.back());
            idle_.pop_back();
            if (!fresh) {
                reused = true;
                return process;
            }
            // A fresh worker is wanted and none may be added: an idle one makes room.
            lock.unlock();
            process.reset();
        } else {
            // Reserves the slot before starting, so concurrent callers cannot overshoot
            // maxWorkers.
            ++running_;
        }
    }
    // On any start failure the reserved slot is given back through Drop before the error is
    // thrown.
    const auto cannotCall = [&](const std::string& why) {
        Drop();
        return PluginCallError(PluginCallError::Kind::NotStarted,
                               fmt::format("{}: {} cannot be called: {}", name_, EntryPointName(operation), why));
    };
    std::unique_ptr<WorkerProcess> process;
    try {
        process = WorkerProcess::Start(settings_.program, WorkerArguments(path_));
    } catch (const std::exception& error) {
        throw cannotCall(error.what());
    }
    std::uint32_t ready = 0;
    // The ready word must arrive within startTimeout, or the worker is killed and reported as not
    // started.
    const auto started = process->ReadExact(std::as_writable_bytes(std::span(&ready, 1)),
                                            WorkerProcess::Clock::now() + settings_.startTimeout);
    if (started != WorkerProcess::ReadEnd::Done || ready != kWorkerReady) {
        const bool slow = started == WorkerProcess::ReadEnd::TimedOut;
        process->Kill();
        throw cannotCall(slow ? fmt::format("its worker did not load the plug-in within {:g} s",
                                            static_cast<double>(settings_.startTimeout.count()) / 1000.0)
                              : "its worker ended while loading the plug-in (" + process->HowItEnded() + ")");
    }
    return process;
}

void PluginWorkers::Release(std::unique_ptr<WorkerProcess> process) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(process));
    freed_.notify_one();
}

void PluginWorkers::Drop() {
    const std::lock_guard lock(mutex_);
    --running_;
    freed_.notify_one();
}

PluginWorkers::Attempt PluginWorkers::Send(WorkerProcess& process, const WorkerRequest& request) {
    // One deadline covers both reads, so the whole reply must arrive within the timeout.
    const auto deadline = WorkerProcess::Clock::now() + settings_.timeout;
    const std::vector<std::byte> frame = Encode(request);
    const auto length = static_cast<std::uint32_t>(frame.size());
    if (!process.WriteAll(std::as_bytes(std::span(&length, 1))) || !process.WriteAll(frame)) {
        return {Outcome::GoneBeforeReply, {}};
    }
    std::uint32_t replyLength = 0;
    WorkerProcess::ReadEnd end = process.ReadExact(std::as_writable_bytes(std::span(&replyLength, 1)), deadline);
    if (end == WorkerProcess::ReadEnd::TimedOut) return {Outcome::TimedOut, {}};
    // Closing before any reply byte is GoneBeforeReply, which Call may retry; closing mid-reply
    // below counts as a crash.
    if (end == WorkerProcess::ReadEnd::Closed) return {Outcome::GoneBeforeReply, {}};
    // A length above the frame limit is treated as a crash, and the worker is killed without
    // reading further.
    if (replyLength > kMaxFrameBytes) {
        process.Kill();
        return {Outcome::Crashed, {}};
    }
    std::vector<std::byte> reply(replyLength);
    end = process.ReadExact(reply, deadline);
    if (end == WorkerProcess::ReadEnd::TimedOut) return {Outcome::TimedOut, {}};
    if (end == WorkerProcess::ReadEnd::Closed) return {Outcome::Crashed, {}};
    return {Outcome::Answered, std::move(reply)};
}

WorkerReply PluginWorkers::Call(const WorkerRequest& request) {
    bool reused = false;
    std::unique_ptr<WorkerProcess> process = Acquire(request.operation, false, reused);
    Attempt attempt = Send(*process, request);
    // Only a reused worker is retried, once, on a freshly started one; a new worker that vanishes
    // is reported as a crash.
    if (attempt.outcome == Outcome::GoneBeforeReply && reused) {
        // The idle worker was gone before it was asked: not the plug-in's doing.
        process.reset();
        Drop();
        process = Acquire(request.operation, true, reused);
        attempt = Send(*process, request);
    }
    // A timed-out worker may still be running the call, so it is killed and its slot freed rather
    // than returned to the pool.
    if (attempt.outcome == Outcome::TimedOut) {
        process->Kill();
        process.reset();
        Drop();
        throw PluginCallError(PluginCallError::Kind::TimedOut,
                              fmt::format("{}: {} did not return within {:g} s and was stopped", name_,
                                          EntryPointName(request.operation),
                                          static_cast<double>(settings_.timeout.count()) / 1000.0));
    }
    if (attempt.outcome != Outcome::Answered) {
        // HowItEnded is read before reset destroys the process.
        const std::string how = process->HowItEnded();
        process.reset();
        Drop();
        throw PluginCallError(PluginCallError::Kind::Crashed,
                              fmt::format("{}: {} crashed ({})", name_, EntryPointName(request.operation), how));
    }
    // The worker goes back to the pool before decoding, since the exchange itself completed; a
    // reply that fails to decode still leaves it usable.
    Release(std::move(process));
    try {
        return DecodeReply(attempt.reply);
    } catch (const std::runtime_error& error) {
        // A reply that fails to decode is reported as a crash of the entry point.
        throw PluginCallError(PluginCallError::Kind::Crashed,
                              fmt::format("{}: {} answered garbled: {}", name_, EntryPointName(request.operation), error.what()));
    }
}

}  // namespace cutting::host::worker
