// Plug-in workers on POSIX: posix_spawn with two pipes, poll for the deadline.
#include "worker/worker_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cutting::host::worker {

// reaped turns true once waitpid has collected the worker's status; after that the pid may name
// another process, so Kill and HowItEnded no longer touch it.
struct WorkerProcess::Impl {
    pid_t pid = -1;
    int toWorker = -1;
    int fromWorker = -1;
    bool reaped = false;
    int status = 0;
};

namespace {

// Names the signals a crashing or stopped worker usually ends with; any other number n comes back
// as "signal n".
std::string SignalName(int number) {
    switch (number) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        case SIGKILL: return "SIGKILL";
        case SIGTERM: return "SIGTERM";
        case SIGPIPE: return "SIGPIPE";
        case SIGTRAP: return "SIGTRAP";
        default: return "signal " + std::to_string(number);
    }
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

WorkerProcess::WorkerProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<WorkerProcess> WorkerProcess::Start(const std::filesystem::path& program,
                                                    const std::vector<std::string>& arguments) {
    // A worker that is gone answers a write with EPIPE, not with the end of the server.
    static std::once_flag ignorePipeSignal;
    std::call_once(ignorePipeSignal, [] { std::signal(SIGPIPE, SIG_IGN); });

    // input feeds the worker's standard input (the server writes [1]) and output carries its
    // standard output (the server reads [0]); close-on-exec keeps these ends out of any other
    // child started meanwhile.
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the worker's standard input and output only.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // argv points into texts, which must outlive the spawn; argv[0] is the program path and a null
    // pointer ends the list.
    std::vector<std::string> texts{program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The path is used as given, with no PATH search; the call returns an error number instead of
    // setting errno.
    const int spawned = posix_spawn(&pid, texts[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed on success and failure alike, so the worker holds the only write
    // end of its output and a read sees end-of-file when it dies.
    close(input[0]);
    close(output[1]);
    if (spawned != 0) {
        close(input[1]);
        close(output[0]);
        throw std::runtime_error("cannot start " + texts[0] + ": " + std::strerror(spawned));
    }
    auto impl = std::make_unique<Impl>();
    impl->pid = pid;
    impl->toWorker = input[1];
    impl->fromWorker = output[0];
    return std::unique_ptr<WorkerProcess>(new WorkerProcess(std::move(impl)));
}

// Closing the input first lets a healthy worker see the end of its requests; a worker not yet
// reaped is then killed and waited for, and its output is closed last.
WorkerProcess::~WorkerProcess() {
    CloseIfOpen(impl_->toWorker);
    if (!impl_->reaped) Kill();
    CloseIfOpen(impl_->fromWorker);
}

// write may take only part of the span, so the rest goes in further rounds; EINTR repeats a round,
// and an error such as EPIPE from a worker that is gone gives false.
bool WorkerProcess::WriteAll(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(impl_->toWorker, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

WorkerProcess::ReadEnd WorkerProcess::ReadExact(std::span<std::byte> bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        // The time left is recomputed every round, so partial reads share one deadline; rounding
        // up turns 0.4 ms left into a 1 ms poll instead of an early timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return ReadEnd::TimedOut;
        pollfd poller{impl_->fromWorker, POLLIN, 0};
        const int ready = poll(&poller, 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return ReadEnd::Closed;
        if (ready == 0) continue;  // the deadline is checked above
        const ssize_t got = read(impl_->fromWorker, bytes.data(), bytes.size());
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 is end-of-file on the worker's output, which counts as Closed even when part
        // of the span was already filled.
        if (got <= 0) return ReadEnd::Closed;
        bytes = bytes.subspan(static_cast<std::size_t>(got));
    }
    return ReadEnd::Done;
}

void WorkerProcess::Kill() {
    if (impl_->reaped) return;
    // SIGKILL cannot be caught; waitpid then blocks until the worker is gone and stores its status
    // for HowItEnded.
    kill(impl_->pid, SIGKILL);
    while (waitpid(impl_->pid, &impl_->status, 0) < 0 && errno == EINTR) {
    }
    impl_->reaped = true;
}

std::string WorkerProcess::HowItEnded() {
    // Its output closes as it dies: the end follows at once, or it closed
    // its output and lives on, and then it is stopped.
    for (int wait = 0; wait < 200 && !impl_->reaped; ++wait) {
        // WNOHANG returns the pid only once the worker has ended; 200 rounds of 5 ms give it about
        // one second.
        if (waitpid(impl_->pid, &impl_->status, WNOHANG) == impl_->pid) {
            impl_->reaped = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (!impl_->reaped) {
        Kill();
        return "closed its output and was stopped";
    }
    // A worker killed by SIGSEGV yields "SIGSEGV"; one that exited with 3 yields "exit code 3".
    if (WIFSIGNALED(impl_->status)) return SignalName(WTERMSIG(impl_->status));
    return "exit code " + std::to_string(WEXITSTATUS(impl_->status));
}

ParentChannel ParentChannel::Open() {
    // A worker does not outlive the server, not even one stuck in a plug-in:
    // once it is an orphan, it ends. (The kernel's parent-death signal would
    // follow the server's thread that started it, not the server.)
    const pid_t parent = getppid();
    // Detached, the thread runs for the life of the worker, checking every 250 ms, and _exit ends
    // the process without exit handlers once the parent id changes.
    std::thread([parent] {
        while (getppid() == parent) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        _exit(0);
    }).detach();
    // Default actions make these crashes end the process with the signal itself, which the
    // server's HowItEnded then names.
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(number, SIG_DFL);
    // Keeps the pipe to the server on a descriptor of 3 or above, closed on exec, before standard
    // output is pointed at standard error.
    const int out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    return ParentChannel(STDIN_FILENO, out);
}

// False as well when the input ends partway through the span, so a half-read frame is never taken
// as whole.
bool ParentChannel::ReadExact(std::span<std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t got = read(static_cast<int>(in_), bytes.data(), bytes.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(got));
    }
    return true;
}

bool ParentChannel::WriteAll(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(static_cast<int>(out_), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace cutting::host::worker
