// Plug-in workers on Windows: CreateProcessW with two anonymous pipes; a
// reader thread per worker collects its output, so that a read can wait with
// a deadline.
#include "worker/worker_process.hpp"

#include "core/windows_command_line.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <io.h>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace cutting::host::worker {

// The reader thread fills buffer and sets closed under mutex, signalling arrived each time; ended
// turns true once the process is known to be gone, so Kill waits at most once.
struct WorkerProcess::Impl {
    PROCESS_INFORMATION process{};
    HANDLE toWorker = nullptr;
    HANDLE fromWorker = nullptr;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::byte> buffer;
    bool closed = false;
    bool ended = false;

    void Read() {
        std::byte chunk[4096];
        DWORD got = 0;
        // Each chunk is queued as it comes; the loop stops when ReadFile fails, as it does once
        // every write end of the pipe is closed.
        while (ReadFile(fromWorker, chunk, sizeof chunk, &got, nullptr) && got > 0) {
            const std::lock_guard lock(mutex);
            buffer.insert(buffer.end(), chunk, chunk + got);
            arrived.notify_all();
        }
        // closed is set after the last bytes are queued, so a waiter that sees it has every byte
        // the worker wrote.
        const std::lock_guard lock(mutex);
        closed = true;
        arrived.notify_all();
    }
};

namespace {

// Names a few exception codes and always adds the hex, e.g. 0xC00000FD gives "stack overflow
// (exception 0xC00000FD)"; any other code gets the generic word.
std::string ExceptionName(unsigned long code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", code);
    const char* name = code == 0xC0000005u   ? "access violation"
                       : code == 0xC00000FDu ? "stack overflow"
                       : code == 0xC0000094u ? "integer division by zero"
                       : code == 0xC000001Du ? "illegal instruction"
                       : code == 0xC0000409u ? "stack buffer overrun"
                       : code == 0xC0000374u ? "heap corruption"
                                             : "exception";
    return std::string(name) + " (exception " + hex + ")";
}

// Pipes are made inheritable only while one worker is started, so that no
// other worker inherits the ends of another and keeps them open.
std::mutex startMutex;

}  // namespace

WorkerProcess::WorkerProcess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<WorkerProcess> WorkerProcess::Start(const std::filesystem::path& program,
                                                    const std::vector<std::string>& arguments) {
    // Held through CreateProcessW, so no other thread's worker starts while these ends are
    // inheritable.
    const std::lock_guard startLock(startMutex);
    HANDLE inputRead = nullptr, inputWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
    if (!CreatePipe(&inputRead, &inputWrite, nullptr, 0)) throw std::runtime_error("cannot create a pipe");
    if (!CreatePipe(&outputRead, &outputWrite, nullptr, 0)) {
        CloseHandle(inputRead);
        CloseHandle(inputWrite);
        throw std::runtime_error("cannot create a pipe");
    }
    SetHandleInformation(inputRead, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SetHandleInformation(outputWrite, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    std::wstring commandLine = WindowsCommandLine(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead;
    startup.hStdOutput = outputWrite;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // bInheritHandles is TRUE: the child gets every inheritable handle, which the lock limits to
    // this worker's two ends, created uninheritable and marked above.
    const BOOL started = CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // The server drops the child's ends on success and failure alike, so the worker holds the only
    // write end of its output and the reader sees the pipe break when it dies.
    CloseHandle(inputRead);
    CloseHandle(outputWrite);
    if (!started) {
        CloseHandle(inputWrite);
        CloseHandle(outputRead);
        throw std::runtime_error("cannot start " + program.string() + " (error " + std::to_string(GetLastError()) + ")");
    }
    CloseHandle(process.hThread);
    auto impl = std::make_unique<Impl>();
    impl->process = process;
    impl->toWorker = inputWrite;
    impl->fromWorker = outputRead;
    // The thread gets a raw pointer because the destructor joins it before impl_ is freed.
    Impl* raw = impl.get();
    impl->reader = std::thread([raw] { raw->Read(); });
    return std::unique_ptr<WorkerProcess>(new WorkerProcess(std::move(impl)));
}

// Closing the input first lets a healthy worker see the end of its requests; Kill does nothing
// when the end is already known.
WorkerProcess::~WorkerProcess() {
    CloseHandle(impl_->toWorker);
    Kill();
    impl_->reader.join();  // the worker's end closed its output
    // Closed only after the join, since the reader may be blocked in ReadFile on it.
    CloseHandle(impl_->fromWorker);
    CloseHandle(impl_->process.hProcess);
}

bool WorkerProcess::WriteAll(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // Each WriteFile takes at most 1 MiB so the count fits a DWORD; a failed or empty write
        // means the worker is gone.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!WriteFile(impl_->toWorker, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes = bytes.subspan(written);
    }
    return true;
}

WorkerProcess::ReadEnd WorkerProcess::ReadExact(std::span<std::byte> bytes, Clock::time_point deadline) {
    std::unique_lock lock(impl_->mutex);
    // Waits until the whole span is buffered, the reader has seen the pipe close, or the deadline
    // passes.
    const bool ready = impl_->arrived.wait_until(
        lock, deadline, [&] { return impl_->buffer.size() >= bytes.size() || impl_->closed; });
    // Buffered bytes win over a close: a worker that wrote its reply and then died still delivers
    // it.
    if (impl_->buffer.size() >= bytes.size()) {
        std::copy_n(impl_->buffer.begin(), bytes.size(), bytes.begin());
        impl_->buffer.erase(impl_->buffer.begin(), impl_->buffer.begin() + static_cast<std::ptrdiff_t>(bytes.size()));
        return ReadEnd::Done;
    }
    // A close with too few bytes buffered is Closed and leaves them queued; the deadline passing
    // first is TimedOut.
    return ready ? ReadEnd::Closed : ReadEnd::TimedOut;
}

void WorkerProcess::Kill() {
    if (impl_->ended) return;
    TerminateProcess(impl_->process.hProcess, 1);
    WaitForSingleObject(impl_->process.hProcess, INFINITE);
    impl_->ended = true;
}

std::string WorkerProcess::HowItEnded() {
    // A worker whose output closed gets one second to end; otherwise it is killed.
    if (!impl_->ended && WaitForSingleObject(impl_->process.hProcess, 1000) != WAIT_OBJECT_0) {
        Kill();
        return "closed its output and was stopped";
    }
    impl_->ended = true;
    DWORD code = 0;
    GetExitCodeProcess(impl_->process.hProcess, &code);
    // Codes from 0xC0000000 up are taken as exceptions, which EndWithExceptionCode makes the exit
    // code; a smaller one such as 3 reads "exit code 3".
    if (code >= 0xC0000000u) return ExceptionName(code);
    return "exit code " + std::to_string(code);
}

namespace {
// Ends the worker with the exception code as its exit code, e.g. an access violation exits with
// 0xC0000005, which the server's HowItEnded names.
LONG WINAPI EndWithExceptionCode(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

ParentChannel ParentChannel::Open() {
    // No error box waits for a user after a crash, so the worker ends at once.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(EndWithExceptionCode);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    // The runtime's stdout is pointed at stderr below, which closes the
    // handle it held: the channel keeps a handle of its own to the pipe.
    HANDLE out = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &out, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        out = GetStdHandle(STD_OUTPUT_HANDLE);
    }
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
    // Flushed first, so nothing buffered for the old stdout is written after the switch.
    std::fflush(stdout);
    // Repoints the C runtime's stdout descriptor too, so printf and the like land on standard
    // error.
    _dup2(_fileno(stderr), _fileno(stdout));
    return ParentChannel(reinterpret_cast<std::intptr_t>(in), reinterpret_cast<std::intptr_t>(out));
}

// Reads at most 1 MiB per call; false at end of input, also partway through the span.
bool ParentChannel::ReadExact(std::span<std::byte> bytes) {
    while (!bytes.empty()) {
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!ReadFile(reinterpret_cast<HANDLE>(in_), bytes.data(), chunk, &got, nullptr) || got == 0) return false;
        bytes = bytes.subspan(got);
    }
    return true;
}

bool ParentChannel::WriteAll(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!WriteFile(reinterpret_cast<HANDLE>(out_), bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes = bytes.subspan(written);
    }
    return true;
}

}  // namespace cutting::host::worker
