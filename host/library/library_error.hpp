// What goes wrong with a design library: a file that is not one, a newer
// schema, a database error. The message is one line.
#pragma once

#include <stdexcept>

namespace cutting::host::library {

class LibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace cutting::host::library
