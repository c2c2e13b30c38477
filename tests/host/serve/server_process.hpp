// cutting-host serve started as its own process, as a user starts it: the
// test reads the address it prints and talks to it over loopback; the
// destructor stops it.
#pragma once

#include <string>
#include <vector>

class ServerProcess {
public:
    // Starts `program arguments...` and waits (up to timeoutSeconds) for the
    // line with the address it serves on. Throws std::runtime_error when it
    // does not start or prints no address.
    ServerProcess(const std::string& program, const std::vector<std::string>& arguments, double timeoutSeconds);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return port_; }
    const std::string& FirstLine() const { return firstLine_; }

private:
    std::string ReadFirstLine(double timeoutSeconds);
    void Stop();

    int port_ = 0;
    std::string firstLine_;
#if defined(_WIN32)
    void* process_ = nullptr;
    void* output_ = nullptr;
#else
    int pid_ = -1;
    int output_ = -1;
#endif
};
