/*
 * Starts a program as a child process with its standard output in a pipe, then reads that pipe
 * until the first line or a deadline, and takes the port from the address in that line (0 if there
 * is none). Windows uses CreateProcess with an anonymous pipe; other systems use posix_spawn with
 * pipe and poll. If no line arrives in time, ReadFirstLine calls Stop and throws, so a failed
 * construction leaves no child running. Stop, also run by the destructor, ends the child, closes
 * the pipe and resets both handles, so repeated calls do nothing more.
 */
#include "server_process.hpp"

#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// posix_spawn is given this process's environment, so the server sees the same variables as the
// test.
extern char** environ;
#endif

namespace {
using Clock = std::chrono::steady_clock;

#if defined(_WIN32)
// Wraps an argument in quotes only when it is empty or holds a space, tab or quote, and puts a
// backslash before each quote inside. For example, a b"c becomes "a b\"c".
std::string Quoted(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}
#endif

// The port of the address in "... open http://127.0.0.1:8080/ in a browser ...", or 0.
int AddressPort(const std::string& line) {
    static const std::regex address(R"(http://[^ ]+:([0-9]+)/)");
    std::smatch match;
    return std::regex_search(line, match, address) ? std::stoi(match[1].str()) : 0;
}
}  // namespace

#if defined(_WIN32)

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& arguments,
                             double timeoutSeconds) {
    // TRUE makes both pipe ends inheritable. The next line clears the flag on the read end, so
    // only the write end reaches the child.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::string commandLine = Quoted(program);
    for (const std::string& argument : arguments) {
        commandLine += ' ';
        commandLine += Quoted(argument);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // Standard input and standard error pass through from this process; only standard output is
    // captured.
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // CreateProcessA may write into the command line, hence the mutable data(). Inheritance must
    // be TRUE for the write end to reach the child.
    const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &info);
    // The parent drops its copy of the write end, so the pipe breaks once the child exits instead
    // of staying open until the deadline.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        throw std::runtime_error("cannot start " + program);
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    output_ = readEnd;
    // process_ and output_ are set before this call because, on failure, ReadFirstLine calls Stop,
    // which needs them to end the child.
    firstLine_ = ReadFirstLine(timeoutSeconds);
    port_ = AddressPort(firstLine_);
}

std::string ServerProcess::ReadFirstLine(double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    std::string line;
    while (Clock::now() < deadline) {
        DWORD available = 0;
        // PeekNamedPipe checks for bytes without blocking, so the deadline is checked at least
        // every 20 ms.
        if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr)) break;  // the server ended
        if (available == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        char c = 0;
        DWORD read = 0;
        if (!ReadFile(output_, &c, 1, &read, nullptr) || read == 0) break;
        if (c == '\n') return line;
        // Dropping '\r' makes a CRLF line give the same text as on POSIX.
        if (c != '\r') line += c;
    }
    // Stop runs first because the constructor is about to throw, and then the destructor never
    // runs.
    Stop();
    throw std::runtime_error("the server printed no address line, only: '" + line + "'");
}

void ServerProcess::Stop() {
    if (process_ != nullptr) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 30000);
        CloseHandle(process_);
        process_ = nullptr;
    }
    if (output_ != nullptr) {
        CloseHandle(output_);
        output_ = nullptr;
    }
}

#else

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& arguments,
                             double timeoutSeconds) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // After dup2, the child keeps standard output as its only write end of the pipe.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    // posix_spawn takes non-const char pointers. The strings stay alive until the call returns.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int status = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read returns 0 once the child has exited.
    close(pipeEnds[1]);
    if (status != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + program);
    }
    pid_ = pid;
    output_ = pipeEnds[0];
    firstLine_ = ReadFirstLine(timeoutSeconds);
    port_ = AddressPort(firstLine_);
}

std::string ServerProcess::ReadFirstLine(double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    std::string line;
    while (Clock::now() < deadline) {
        pollfd ready{output_, POLLIN, 0};
        // The 50 ms poll timeout keeps the loop checking the deadline. A timeout and an error both
        // just loop again.
        if (poll(&ready, 1, 50) <= 0) continue;
        char c = 0;
        if (read(output_, &c, 1) != 1) break;  // the server ended
        if (c == '\n') return line;
        line += c;
    }
    Stop();
    throw std::runtime_error("the server printed no address line, only: '" + line + "'");
}

void ServerProcess::Stop() {
    if (pid_ > 0) {
        // Sends SIGTERM, then waitpid reaps the child so it leaves no zombie. Setting pid_ to -1
        // makes later calls skip this branch.
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}

#endif

// Stop's handle checks make this harmless after an earlier Stop.
ServerProcess::~ServerProcess() { Stop(); }
