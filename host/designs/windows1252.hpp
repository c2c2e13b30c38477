// Text in Windows-1252, the code page GemCad for Windows writes its binary
// designs in, to and from the UTF-8 the workbench keeps.
#pragma once

#include <string>
#include <string_view>

namespace cutting::host::designs {

// Windows-1252 bytes as UTF-8. Control characters become spaces, the five
// bytes the code page leaves undefined become '?'.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-8 text as Windows-1252 bytes. Characters the code page lacks, and
// bytes that are not valid UTF-8, become '?'; control characters spaces.
std::string Utf8ToWindows1252(std::string_view text);

}  // namespace cutting::host::designs
