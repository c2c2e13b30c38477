// The worker processes of one plug-in file. A call takes an idle worker, or
// starts one (on first use, and while fewer than maxWorkers run), sends the
// request and waits for the reply until the timeout. A worker that crashes is
// dropped and one that overruns the timeout is killed: the call throws
// PluginCallError, and the next call starts a fresh worker. Calls of other
// threads meanwhile go to the other workers.
//
// A fresh worker first says it has loaded the plug-in (within startTimeout);
// only then does the call's own timeout start. An idle worker that died
// while idle (killed from outside) is not the plug-in's fault: a call that
// finds its worker gone before any reply is made again, once, on a fresh one.
#pragma once

#include "worker/worker_process.hpp"
#include "worker/worker_protocol.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cutting::host::worker {

struct WorkerSettings {
    std::filesystem::path program;  // this program, which has the worker mode
    std::chrono::milliseconds timeout{10000};       // for each call
    std::chrono::milliseconds startTimeout{30000};  // to start a worker and load the plug-in
    std::size_t maxWorkers = 4;
};

// The arguments that start `program` as the worker of `pluginPath`.
std::vector<std::string> WorkerArguments(const std::filesystem::path& pluginPath);

class PluginWorkers {
public:
    PluginWorkers(std::string pluginName, std::filesystem::path pluginPath, WorkerSettings settings);
    PluginWorkers(const PluginWorkers&) = delete;
    PluginWorkers& operator=(const PluginWorkers&) = delete;

    // Throws PluginCallError when the call cannot be made.
    WorkerReply Call(const WorkerRequest& request);

private:
    enum class Outcome { Answered, TimedOut, Crashed, GoneBeforeReply };
    struct Attempt {
        Outcome outcome;
        std::vector<std::byte> reply;
    };
    // An idle worker (reused = true), else a fresh one once it is ready.
    std::unique_ptr<WorkerProcess> Acquire(Operation operation, bool fresh, bool& reused);
    Attempt Send(WorkerProcess& process, const WorkerRequest& request);
    void Release(std::unique_ptr<WorkerProcess> process);
    void Drop();

    std::string name_;
    std::filesystem::path path_;
    WorkerSettings settings_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<WorkerProcess>> idle_;
    std::size_t running_ = 0;  // idle and busy
};

}  // namespace cutting::host::worker
