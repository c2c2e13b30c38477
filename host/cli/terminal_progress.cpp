/*
 * Draws a text progress bar on stderr and tells whether stderr is a terminal, so callers can draw
 * the bar only there. Each draw starts with a carriage return and rewrites the same line in place.
 */
#include "terminal_progress.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cutting::host::cli {

bool StderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

void DrawProgressBar(std::size_t done, std::size_t total) {
    constexpr int kWidth = 32;
    const double fraction = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    // Truncates toward zero: 5 of 16 is 0.3125, which fills 10 of the 32 cells and prints " 31%".
    // A total of zero counts as complete.
    const int filled = static_cast<int>(fraction * kWidth);
    fmt::print(stderr, "\r[{}{}] {:3.0f}%  {}/{}", std::string(static_cast<std::size_t>(filled), '#'),
               std::string(static_cast<std::size_t>(kWidth - filled), '.'), 100.0 * fraction, done, total);
    if (done == total) fmt::print(stderr, "\n");
    std::fflush(stderr);
}

}  // namespace cutting::host::cli
