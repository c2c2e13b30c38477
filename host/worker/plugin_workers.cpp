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
    if (settings_.maxWorkers == 0) settings_.maxWorkers = 1;
}

std::unique_ptr<WorkerProcess> PluginWorkers::Acquire(Operation operation) {
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [this] { return !idle_.empty() || running_ < settings_.maxWorkers; });
        if (!idle_.empty()) {
            auto process = std::move(idle_.back());
            idle_.pop_back();
            return process;
        }
        ++running_;
    }
    try {
        return WorkerProcess::Start(settings_.program, WorkerArguments(path_));
    } catch (const std::exception& error) {
        Drop();
        throw PluginCallError(PluginCallError::Kind::NotStarted,
                              fmt::format("{}: {} cannot be called: {}", name_, EntryPointName(operation), error.what()));
    }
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

WorkerReply PluginWorkers::Call(const WorkerRequest& request) {
    std::unique_ptr<WorkerProcess> process = Acquire(request.operation);
    const auto deadline = WorkerProcess::Clock::now() + settings_.timeout;
    const std::vector<std::byte> frame = Encode(request);
    const auto length = static_cast<std::uint32_t>(frame.size());
    std::uint32_t replyLength = 0;
    bool sent = process->WriteAll(std::as_bytes(std::span(&length, 1))) && process->WriteAll(frame);
    WorkerProcess::ReadEnd end = WorkerProcess::ReadEnd::Closed;
    std::vector<std::byte> reply;
    if (sent) end = process->ReadExact(std::as_writable_bytes(std::span(&replyLength, 1)), deadline);
    if (end == WorkerProcess::ReadEnd::Done) {
        if (replyLength > kMaxFrameBytes) {
            end = WorkerProcess::ReadEnd::Closed;
            process->Kill();
        } else {
            reply.resize(replyLength);
            end = process->ReadExact(reply, deadline);
        }
    }
    if (end == WorkerProcess::ReadEnd::TimedOut) {
        process->Kill();
        process.reset();
        Drop();
        throw PluginCallError(PluginCallError::Kind::TimedOut,
                              fmt::format("{}: {} did not return within {:g} s and was stopped", name_,
                                          EntryPointName(request.operation),
                                          static_cast<double>(settings_.timeout.count()) / 1000.0));
    }
    if (end == WorkerProcess::ReadEnd::Closed) {
        const std::string how = process->HowItEnded();
        process.reset();
        Drop();
        throw PluginCallError(PluginCallError::Kind::Crashed,
                              fmt::format("{}: {} crashed ({})", name_, EntryPointName(request.operation), how));
    }
    Release(std::move(process));
    try {
        return DecodeReply(reply);
    } catch (const std::runtime_error& error) {
        throw PluginCallError(PluginCallError::Kind::Crashed,
                              fmt::format("{}: {} answered garbled: {}", name_, EntryPointName(request.operation), error.what()));
    }
}

}  // namespace cutting::host::worker
