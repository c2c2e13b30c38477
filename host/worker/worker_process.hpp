// The platform's side of plug-in workers, for both ends: the server starts a
// worker (this program in its worker mode) with pipes on its standard input
// and output, reads with a deadline, kills it and tells how it ended; the
// worker reads its requests and writes its replies. posix_spawn and poll on
// POSIX, CreateProcessW and a reader thread on Windows.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace cutting::host::worker {

class WorkerProcess {
public:
    using Clock = std::chrono::steady_clock;
    enum class ReadEnd { Done, TimedOut, Closed };

    // Starts `program` with `arguments`; throws std::runtime_error.
    static std::unique_ptr<WorkerProcess> Start(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments);
    ~WorkerProcess();  // kills the worker if it still runs
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // False when the worker is gone.
    bool WriteAll(std::span<const std::byte> bytes);
    // Fills `bytes` entirely, unless the deadline passes or the worker's
    // output closes first.
    ReadEnd ReadExact(std::span<std::byte> bytes, Clock::time_point deadline);

    // Kills the worker and waits for its end.
    void Kill();
    // After its output closed: waits briefly for its end and names it,
    // "SIGSEGV", "access violation (exception 0xC0000005)", "exit code 3".
    std::string HowItEnded();

    struct Impl;

private:
    explicit WorkerProcess(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The worker's end: its standard input and the standard output it was
// started with. Opening it moves the standard output to the standard error,
// so that what a plug-in prints cannot garble a reply, and lets a crash end
// the process at once with its signal or exception code.
class ParentChannel {
public:
    static ParentChannel Open();

    // False at the end of the input.
    bool ReadExact(std::span<std::byte> bytes);
    bool WriteAll(std::span<const std::byte> bytes);

private:
    ParentChannel(std::intptr_t in, std::intptr_t out) : in_(in), out_(out) {}
    std::intptr_t in_;
    std::intptr_t out_;
};

}  // namespace cutting::host::worker
