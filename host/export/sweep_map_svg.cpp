/*
 * Draws a sweep map as a self-contained SVG string: a square plot with one cell per grid point,
 * ticks and axis titles, an optional marker at the current parameters, and a legend column on the
 * right. AxisScale maps axis values to pixel offsets, with grid values at cell centres. DrawCells
 * colours each cell by its state; when a shade is present, accepted cells are coloured by where
 * their value falls among the accepted finite shade values. DrawSweepSvg writes the header and
 * titles, then the cells, axes, marker and legend, so later elements paint over earlier ones. An
 * empty axis yields an empty string.
 */
#include "svg_text.hpp"
#include "sweep_map.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace cutting::host::exporter {

namespace {

// Layout in px: a 480 square plot, a 96 left margin for the y ticks and title, 84 at the top for
// the titles, a 200 wide legend and 76 at the bottom for the x ticks and title, giving 776 × 640
// in all.
constexpr double kPlotSize = 480.0;
constexpr double kLeft = 96.0;
constexpr double kTop = 84.0;
constexpr double kLegendWidth = 200.0;
constexpr double kBottom = 76.0;

constexpr const char* kInk = "#263238";
constexpr const char* kAcceptedColour = "#4c9a6a";
constexpr const char* kRejectedColour = "#eceff1";
constexpr const char* kRefusedColour = "#b0bec5";

// Where an axis value lands along the plot, in px from the plot's start:
// grid values sit at the centres of their cells.
class AxisScale {
public:
    // Each cell is the length divided by the number of values; 10 values over 480 px give 48 px
    // cells. The axis is held by reference, so the scale must not outlive the map. The axis must
    // not be empty, which DrawSweepSvg checks first.
    AxisScale(const SweepMapAxis& axis, double length) : axis_(axis), cell_(length / Count()) {}

    double Count() const { return static_cast<double>(axis_.values.size()); }
    double Cell() const { return cell_; }
    // Low and High read only the first and last values, so the axis values must be ordered, rising
    // or falling.
    double Low() const { return std::min(axis_.values.front(), axis_.values.back()); }
    double High() const { return std::max(axis_.values.front(), axis_.values.back()); }

    // The mapping is linear from the first value to the last, so a falling axis also works.
    // Example: values 0…4 give five 96 px cells, and the value 2 lands at 96 × (0.5 + 0.5 × 4) =
    // 240, the plot's centre. A single value, or equal ends, places everything at the centre of
    // the first cell.
    double At(double value) const {
        const double first = axis_.values.front(), last = axis_.values.back();
        if (axis_.values.size() < 2 || first == last) return 0.5 * cell_;
        return cell_ * (0.5 + (value - first) / (last - first) * (Count() - 1));
    }

    // The slack is 1e-9 of the span, or 1e-9 absolute for spans under 1, so a current point equal
    // to an end value survives rounding.
    bool Covers(double value) const {
        const double slack = 1e-9 * std::max(1.0, High() - Low());
        return value >= Low() - slack && value <= High() + slack;
    }

private:
    const SweepMapAxis& axis_;
    double cell_;
};

// Round tick values between lo and hi: steps of 1, 2, 2.5 or 5 times a
// power of ten, at most `most` of them.
std::vector<double> NiceTicks(double lo, double hi, int most) {
    // An empty, inverted or NaN range gives the single tick lo.
    if (!(hi > lo)) return {lo};
    // Example: lo 0, hi 7, most 6 gives rough 1.4 and power 1. The first factor times power at or
    // above 1.4 is 2, so the ticks are 0, 2, 4 and 6. There can be fewer ticks than `most`.
    const double rough = (hi - lo) / (most - 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    }
    std::vector<double> ticks;
    // Starts at the first multiple of step at or above lo. The tolerances keep ends that lie on a
    // multiple, and values within rounding of zero become exactly 0, so {:g} never prints
    // something like 1e-17.
    for (double t = std::ceil(lo / step - 1e-9) * step; t <= hi + 1e-9 * step; t += step) {
        ticks.push_back(std::abs(t) < 1e-12 * step ? 0.0 : t);
    }
    return ticks;
}

std::string AxisTitle(const SweepMapAxis& axis) {
    return EscapeXml(axis.unit.empty() ? axis.name : fmt::format("{} ({})", axis.name, axis.unit));
}

// Viridis-like ramp from dark blue-purple (low) to yellow (high).
std::string Ramp(double t) {
    static constexpr std::array<std::array<double, 3>, 5> kStops{
        {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
    // t is scaled over the four segments between the five stops. k is capped at 3, so t = 1 uses
    // the last segment with f = 1 instead of reading past the table. Example: t 0.5 becomes 2.0,
    // so k is 2, f is 0, and the colour is (33,145,140), "#21918c".
    t = std::clamp(t, 0.0, 1.0) * (kStops.size() - 1);
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(t), kStops.size() - 2);
    const double f = t - static_cast<double>(k);
    std::array<int, 3> c{};
    for (int n = 0; n < 3; ++n) {
        c[n] = static_cast<int>(std::lround(kStops[k][n] + f * (kStops[k + 1][n] - kStops[k][n])));
    }
    return fmt::format("#{:02x}{:02x}{:02x}", c[0], c[1], c[2]);
}

struct ShadeRange {
    // The range starts inverted, so the first value sets both ends, and Empty stays true until a
    // value is seen. When all values are equal, Fraction returns the ramp's middle.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    bool Empty() const { return !(high >= low); }
    double Fraction(double v) const { return high > low ? (v - low) / (high - low) : 0.5; }
};

ShadeRange RangeOf(const SweepMap& map) {
    ShadeRange range;
    if (!map.shade) return range;
    for (std::size_t c = 0; c < map.cells.size(); ++c) {
        const double v = map.shade->values[c];
        // Only accepted cells with a non-NaN value count. Shade values are indexed like cells, so
        // there must be a value for every cell.
        if (map.cells[c] != CellState::Accepted || std::isnan(v)) continue;
        range.low = std::min(range.low, v);
        range.high = std::max(range.high, v);
    }
    return range;
}

std::string CellColour(const SweepMap& map, const ShadeRange& range, std::size_t cell) {
    switch (map.cells[cell]) {
        case CellState::Rejected: return kRejectedColour;
        case CellState::Refused: return kRefusedColour;
        case CellState::Accepted: break;
    }
    // An accepted cell falls back to the flat accepted colour when there is no shade, no usable
    // range, or its own value is NaN.
    if (!map.shade || range.Empty()) return kAcceptedColour;
    const double v = map.shade->values[cell];
    return std::isnan(v) ? kAcceptedColour : Ramp(range.Fraction(v));
}

void DrawCells(std::string& out, const SweepMap& map, const AxisScale& xs, const AxisScale& ys) {
    const ShadeRange range = RangeOf(map);
    const std::size_t nx = map.x.values.size(), ny = map.y.values.size();
    auto it = std::back_inserter(out);
    out += "  <g shape-rendering=\"crispEdges\">\n";
    for (std::size_t j = 0; j < ny; ++j) {
        // Row j = 0 is drawn at the bottom, so y grows upward on the plot. Cells are stored row by
        // row with x varying fastest, at index j*nx+i.
        const double y = kTop + kPlotSize - static_cast<double>(j + 1) * ys.Cell();
        // Neighbouring cells of one colour become one rectangle.
        std::size_t i = 0;
        while (i < nx) {
            const std::string colour = CellColour(map, range, j * nx + i);
            // Example: five rejected cells in a row give one rect five cells wide. The colour is
            // computed again for each cell compared.
            std::size_t end = i + 1;
            while (end < nx && CellColour(map, range, j * nx + end) == colour) ++end;
            fmt::format_to(it, "    <rect x=\"{:.2f}\" y=\"{:.2f}\" width=\"{:.2f}\" height=\"{:.2f}\" fill=\"{}\"/>\n",
                           kLeft + static_cast<double>(i) * xs.Cell(), y,
                           static_cast<double>(end - i) * xs.Cell(), ys.Cell(), colour);
            i = end;
        }
    }
    out += "  </g>\n";
    // The outline is drawn after the cells so its stroke shows on top of them.
    fmt::format_to(it, "  <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" stroke=\"{}\"/>\n",
                   kLeft, kTop, kPlotSize, kPlotSize, kInk);
}

void DrawAxes(std::string& out, const SweepMap& map, const AxisScale& xs, const AxisScale& ys) {
    auto it = std::back_inserter(out);
    const double bottom = kTop + kPlotSize;
    // Ticks are spaced by value and placed through At, so a tick on a grid value sits at its
    // cell's centre. The marks stick out 5 px below the plot.
    for (double t : NiceTicks(xs.Low(), xs.High(), 6)) {
        const double x = kLeft + xs.At(t);
        fmt::format_to(it, "  <line x1=\"{0:.2f}\" y1=\"{1:.2f}\" x2=\"{0:.2f}\" y2=\"{2:.2f}\" stroke=\"{3}\"/>\n",
                       x, bottom, bottom + 5, kInk);
        fmt::format_to(it, "  <text x=\"{:.2f}\" y=\"{:.2f}\" class=\"tick\" text-anchor=\"middle\">{:g}</text>\n",
                       x, bottom + 19, t);
    }
    for (double t : NiceTicks(ys.Low(), ys.High(), 6)) {
        // The y position is flipped because At measures up from the plot's bottom edge.
        const double y = bottom - ys.At(t);
        fmt::format_to(it, "  <line x1=\"{0:.2f}\" y1=\"{1:.2f}\" x2=\"{2:.2f}\" y2=\"{1:.2f}\" stroke=\"{3}\"/>\n",
                       kLeft - 5, y, kLeft, kInk);
        fmt::format_to(it, "  <text x=\"{:.2f}\" y=\"{:.2f}\" class=\"tick\" text-anchor=\"end\">{:g}</text>\n",
                       kLeft - 9, y + 4, t);
    }
    fmt::format_to(it, "  <text x=\"{:.2f}\" y=\"{:.2f}\" class=\"axis\" text-anchor=\"middle\">{}</text>\n",
                   kLeft + kPlotSize / 2, bottom + 46, AxisTitle(map.x));
    // The y title is rotated −90° about its own anchor, so it reads bottom to top, left of the
    // ticks.
    fmt::format_to(it,
                   "  <text x=\"{0:.2f}\" y=\"{1:.2f}\" class=\"axis\" text-anchor=\"middle\" "
                   "transform=\"rotate(-90 {0:.2f} {1:.2f})\">{2}</text>\n",
                   kLeft - 56, kTop + kPlotSize / 2, AxisTitle(map.y));
}

void CurrentMarker(std::string& out, double x, double y) {
    fmt::format_to(std::back_inserter(out),
                   "  <g stroke=\"{2}\" stroke-width=\"1.6\">\n"
                   "    <circle cx=\"{0:.2f}\" cy=\"{1:.2f}\" r=\"6.5\" fill=\"#ffffff\" fill-opacity=\"0.85\"/>\n"
                   "    <line x1=\"{3:.2f}\" y1=\"{1:.2f}\" x2=\"{4:.2f}\" y2=\"{1:.2f}\"/>\n"
                   "    <line x1=\"{0:.2f}\" y1=\"{5:.2f}\" x2=\"{0:.2f}\" y2=\"{6:.2f}\"/>\n"
                   "  </g>\n",
                   x, y, "#d32f2f", x - 10, x + 10, y - 10, y + 10);
}

// Whether the map marks the current point, and where.
std::optional<std::pair<double, double>> CurrentPoint(const SweepMap& map, const AxisScale& xs, const AxisScale& ys) {
    // The marker is drawn only when both coordinates are given and each lies within its axis's
    // range, using Covers' slack.
    if (!map.currentX || !map.currentY || !xs.Covers(*map.currentX) || !ys.Covers(*map.currentY)) {
        return std::nullopt;
    }
    return std::pair{kLeft + xs.At(*map.currentX), kTop + kPlotSize - ys.At(*map.currentY)};
}

void DrawLegend(std::string& out, const SweepMap& map, bool currentShown) {
    auto it = std::back_inserter(out);
    // The legend column starts 28 px right of the plot, and each entry moves y down 24 px.
    const double x = kLeft + kPlotSize + 28;
    double y = kTop + 4;
    const auto swatch = [&](const char* colour, const std::string& label) {
        fmt::format_to(it,
                       "  <rect x=\"{:.2f}\" y=\"{:.2f}\" width=\"14\" height=\"14\" fill=\"{}\" stroke=\"{}\" "
                       "stroke-width=\"0.5\"/>\n  <text x=\"{:.2f}\" y=\"{:.2f}\" class=\"legend\">{}</text>\n",
                       x, y, colour, kInk, x + 22, y + 11.5, label);
        y += 24;
    };
    // With a shade, accepted cells are explained by the colour bar below rather than by a flat
    // swatch.
    if (!map.shade) swatch(kAcceptedColour, "accepted");
    swatch(kRejectedColour, "rejected");
    // The refused swatch appears only when at least one cell is refused.
    if (std::find(map.cells.begin(), map.cells.end(), CellState::Refused) != map.cells.end()) {
        swatch(kRefusedColour, "value refused");
    }
    if (currentShown) {
        CurrentMarker(out, x + 7, y + 7);
        fmt::format_to(it, "  <text x=\"{:.2f}\" y=\"{:.2f}\" class=\"legend\">current parameters</text>\n", x + 22,
                       y + 11.5);
        y += 24;
    } else if (map.currentX && map.currentY) {
        // A current point that is given but falls off the map is reported as text, over two lines,
        // instead of a marker.
        fmt::format_to(it, "  <text x=\"{:.2f}\" y=\"{:.2f}\" class=\"legend\">current ({:g}, {:g})</text>\n", x,
                       y + 11.5, *map.currentX, *map.currentY);
        fmt::format_to(it, "  <text x=\"{:.2f}\" y=\"{:.2f}\" class=\"legend\">lies outside the map</text>\n", x,
                       y + 27);
        y += 40;
    }

    const ShadeRange range = RangeOf(map);
    // There is no colour bar without a shade, or when no accepted cell has a finite value.
    if (!map.shade || range.Empty()) return;
    y += 12;
    // A line each for the words, the figure and its unit: the legend's
    // column holds about 25 characters.
    std::vector<std::string> title{"accepted, by", map.shade->name};
    if (!map.shade->unit.empty()) title.push_back(fmt::format("({})", map.shade->unit));
    for (std::size_t line = 0; line < title.size(); ++line) {
        if (line > 0) y += 15;
        fmt::format_to(it, "  <text x=\"{:.2f}\" y=\"{:.2f}\" class=\"legend\">{}</text>\n", x, y,
                       EscapeXml(title[line]));
    }
    y += 10;
    constexpr double kBarHeight = 200.0;
    // The gradient runs from the bottom (y1 = 1) to the top, so low values sit at the bottom.
    // Ramp's own five stops fall on even k, so the nine stops reproduce the ramp up to rounding.
    out += "  <defs>\n    <linearGradient id=\"ramp\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">\n";
    for (int k = 0; k <= 8; ++k) {
        fmt::format_to(it, "      <stop offset=\"{:.3f}\" stop-color=\"{}\"/>\n", k / 8.0, Ramp(k / 8.0));
    }
    out += "    </linearGradient>\n  </defs>\n";
    fmt::format_to(it,
                   "  <rect x=\"{:.2f}\" y=\"{:.2f}\" width=\"18\" height=\"{}\" fill=\"url(#ramp)\" stroke=\"{}\" "
                   "stroke-width=\"0.5\"/>\n",
                   x, y, kBarHeight, kInk);
    // The bar's labels give the range's high at the top and its low at the bottom, to four
    // significant digits.
    fmt::format_to(it, "  <text x=\"{:.2f}\" y=\"{:.2f}\" class=\"tick\">{:.4g}</text>\n", x + 26, y + 10, range.high);
    fmt::format_to(it, "  <text x=\"{:.2f}\" y=\"{:.2f}\" class=\"tick\">{:.4g}</text>\n", x + 26, y + kBarHeight,
                   range.low);
}

}  // namespace

std::string DrawSweepSvg(const SweepMap& map) {
    if (map.x.values.empty() || map.y.values.empty()) return {};
    const AxisScale xs(map.x, kPlotSize), ys(map.y, kPlotSize);
    // The count of accepted cells is printed in the subtitle.
    const auto accepted = std::count(map.cells.begin(), map.cells.end(), CellState::Accepted);
    const double width = kLeft + kPlotSize + kLegendWidth;
    const double height = kTop + kPlotSize + kBottom;

    std::string out;
    auto it = std::back_inserter(out);
    fmt::format_to(it,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0:.0f}\" height=\"{1:.0f}\" "
                   "viewBox=\"0 0 {0:.0f} {1:.0f}\">\n",
                   width, height);
    fmt::format_to(it,
                   "  <style>\n"
                   "    text {{ font-family: 'DejaVu Sans', 'Helvetica Neue', Arial, sans-serif; fill: {}; }}\n"
                   "    .title {{ font-size: 19px; font-weight: bold; }}\n"
                   "    .subtitle {{ font-size: 13px; fill: #546e7a; }}\n"
                   "    .axis {{ font-size: 13.5px; }}\n"
                   "    .tick {{ font-size: 11.5px; fill: #455a64; }}\n"
                   "    .legend {{ font-size: 12.5px; }}\n"
                   "  </style>\n",
                   kInk);
    // A white background keeps the image from being transparent.
    out += "  <rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    fmt::format_to(it, "  <text x=\"{}\" y=\"34\" class=\"title\">{}: where the plug-in accepts the stone</text>\n",
                   kLeft, EscapeXml(map.title));
    fmt::format_to(it, "  <text x=\"{}\" y=\"56\" class=\"subtitle\">{} by {}, {} \u00d7 {} sets, {} accepted</text>\n",
                   kLeft, EscapeXml(map.x.name), EscapeXml(map.y.name), map.x.values.size(), map.y.values.size(),
                   accepted);
    // This order matters: the axes and marker are drawn over the cells, and DrawLegend needs to
    // know whether the marker was drawn.
    DrawCells(out, map, xs, ys);
    DrawAxes(out, map, xs, ys);
    const auto current = CurrentPoint(map, xs, ys);
    if (current) CurrentMarker(out, current->first, current->second);
    DrawLegend(out, map, current.has_value());
    out += "</svg>\n";
    return out;
}

}  // namespace cutting::host::exporter
