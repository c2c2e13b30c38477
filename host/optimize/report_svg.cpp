/*
 * Draws the start and the result of an optimisation side by side as one standalone SVG. Each
 * column has a face-up light picture embedded as a PNG data URI, with labelled values beneath it.
 * FaceUpView traces a picture for a set of values, Lines builds each column's text, and
 * DrawReportSvg lays both out, sizing the document to the longer list. When the plug-in rejects a
 * set or the trace throws, the picture becomes a dark square with a note.
 */
#include "report_svg.hpp"

#include "core/units.hpp"
#include "evaluate/stone_solid.hpp"
#include "export/svg_text.hpp"
#include "figure_catalogue.hpp"
#include "optics/light_trace.hpp"
#include "render/face_up_views.hpp"
#include "render/data_uri.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <exception>

namespace cutting::host::optimize {

namespace {

using exporter::EscapeXml;

// Layout in pixels: each column is 60 px wider than its picture, and kLine is the distance between
// text rows.
constexpr int kPicture = 320;  // px, each face-up view
constexpr int kColumn = 380;   // px, each side
constexpr int kMargin = 20;
constexpr int kLine = 17;

// Non-finite values print "-". Carats take three decimals and everything else two, e.g. 1.5 with
// "ct" gives "1.500 ct" and 34.5 with "deg" gives "34.50 deg".
std::string Value(double value, std::string_view unit) {
    if (!std::isfinite(value)) return "-";
    const int decimals = unit == "ct" ? 3 : 2;
    return unit.empty() ? fmt::format("{:.{}f}", value, decimals) : fmt::format("{:.{}f} {}", value, decimals, unit);
}

std::string Key(const ParameterInfo& p) { return p.shortName.empty() ? std::to_string(p.id) : p.shortName; }

// The figures listed under each picture.
constexpr std::string_view kShownFigures[] = {"iso",     "cos",     "sc2",    "leakage", "head",
                                              "dropped", "bow-tie", "fire",   "weight",  "depth",
                                              "table",   "crown-angle", "pavilion-angle", "length-to-width",
                                              "look-fire", "look-scintillation", "look-contrast"};

// Builds label and value pairs for one side. An empty value marks a heading, which the column
// draws bold and grey with nothing right-aligned.
std::vector<std::pair<std::string, std::string>> Lines(const OptimizeReport& report, bool after) {
    std::vector<std::pair<std::string, std::string>> lines;
    const Evaluation& evaluation = after ? report.afterEvaluation : report.beforeEvaluation;
    // The merit line takes the unit of the merit's first figure; front() is read unguarded, so
    // merit.figures must not be empty.
    lines.emplace_back(report.merit.name + " (merit)", Value(after ? report.meritAfter : report.meritBefore,
                                                             FigureCatalogue()[report.merit.figures.front()].unit));
    const std::vector<double>& values = after ? report.after : report.before;
    lines.emplace_back("parameters", "");
    // Stops at the shorter of the two lists, so an empty after list gives a heading with no
    // parameter lines.
    for (std::size_t i = 0; i < report.varied.size() && i < values.size(); ++i) {
        const ParameterInfo& p = report.varied[i].parameter;
        lines.emplace_back(Key(p), FormatInUserUnit(values[i], p.unit));
    }
    const auto catalogue = FigureCatalogue();
    // With several tilts, the heading says the light figures are means, e.g. "figures (light: mean
    // of 9 tilts)".
    lines.emplace_back(report.searchSettings.tilts.size() > 1
                           ? fmt::format("figures (light: mean of {} tilts)", report.searchSettings.tilts.size())
                           : std::string("figures"),
                       "");
    for (std::string_view name : kShownFigures) {
        // catalogue[index] is read unguarded, so every name in kShownFigures has to be in the
        // catalogue.
        const std::size_t index = FindFigure(name);
        const double value = index < evaluation.figures.size() ? evaluation.figures[index] : std::numeric_limits<double>::quiet_NaN();
        // Fire and look figures exist only when their traces ran, so their NaN lines are left out
        // instead of printed as "-". Other missing figures still show "-".
        if ((name == "fire" || name.starts_with("look-")) && !std::isfinite(value)) continue;
        lines.emplace_back(std::string(name), Value(value, catalogue[index].unit));
    }
    return lines;
}

}  // namespace

// Copies the base, then returns nullopt for a set that cannot be written, a rejected set, or any
// std::exception from building or tracing. Fire is switched off because only the light view is
// drawn.
std::optional<optics::LightResult> FaceUpView(const Stone& base, const std::vector<VariedParameter>& varied,
                                             const std::vector<double>& values, const EvaluationSettings& settings) {
    Stone stone(base);
    if (!WriteValues(stone, varied, values) || !stone.IsCorrect()) return std::nullopt;
    try {
        optics::LightRequest request;
        request.index = settings.index;
        request.size = settings.size;
        request.headHalfAngleDeg = settings.headHalfAngleDeg;
        request.threads = settings.threads;
        request.fire = false;
        return optics::TraceLight(BuildStoneSolid(stone), request);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The light view the render command draws, as a PNG data URI.
std::string LightViewDataUri(const optics::LightResult& light) {
    return render::PngDataUri(render::RenderView(light, render::View::Light, optics::SkyModel::Iso));
}

std::string DrawReportSvg(const OptimizeReport& report, const std::string& title,
                          const std::optional<optics::LightResult>& before,
                          const std::optional<optics::LightResult>& after) {
    const auto beforeLines = Lines(report, false);
    const auto afterLines = Lines(report, true);
    // The two sides can differ in length, e.g. when fire is NaN on one side only, so the height
    // follows the longer list.
    const int rows = static_cast<int>(std::max(beforeLines.size(), afterLines.size()));
    const int top = 70;
    const int textTop = top + kPicture + 30;
    const int width = 2 * kColumn + kMargin;
    // Top 70, plus 320 picture, plus 30 gap, plus 17 per row, plus 20 margin; 30 rows give 950 px.
    // The width is 780 px.
    const int height = textTop + rows * kLine + kMargin;
    // Title and merit name are XML-escaped because they come from outside. Headings and numbers
    // are emitted unescaped.
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
        "font-family=\"sans-serif\" font-size=\"13\">\n"
        "<rect width=\"{0}\" height=\"{1}\" fill=\"#ffffff\"/>\n"
        "<text x=\"{2}\" y=\"28\" font-size=\"17\" font-weight=\"bold\">{3}: optimised for {4}</text>\n",
        width, height, kMargin, EscapeXml(title),
        EscapeXml((report.merit.direction == Direction::Maximize ? "the most " : "the least ") + report.merit.name));
    // Draws one column: the heading, a dark square that shows through where there is no picture,
    // the picture or the rejection note, then the lines.
    const auto column = [&](int x, const char* heading, const std::optional<optics::LightResult>& view,
                            const std::vector<std::pair<std::string, std::string>>& lines) {
        svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"15\" font-weight=\"bold\">{}</text>\n", x, top - 12,
                           heading);
        svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#20242a\"/>\n", x, top, kPicture,
                           kPicture);
        if (view) {
            svg += fmt::format("<image x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" href=\"{}\"/>\n", x, top, kPicture,
                               kPicture, LightViewDataUri(*view));
        } else {
            svg += fmt::format("<text x=\"{}\" y=\"{}\" fill=\"#ffffff\">rejected by the plug-in</text>\n", x + 20,
                               top + kPicture / 2);
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int y = textTop + static_cast<int>(i) * kLine;
            if (lines[i].second.empty()) {
                svg += fmt::format("<text x=\"{}\" y=\"{}\" font-weight=\"bold\" fill=\"#555555\">{}</text>\n", x, y,
                                   EscapeXml(lines[i].first));
                continue;
            }
            // The label is left-aligned at x and the value right-aligned at the picture's right
            // edge, x + 320.
            svg += fmt::format("<text x=\"{}\" y=\"{}\">{}</text><text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>\n",
                               x, y, EscapeXml(lines[i].first), x + kPicture, y, EscapeXml(lines[i].second));
        }
    };
    // The columns start at x = 20 and x = 400.
    column(kMargin, "Start", before, beforeLines);
    column(kMargin + kColumn, "Result", after, afterLines);
    svg += "</svg>\n";
    return svg;
}

}  // namespace cutting::host::optimize
