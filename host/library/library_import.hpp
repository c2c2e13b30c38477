// `library add`: design files and folders (recursively) into a library.
// Every file is its own transaction, so an import stopped or killed part-way
// leaves a library that opens, and importing again completes it. A file that
// does not read is recorded with the reader's message and skipped; a file
// whose content is already there only adds its path.
#pragma once

#include "library_store.hpp"
#include "run_control.hpp"

#include <string>
#include <vector>

namespace cutting::host::library {

enum class ImportOutcome { Added, Known, Failed };

struct ImportReport {
    std::size_t files = 0;   // design files found
    std::size_t added = 0;   // new designs
    std::size_t known = 0;   // content already in the library
    std::size_t failed = 0;  // recorded with their message
    bool stopped = false;    // the run was stopped before its end
    std::vector<FailedFile> failures;  // of this run
};

// Whether a file name ends in .asc or .gem (in any case).
bool IsDesignFileName(const std::string& name);

// The design files under `paths`: a file named is taken whatever its name;
// in a folder, the .asc and .gem files at any depth, in path order. Paths
// are made absolute. A path that does not exist is kept, to be recorded as
// a failure.
std::vector<std::string> CollectDesignFiles(const std::vector<std::string>& paths);

// Imports one file; a failure is recorded in the library, with `message`.
ImportOutcome ImportFile(Library& library, const std::string& path, std::string* message = nullptr);

ImportReport ImportPaths(Library& library, const std::vector<std::string>& paths, const RunControl& control = {});

}  // namespace cutting::host::library
