// The only file of the conformance runner that talks to the platform's
// process interface.
#include "conform/child_process.hpp"

#include "core/windows_command_line.hpp"

#include <fmt/format.h>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <thread>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Handed to posix_spawn so that the child gets the parent's environment.
extern char** environ;
#endif

namespace cutting::host::conform {

namespace {
using Clock = std::chrono::steady_clock;

// Shows the timeout in seconds with {:g}: 2500 ms prints "2.5 s" and 3000 ms prints "3 s".
std::string TimedOutText(std::chrono::milliseconds timeout) {
    return fmt::format("timed out after {:g} s and was stopped", static_cast<double>(timeout.count()) / 1000.0);
}
}  // namespace

#if defined(_WIN32)

namespace {

// Ends the process with the exception code as its exit code. The parent then reads a code of
// 0xC0000000 or more and classifies the run as a crash.
LONG WINAPI ExitWithExceptionCode(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

// Runs the program with stdout and stderr captured through two pipes, and stops it once the
// timeout passes. Failures before the start leave only a reason in output.
ChildOutcome RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout) {
    ChildOutcome outcome;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr, errorReadEnd = nullptr, errorWriteEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        outcome.output = "cannot create a pipe";
        return outcome;
    }
    if (!CreatePipe(&errorReadEnd, &errorWriteEnd, &inherit, 0)) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        outcome.output = "cannot create a pipe";
        return outcome;
    }
    // Only the write ends are inherited; the child has no use for the read ends.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errorReadEnd, HANDLE_FLAG_INHERIT, 0);

    // CreateProcessW gets an explicit application path that it does not search for, so it is made
    // absolute first.
    const std::wstring programPath = std::filesystem::absolute(program).wstring();
    std::wstring commandLine = WindowsCommandLine(programPath, arguments);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = errorWriteEnd;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // The parent must drop its copies of the write ends. Otherwise ReadFile would never see end of
    // file, and the reader threads would never finish.
    CloseHandle(writeEnd);
    CloseHandle(errorWriteEnd);
    if (!started) {
        CloseHandle(readEnd);
        CloseHandle(errorReadEnd);
        outcome.output = fmt::format("cannot start {} (error {})", program.string(), GetLastError());
        return outcome;
    }
    CloseHandle(process.hThread);

    // Reads until ReadFile fails or returns zero bytes, which happens once every write end is
    // closed.
    auto drain = [](HANDLE from, std::string* into) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) into->append(buffer, got);
    };
    // Both pipes are read at the same time while the parent waits. This stops a child that fills
    // one pipe from blocking forever.
    std::thread reader(drain, readEnd, &outcome.output);
    std::thread errorReader(drain, errorReadEnd, &outcome.errors);
    const DWORD waited = WaitForSingleObject(process.hProcess, static_cast<DWORD>(timeout.count()));
    if (waited == WAIT_TIMEOUT) {
        // The second, unbounded wait makes sure the process is gone and its pipe ends are closed
        // before the readers are joined.
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        outcome.end = ChildOutcome::End::TimedOut;
    }
    reader.join();
    errorReader.join();
    CloseHandle(readEnd);
    CloseHandle(errorReadEnd);
    if (outcome.end != ChildOutcome::End::TimedOut) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        outcome.code = code;
        // Exit codes from 0xC0000000 up are exception codes: the child crashed.
        outcome.end = code >= 0xC0000000u ? ChildOutcome::End::Crashed : ChildOutcome::End::Exited;
    }
    CloseHandle(process.hProcess);
    return outcome;
}

// Meant for the child: it turns off the system error dialogs and installs the filter above, so a
// crash ends the process at once.
void PrepareChildForCrashes() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(ExitWithExceptionCode);
}

std::string ChildOutcome::Describe(std::chrono::milliseconds timeout) const {
    switch (end) {
        case End::Exited: return fmt::format("exit code {}", code);
        case End::Crashed: {
            // Only these well-known codes get a name. Others print only the hex value, for example
            // "crashed: (exception 0xC0000096)".
            const char* name = code == 0xC0000005u   ? " access violation"
                               : code == 0xC00000FDu ? " stack overflow"
                               : code == 0xC0000094u ? " integer division by zero"
                               : code == 0xC0000409u ? " stack buffer overrun"
                               : code == 0xC0000374u ? " heap corruption"
                                                     : "";
            return fmt::format("crashed:{} (exception 0x{:08X})", name, code);
        }
        case End::TimedOut: return TimedOutText(timeout);
        case End::NotStarted: return output;
    }
    return "unknown";
}

#else

ChildOutcome RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout) {
    ChildOutcome outcome;
    int outPipe[2], errorPipe[2];
    if (pipe(outPipe) != 0) {
        outcome.output = std::string("cannot create a pipe: ") + std::strerror(errno);
        return outcome;
    }
    if (pipe(errorPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        outcome.output = std::string("cannot create a pipe: ") + std::strerror(errno);
        return outcome;
    }
    // The spawned program keeps only the descriptors that the dup2 actions below give it. No stray
    // copy of a write end can then delay end of file.
    for (int end : {outPipe[0], outPipe[1], errorPipe[0], errorPipe[1]}) fcntl(end, F_SETFD, FD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the child's stdout and stderr.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);

    const std::string programText = program.string();
    // argv[0] is the program path, then the arguments, then a null. The strings in texts own the
    // storage, so they must outlive posix_spawn.
    std::vector<std::string> texts{programText};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns its error number rather than setting errno, which is why strerror takes
    // spawned.
    const int spawned = posix_spawn(&pid, programText.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write ends so that reads reach end of file once the child closes its
    // side.
    close(outPipe[1]);
    close(errorPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errorPipe[0]);
        outcome.output = fmt::format("cannot start {}: {}", programText, std::strerror(spawned));
        return outcome;
    }

    // One deadline covers both reading and reaping, so the whole run is bounded by the timeout.
    const Clock::time_point deadline = Clock::now() + timeout;
    auto remainingMs = [deadline] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Clamped at zero, because a negative timeout would make poll wait forever.
        return left > 0 ? static_cast<int>(left) : 0;
    };
    // Read both streams until the child closes them (usually by ending).
    bool timedOut = false;
    pollfd pollers[2] = {{outPipe[0], POLLIN, 0}, {errorPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&outcome.output, &outcome.errors};
    while (pollers[0].fd >= 0 || pollers[1].fd >= 0) {
        const int ready = poll(pollers, 2, remainingMs());
        if (ready < 0 && errno == EINTR) continue;
        // A return of 0 means the deadline passed. Any other error ends reading without a timeout
        // and falls through to waitpid.
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // revents also reports a hang-up. The read that follows returns 0, and the stream is
            // closed.
            if (pollers[i].fd < 0 || pollers[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(pollers[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (!(got < 0 && errno == EINTR)) {
                close(pollers[i].fd);
                pollers[i].fd = -1;  // poll ignores negative descriptors
            }
        }
    }
    // Closes the descriptors left open when reading stopped early.
    for (const pollfd& poller : pollers) {
        if (poller.fd >= 0) close(poller.fd);
    }

    int status = 0;
    // The child may close its streams before it exits. Its status is therefore polled every 2 ms
    // until the same deadline.
    while (!timedOut) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) break;
        if (remainingMs() == 0) {
            timedOut = true;
            break;
        }
        usleep(2000);
    }
    if (timedOut) {
        // The blocking waitpid after SIGKILL reaps the killed child, so it does not stay a zombie.
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        outcome.end = ChildOutcome::End::TimedOut;
    } else if (WIFSIGNALED(status)) {
        outcome.end = ChildOutcome::End::Crashed;
        outcome.code = static_cast<unsigned long>(WTERMSIG(status));
    } else {
        outcome.end = ChildOutcome::End::Exited;
        outcome.code = static_cast<unsigned long>(WEXITSTATUS(status));
    }
    return outcome;
}

void PrepareChildForCrashes() {
    // The default actions of the crash signals end the process, which is
    // what the parent wants to see; undo anything that changed them.
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signalNumber, SIG_DFL);
}

std::string ChildOutcome::Describe(std::chrono::milliseconds timeout) const {
    switch (end) {
        case End::Exited: return fmt::format("exit code {}", code);
        case End::Crashed: {
            const int number = static_cast<int>(code);
            // For example, signal 11 on Linux prints "crashed: signal 11 (SIGSEGV)".
            const char* name = number == SIGSEGV   ? " (SIGSEGV)"
                               : number == SIGBUS  ? " (SIGBUS)"
                               : number == SIGFPE  ? " (SIGFPE)"
                               : number == SIGILL  ? " (SIGILL)"
                               : number == SIGABRT ? " (SIGABRT)"
                               : number == SIGKILL ? " (SIGKILL)"
                                                   : "";
            return fmt::format("crashed: signal {}{}", code, name);
        }
        case End::TimedOut: return TimedOutText(timeout);
        case End::NotStarted: return output;
    }
    return "unknown";
}

#endif

}  // namespace cutting::host::conform
