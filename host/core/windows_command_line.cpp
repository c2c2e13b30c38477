/*
 * Builds a CreateProcessW command line from a program path and UTF-8 arguments. Each argument is
 * widened to UTF-16 and then quoted, but only when it is empty or holds whitespace or a quote.
 * Backslashes are escaped only where they precede a quote, so the C runtime's parser splits the
 * line back into the same arguments.
 */
#include "core/windows_command_line.hpp"

#if defined(_WIN32)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace cutting::host {

std::wstring WidenUtf8(const std::string& text) {
    if (text.empty()) return {};
    // The first call, with no buffer, returns the number of UTF-16 units needed; the second call
    // fills a string of that length.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::wstring QuoteArgument(const std::wstring& argument) {
    // An empty argument is still quoted, so it comes back as an empty argument instead of
    // vanishing.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; others stand as they are.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    // Trailing backslashes are doubled so they do not escape the closing quote: `a b\` becomes `"a
    // b\\"`.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring WindowsCommandLine(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    std::wstring commandLine = QuoteArgument(program.wstring());
    for (const std::string& argument : arguments) commandLine += L" " + QuoteArgument(WidenUtf8(argument));
    return commandLine;
}

}  // namespace cutting::host

#endif
