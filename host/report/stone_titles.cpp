/*
 * Formats a plug-in stone's heading lines and its design-file notes. StoneTitleLines gives the
 * name, the origin and the wrapped parameter values. StoneDesignNotes keeps the first two of those
 * lines as titles and packs the rebuilding --set edits into at most kSetLineFootnotes footnotes.
 */
#include "report/stone_titles.hpp"

#include "core/units.hpp"
#include "report/rebuilding_edits.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace cutting::host::report {

namespace {

constexpr std::size_t kFootnoteWidth = 100;  // characters a footnote is wrapped at

}  // namespace

std::vector<std::string> StoneTitleLines(const Stone& s) {
    std::vector<std::string> lines{s.GetCutting().name};
    lines.push_back(fmt::format("cutting {} of {}, written by cutting-host", s.GetCutting().id,
                                s.GetPlugin().Path().filename().string()));
    const auto values = s.GetAll();
    std::string line;
    for (std::size_t i = 0; i < s.GetCutting().parameters.size(); ++i) {
        if (!values[i]) continue;
        const ParameterInfo& p = s.GetCutting().parameters[i];
        const std::string item = fmt::format("{} {}", p.name, FormatInUserUnit(*values[i], p.unit));
        // A line is wrapped before an item that would take it past 72 characters, counting the
        // two-character separator; an item longer than 72 still gets a line of its own.
        if (!line.empty() && line.size() + item.size() + 2 > 72) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : "; ") + item;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

DesignNotes StoneDesignNotes(const Stone& stone) {
    DesignNotes notes;
    const std::vector<std::string> titles = StoneTitleLines(stone);
    notes.titles.assign(titles.begin(), titles.begin() + std::min<std::ptrdiff_t>(2, std::ssize(titles)));
    const std::vector<std::string> edits = RebuildingEdits(stone);
    // The first footnote says what the line is for; all of it fits in
    // kSetLineFootnotes lines however long it is: the last takes the rest.
    std::string line = fmt::format("{} cutting {}:", stone.GetPlugin().Path().filename().string(), stone.GetCutting().id);
    for (const std::string& edit : edits) {
        const std::string item = "--set " + edit;
        // A new footnote is started only while fewer than kSetLineFootnotes would then exist; with
        // 3, no more breaks happen once two footnotes have been pushed, and the last footnote
        // takes every remaining edit, however long it grows.
        if (line.size() + 1 + item.size() > kFootnoteWidth && notes.footnotes.size() + 1 < kSetLineFootnotes &&
            !line.empty()) {
            notes.footnotes.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    notes.footnotes.push_back(line);
    return notes;
}

}  // namespace cutting::host::report
