// What goes wrong with a faceting design: a file that cannot be read, or
// facets that do not make a solid. The message is one line, and for a line
// of a file reads "file:line: what was expected".
#pragma once

#include <stdexcept>

namespace cutting::host::designs {

class DesignError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace cutting::host::designs
