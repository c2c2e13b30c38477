// Progress on long work, drawn on stderr when stderr is a terminal.
#pragma once

#include <cstddef>

namespace cutting::host::cli {

// Whether stderr goes to a terminal (and not to a file or a pipe).
bool StderrIsTerminal();

// "\r[#####...........]  31%  5/16", ending the line when done == total.
void DrawProgressBar(std::size_t done, std::size_t total);

}  // namespace cutting::host::cli
