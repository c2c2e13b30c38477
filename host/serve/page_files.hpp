// The page's files, built into the program (generated at build time from
// the page's sources and its bundled script).
#pragma once

#include <span>
#include <string_view>

namespace cutting::host::serve {

struct PageFile {
    std::string_view path;         // "/app.js"
    std::string_view contentType;  // "text/javascript; charset=utf-8"
    std::string_view content;
};

std::span<const PageFile> PageFiles();

}  // namespace cutting::host::serve
