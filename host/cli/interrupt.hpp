// Ctrl+C during a long trace: the press raises a flag that the trace checks
// between rows (optics/trace_cancel.hpp), so the command stops within a row
// and ends with "interrupted" and exit code 130, as shells report an
// interrupted program.
#pragma once

#include <atomic>

namespace cutting::host::cli {

inline constexpr int kExitInterrupted = 130;

// The flag Ctrl+C raises; the first call installs the handler.
const std::atomic<bool>* InterruptFlag();

// After a trace given the flag: when it was raised, says so on stderr and
// ends the command (throws Exit{kExitInterrupted}).
void ExitIfInterrupted();

}  // namespace cutting::host::cli
