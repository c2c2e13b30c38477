# Writes a C++ source defining cutting::host::serve::PageFiles() with the
# given files' bytes. Run as a script:
#   cmake -DENTRIES="/path|file;..." -DOUTPUT=page_files.cpp -P EmbedPageFiles.cmake
# The content type follows from the file's extension.
set(arrays "")
set(table "")
set(index 0)
foreach(entry IN LISTS ENTRIES)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 url_path)
  list(GET parts 1 file)
  get_filename_component(extension "${file}" LAST_EXT)
  if(extension STREQUAL ".html")
    set(content_type "text/html; charset=utf-8")
  elseif(extension STREQUAL ".css")
    set(content_type "text/css; charset=utf-8")
  elseif(extension STREQUAL ".js")
    # Not text/javascript: the HTTP library would compress the bundle with
    # brotli on every load, which takes seconds.
    set(content_type "application/javascript; charset=utf-8")
  elseif(extension STREQUAL ".svg")
    set(content_type "image/svg+xml")
  elseif(extension STREQUAL ".png")
    set(content_type "image/png")
  else()
    message(FATAL_ERROR "no content type known for ${file}")
  endif()
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  # Break the list into lines now and then so that editors and compilers cope.
  string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){32})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const char kFile${index}[] = {\n${bytes}'\\0'};\n")
  string(APPEND table "    PageFile{\"${url_path}\", \"${content_type}\", std::string_view(kFile${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated at build time from the page's files; do not edit.
#include \"serve/page_files.hpp\"

#include <array>

namespace cutting::host::serve {

namespace {
${arrays}
const std::array kPageFiles{
${table}};
}  // namespace

std::span<const PageFile> PageFiles() { return kPageFiles; }

}  // namespace cutting::host::serve
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
