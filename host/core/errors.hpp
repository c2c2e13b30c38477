// The kinds of trouble the workbench reports: a plug-in that cannot be found
// or used (LoadError), input from the user that makes no sense for the
// plug-in at hand (InputError), and a plug-in call that could not be made
// because the worker process running it crashed, hung or could not be
// started (PluginCallError, see worker/). Each carries a one-line message,
// for a failed call naming the plug-in, the entry point and what happened:
// "Crashy: InitVertex crashed (SIGSEGV)".
#pragma once

#include <stdexcept>
#include <string>

namespace cutting::host {

class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PluginCallError : public std::runtime_error {
public:
    enum class Kind { Crashed, TimedOut, NotStarted };

    PluginCallError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind GetKind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace cutting::host
