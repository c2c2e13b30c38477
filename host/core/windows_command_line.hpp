// The command line of a program started with CreateProcessW: the program and
// its arguments, each quoted so that the C runtime's parser gives it back
// unchanged. Windows only.
#pragma once

#if defined(_WIN32)

#include <filesystem>
#include <string>
#include <vector>

namespace cutting::host {

// UTF-8 text as UTF-16.
std::wstring WidenUtf8(const std::string& text);

// One argument, quoted where it needs it.
std::wstring QuoteArgument(const std::wstring& argument);

// The program followed by its UTF-8 arguments, each quoted.
std::wstring WindowsCommandLine(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace cutting::host

#endif
