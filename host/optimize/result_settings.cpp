/*
 * Turns the search's raw values into --set edits and a single command line. RoundedSettings tries
 * 7, 10, then 17 significant digits until the written stone is accepted. SetLine joins the fixed
 * and varied edits, quoting any word the shell would split or expand.
 */
#include "result_settings.hpp"

#include "core/parameter_edit.hpp"
#include "core/units.hpp"

#include <fmt/format.h>

#include <string_view>

namespace cutting::host::optimize {

namespace {

std::string EditText(const ParameterInfo& p, double raw, int digits) {
    const std::string key = p.shortName.empty() ? std::to_string(p.id) : p.shortName;
    // Angles are written with "deg"; other units use their symbol.
    const std::string_view unit = p.unit == Unit::Angle ? "deg" : UnitSymbol(p.unit);
    // %g keeps `digits` significant digits, e.g. 34.567891234 at 7 gives
    // "crown-angle=34.56789deg".
    return fmt::format("{}={:.{}g}{}", key, ToUserUnit(raw, p.unit), digits, unit);
}

// Whether the shell would take `text` as one word as it stands.
bool PlainWord(std::string_view text) {
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("._%=:+-/,").find(c) != std::string_view::npos;
        if (!plain) return false;
    }
    // An empty string is not plain, so it is quoted as ''.
    return !text.empty();
}

std::string ShellWord(const std::string& text) {
    if (PlainWord(text)) return text;
    std::string quoted = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens, so it's becomes
    // 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

ResultSettings RoundedSettings(const Stone& base, const std::vector<VariedParameter>& varied,
                               const std::vector<double>& values) {
    ResultSettings settings;
    // Each pass starts afresh, and the values come from parsing the edit text, so they carry the
    // rounding. If even 17 digits fail, the last pass is returned as it is.
    for (int digits : {7, 10, 17}) {
        settings = {};
        Stone stone(base);
        bool written = true;
        for (std::size_t i = 0; i < varied.size(); ++i) {
            settings.edits.push_back(EditText(varied[i].parameter, values[i], digits));
            const ParameterEdit edit = ParseParameterEdit(base.GetCutting(), settings.edits.back());
            settings.values.push_back(edit.value);
            written = written && stone.Set(edit.id, edit.value);
        }
        if (written && stone.IsCorrect()) return settings;
    }
    return settings;
}

std::string SetLine(const std::vector<std::string>& fixedEdits, const std::vector<std::string>& variedEdits) {
    std::string line;
    // The fixed edits come first, then the varied ones; only the first gets no leading space.
    for (const auto* edits : {&fixedEdits, &variedEdits}) {
        for (const std::string& edit : *edits) line += (line.empty() ? "--set " : " --set ") + ShellWord(edit);
    }
    return line;
}

}  // namespace cutting::host::optimize
