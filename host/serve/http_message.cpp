/*
 * Implements case-insensitive header lookup, request-target path decoding and query-parameter
 * reading for Request. Header names are compared through SameName, and a field set again replaces
 * every earlier field of that name. A path is percent-decoded, then accepted only if it starts
 * with '/' and is UTF-8 text without controls; "" is the failure value. Query parameters are not
 * stored: each lookup walks the raw query string again, decoding as it goes.
 */
#include "serve/http_message.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace cutting::host::serve {

namespace {

// Sizes are compared first. Each byte goes to tolower as unsigned char, so bytes at or above 0x80
// are valid arguments.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// -1 marks a non-hex character, so callers can test both digits of an escape together.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF) without control characters.
bool IsPathText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // Rejects the C0 controls and DEL.
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        int length = 0;
        unsigned codePoint = 0;
        // The lead byte fixes the sequence length. A stray continuation byte (0x80–0xBF) or a byte
        // of 0xF8 or above falls to the else branch and fails.
        if ((c & 0xe0) == 0xc0) {
            length = 2;
            codePoint = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3;
            codePoint = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut short by the end of the text fails.
        if (i + static_cast<std::size_t>(length) > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xc0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        // The smallest code point each length may encode, indexed by length. C0 80 decodes to 0,
        // which is below 0x80, so it is an overlong form and fails. F4 90 80 80 decodes to
        // 0x110000, which fails the upper bound.
        const unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
            return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace

bool HeaderFields::has(std::string_view name) const {
    return std::any_of(fields_.begin(), fields_.end(), [&](const auto& field) { return SameName(field.first, name); });
}

std::string HeaderFields::value(std::string_view name) const {
    for (const auto& field : fields_) {
        if (SameName(field.first, name)) return field.second;
    }
    return "";
}

void HeaderFields::set(std::string name, std::string value) {
    // The old fields are erased and the new one appended, so a replaced field moves to the end of
    // the order.
    std::erase_if(fields_, [&](const auto& field) { return SameName(field.first, name); });
    fields_.emplace_back(std::move(name), std::move(value));
}

std::string DecodeTargetPath(std::string_view target) {
    // The query is cut off before decoding. An encoded %3F therefore stays in the path as a
    // literal '?'.
    const std::string_view path = target.substr(0, target.find('?'));
    std::string decoded;
    decoded.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            decoded += path[i];
            continue;
        }
        // The i + 2 test makes sure both escape digits exist. "/a%2" has only one, so it returns
        // "".
        const int high = i + 2 < path.size() ? HexDigit(path[i + 1]) : -1;
        const int low = i + 2 < path.size() ? HexDigit(path[i + 2]) : -1;
        if (high < 0 || low < 0) return "";
        // Any byte can come out, including %00. IsPathText then rejects the controls, and "/a%2Fb"
        // decodes to the same path as "/a/b".
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // A target such as "*" or an absolute URL fails the leading-'/' test and reads as "".
    if (decoded.empty() || decoded.front() != '/' || !IsPathText(decoded)) return "";
    return decoded;
}

namespace {

// A query component decoded: "%41" -> "A", '+' -> ' '; nullopt when an
// escape is malformed.
std::optional<std::string> DecodeQueryComponent(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // '+' is tested before '%', so a literal plus must be sent as %2B.
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] != '%') {
            decoded += text[i];
        } else {
            const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return decoded;
}

// Calls `visit(value)` for every parameter named `name`, in order.
template <typename Visit>
void ForEachParam(std::string_view query, std::string_view name, Visit visit) {
    // Pairs are split on '&'. An empty pair, as in "a=1&&b", decodes to an empty key and matches
    // only an empty name.
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const std::size_t equals = pair.find('=');
        const std::optional<std::string> key = DecodeQueryComponent(pair.substr(0, equals));
        // A pair whose key has a malformed escape is skipped entirely.
        if (!key || *key != name) continue;
        const std::optional<std::string> value =
            equals == std::string_view::npos ? std::optional<std::string>("") : DecodeQueryComponent(pair.substr(equals + 1));
        visit(value.value_or(""));
    }
}

}  // namespace

bool Request::has_param(std::string_view name) const { return get_param_value_count(name) > 0; }

std::size_t Request::get_param_value_count(std::string_view name) const {
    std::size_t count = 0;
    ForEachParam(query, name, [&](const std::string&) { ++count; });
    return count;
}

// Returns "" when fewer than nth + 1 values exist, the same as an empty value. The walk still runs
// to the end of the query after a match.
std::string Request::get_param_value(std::string_view name, std::size_t nth) const {
    std::string found;
    std::size_t seen = 0;
    ForEachParam(query, name, [&](const std::string& value) {
        if (seen++ == nth) found = value;
    });
    return found;
}

}  // namespace cutting::host::serve
