#include "light_figures.hpp"

#include <cmath>

namespace cutting::host::optics {

namespace {

double Percent(double sum, std::size_t count) { return count == 0 ? 0.0 : 100.0 * sum / static_cast<double>(count); }

}  // namespace

LightFigures FiguresOf(const FaceUpImage& dome, const OpticalStone& stone) {
    LightFigures f;
    double iso = 0, cos = 0, sc2 = 0, tableIso = 0, tableCos = 0, tableSc2 = 0;
    double leak = 0, head = 0, dropped = 0, uncounted = 0;
    double stripDark = 0, restDark = 0;
    std::size_t stripCount = 0, restCount = 0;
    const double halfStrip = stone.length / 8.0;
    for (int row = 0; row < dome.size; ++row) {
        for (int column = 0; column < dome.size; ++column) {
            const PixelLight& p = dome.At(column, row);
            if (!p.inside) continue;
            ++f.outlinePixels;
            iso += p.iso;
            cos += p.cos;
            sc2 += p.sc2;
            leak += p.leak;
            head += p.head;
            dropped += p.dropped;
            uncounted += p.uncounted;
            if (p.table) {
                ++f.tablePixels;
                tableIso += p.iso;
                tableCos += p.cos;
                tableSc2 += p.sc2;
            }
            const double across = stone.lengthAlongX ? dome.X(column) : dome.Y(row);
            if (std::abs(across) <= halfStrip) {
                stripDark += 1.0 - p.iso;
                ++stripCount;
            } else {
                restDark += 1.0 - p.iso;
                ++restCount;
            }
        }
    }
    const std::size_t n = f.outlinePixels;
    f.iso = Percent(iso, n);
    f.cos = Percent(cos, n);
    f.sc2 = Percent(sc2, n);
    if (f.tablePixels > 0) {
        f.tableIso = Percent(tableIso, f.tablePixels);
        f.tableCos = Percent(tableCos, f.tablePixels);
        f.tableSc2 = Percent(tableSc2, f.tablePixels);
    }
    f.leakage = Percent(leak, n);
    f.head = Percent(head, n);
    f.dropped = Percent(dropped, n);
    f.uncounted = Percent(uncounted, n);
    if (stripCount > 0 && restCount > 0) f.bowTie = Percent(stripDark, stripCount) - Percent(restDark, restCount);
    return f;
}

double FireOf(const FaceUpImage& red, const FaceUpImage& blue) {
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < red.pixels.size() && i < blue.pixels.size(); ++i) {
        if (!red.pixels[i].inside) continue;
        sum += std::abs(red.pixels[i].spot - blue.pixels[i].spot);
        ++count;
    }
    return Percent(sum, count);
}

}  // namespace cutting::host::optics
