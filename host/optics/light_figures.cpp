/*
 * Turns per-pixel face-up results into report figures. FiguresOf feeds each inside pixel of a
 * stored image to FigureSums, NamedFigures labels the figures for printing, MeanFigures averages a
 * series, and FireOf compares two spotlight images pixel by pixel.
 */
#include "light_figures.hpp"

#include "figure_sums.hpp"

#include <cmath>

namespace cutting::host::optics {

namespace {

// An empty count gives 0 rather than dividing by zero.
double Percent(double sum, std::size_t count) { return count == 0 ? 0.0 : 100.0 * sum / static_cast<double>(count); }

}  // namespace

LightFigures FiguresOf(const FaceUpImage& dome, const OpticalStone& stone) {
    FigureSums sums(stone, dome.size, dome.halfFrame);
    for (int row = 0; row < dome.size; ++row) {
        for (int column = 0; column < dome.size; ++column) {
            const PixelLight& p = dome.At(column, row);
            // Only pixels flagged inside reach the sums.
            if (p.inside) sums.Take(column, row, p);
        }
    }
    return sums.Figures();
}

// uncounted and the two pixel counts are not in the named list.
std::vector<NamedFigure> NamedFigures(const LightFigures& f) {
    return {
        {"iso", "brightness ISO", "%", f.iso},
        {"cos", "brightness COS", "%", f.cos},
        {"sc2", "brightness SC2", "%", f.sc2},
        {"table-iso", "table brightness ISO", "%", f.tableIso},
        {"table-cos", "table brightness COS", "%", f.tableCos},
        {"table-sc2", "table brightness SC2", "%", f.tableSc2},
        {"leakage", "leakage", "%", f.leakage},
        {"head", "head share", "%", f.head},
        {"dropped", "dropped", "%", f.dropped},
        {"bow-tie", "bow-tie", "points", f.bowTie},
        {"fire", "fire", "%", f.fire},
    };
}

LightFigures MeanFigures(std::span<const LightFigures> series) {
    LightFigures mean;
    if (series.empty()) return mean;
    const double n = static_cast<double>(series.size());
    // Averages one double member, given as a member pointer, over the series; n is not zero here
    // because an empty series returned early.
    const auto meanOf = [&](auto member) {
        double sum = 0.0;
        for (const LightFigures& f : series) sum += f.*member;
        return sum / n;
    };
    const auto meanOfOptional = [&](auto member) -> std::optional<double> {
        double sum = 0.0;
        for (const LightFigures& f : series) {
            // One member without the figure makes the mean absent, e.g. a series in which one
            // stone has no table.
            if (!(f.*member)) return std::nullopt;
            sum += *(f.*member);
        }
        return sum / n;
    };
    mean.iso = meanOf(&LightFigures::iso);
    mean.cos = meanOf(&LightFigures::cos);
    mean.sc2 = meanOf(&LightFigures::sc2);
    mean.tableIso = meanOfOptional(&LightFigures::tableIso);
    mean.tableCos = meanOfOptional(&LightFigures::tableCos);
    mean.tableSc2 = meanOfOptional(&LightFigures::tableSc2);
    mean.leakage = meanOf(&LightFigures::leakage);
    mean.head = meanOf(&LightFigures::head);
    mean.dropped = meanOf(&LightFigures::dropped);
    mean.uncounted = meanOf(&LightFigures::uncounted);
    mean.bowTie = meanOf(&LightFigures::bowTie);
    mean.fire = meanOfOptional(&LightFigures::fire);
    // Pixel counts are totals, not means.
    for (const LightFigures& f : series) {
        mean.outlinePixels += f.outlinePixels;
        mean.tablePixels += f.tablePixels;
    }
    return mean;
}

double FireOf(const FaceUpImage& red, const FaceUpImage& blue) {
    double sum = 0.0;
    std::size_t count = 0;
    // Walks the shorter image; red's inside flag alone picks the pixels, and blue's flag is not
    // read.
    for (std::size_t i = 0; i < red.pixels.size() && i < blue.pixels.size(); ++i) {
        if (!red.pixels[i].inside) continue;
        // E.g. spots 0.42 and 0.30 add 0.12, which Percent turns into 12 if that is the only
        // pixel.
        sum += std::abs(red.pixels[i].spot - blue.pixels[i].spot);
        ++count;
    }
    return Percent(sum, count);
}

}  // namespace cutting::host::optics
