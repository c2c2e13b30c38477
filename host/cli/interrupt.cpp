/*
 * Turns Ctrl+C into a flag. The first InterruptFlag call installs a SIGINT handler that only
 * stores true, and traces poll that flag. ExitIfInterrupted then turns a raised flag into exit
 * code 130.
 */
#include "interrupt.hpp"

#include "commands.hpp"

#include <csignal>
#include <cstdio>

namespace cutting::host::cli {

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void RaiseInterrupt(int) { interrupted.store(true); }

}  // namespace

const std::atomic<bool>* InterruptFlag() {
    static const bool installed = [] {
        std::signal(SIGINT, RaiseInterrupt);
        return true;
    }();
    (void)installed;
    return &interrupted;
}

void ExitIfInterrupted() {
    if (!interrupted.load()) return;
    std::fprintf(stderr, "cutting-host: interrupted\n");
    throw Exit{kExitInterrupted};
}

}  // namespace cutting::host::cli
