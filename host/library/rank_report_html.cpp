/*
 * Builds one standalone HTML page from a ranking: a fixed head and table header, one row per
 * RankedDesign in the given order, then an inline script that sorts rows when a heading is
 * clicked. Each thumbnail is read from the Library and embedded as a base64 data URI, so the page
 * needs no other files. Sortable cells carry their key in data-v. The script compares keys as
 * numbers when both parse, and as text otherwise.
 */
#include "rank_report_html.hpp"

#include "export/svg_text.hpp"
#include "render/data_uri.hpp"

#include <fmt/format.h>

namespace cutting::host::library {

namespace {

// Keys looked up in each row's figures, in the order of the last six headings; the two lists must
// stay aligned.
constexpr std::string_view kFigures[] = {"iso", "cos", "sc2", "leakage", "bow-tie", "fire"};

// data-v keeps the full value, so sorting uses it and not the rounded text: 1.23456 at 2 decimals
// shows 1.23 but sorts as 1.23456. An absent value gets an empty key, which the script compares as
// text.
std::string Cell(const std::optional<double>& value, int decimals) {
    if (!value) return "<td data-v=\"\">-</td>";
    return fmt::format("<td data-v=\"{}\">{:.{}f}</td>", *value, *value, decimals);
}

// No figures, a missing name or a non-numeric value each give an empty cell instead of throwing.
std::optional<double> Figure(const RankedDesign& row, std::string_view name) {
    if (!row.figures) return std::nullopt;
    const auto it = row.figures->find(std::string(name));
    if (it == row.figures->end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// The first click on a heading sorts descending and the next ascending. Clearing dir on every
// heading first leaves one arrow showing. appendChild moves the existing rows, so the body is
// reordered in place.
constexpr std::string_view kSortScript = R"js(
document.querySelectorAll('th').forEach((th, column) => th.addEventListener('click', () => {
  const body = document.querySelector('tbody');
  const down = th.dataset.dir !== 'down';
  document.querySelectorAll('th').forEach(h => delete h.dataset.dir);
  th.dataset.dir = down ? 'down' : 'up';
  const key = row => row.children[column].dataset.v ?? row.children[column].textContent;
  const rows = [...body.rows].sort((a, b) => {
    const x = key(a), y = key(b), nx = parseFloat(x), ny = parseFloat(y);
    const order = isNaN(nx) || isNaN(ny) ? x.localeCompare(y) : nx - ny;
    return down ? -order : order;
  });
  rows.forEach(row => body.appendChild(row));
}));
)js";

}  // namespace

std::string RankReportHtml(Library& library, const std::vector<RankedDesign>& ranking, const RankSettings& settings) {
    using exporter::EscapeXml;
    // CSS braces are doubled because this is an fmt format string; material fills both the title
    // and the heading.
    std::string html = fmt::format(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Designs ranked in {}</title>\n"
        "<style>body{{font:14px sans-serif;margin:1em}}table{{border-collapse:collapse}}"
        "td,th{{padding:2px 8px;border-bottom:1px solid #ddd;text-align:right}}td.t,th.t{{text-align:left}}"
        "th{{cursor:pointer;background:#eee;position:sticky;top:0}}th[data-dir=down]::after{{content:' \\25BC'}}"
        "th[data-dir=up]::after{{content:' \\25B2'}}img{{width:64px;height:64px;display:block}}</style></head>\n"
        "<body><h1>Designs ranked in {}</h1><p>{} designs; tilts {}; {} pixels; brightness in %, bow-tie in "
        "points. Click a heading to sort.</p>\n<table><thead><tr><th>#</th><th class=\"t\">face-up</th>"
        "<th class=\"t\">design</th><th class=\"t\">shape</th><th>L/W</th><th>facets</th><th>ISO</th><th>COS</th>"
        "<th>SC2</th><th>leakage</th><th>bow-tie</th><th>fire</th></tr></thead><tbody>\n",
        EscapeXml(settings.material), EscapeXml(settings.material), ranking.size(),
        settings.tilts.empty() ? std::string("none") : EscapeXml(settings.tilts), settings.size);
    int place = 0;
    for (const RankedDesign& row : ranking) {
        const DesignSummary& s = row.design.summary;
        // One thumbnail query per row; an empty blob leaves the cell without an img.
        const std::string thumbnail = library.Thumbnail(row.design.id);
        std::string designers;
        for (const std::string& line : s.designers) designers += "<br><small>" + EscapeXml(line) + "</small>";
        // The design cell sorts by title alone through data-v, while its text also shows the
        // designers and any trace error.
        html += fmt::format("<tr><td>{}</td><td class=\"t\">{}</td><td class=\"t\" data-v=\"{}\">{}{}{}</td>"
                            "<td class=\"t\">{}</td>",
                            ++place,
                            thumbnail.empty() ? std::string()
                                              : "<img alt=\"\" src=\"data:image/png;base64," +
                                                    render::Base64(thumbnail) + "\">",
                            EscapeXml(s.title), EscapeXml(s.title), designers,
                            row.error.empty() ? "" : "<br><small>" + EscapeXml(row.error) + "</small>",
                            EscapeXml(s.shape));
        // int facets converts to optional<double>, so it shares Cell's formatting.
        html += Cell(s.lengthToWidth, 3) + Cell(s.facets, 0);
        for (std::string_view name : kFigures) html += Cell(Figure(row, name), 2);
        html += "</tr>\n";
    }
    html += "</tbody></table>\n<script>";
    html += kSortScript;
    html += "</script></body></html>\n";
    return html;
}

}  // namespace cutting::host::library
