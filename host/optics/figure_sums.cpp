/*
 * Accumulates face-up pixel light row by row as a PixelSink and turns the totals into percentages.
 * Take adds a pixel to its row's sums and may also count it in the strip across the width or the
 * one along the length. Figures totals the rows in index order and divides by the pixel counts.
 * Each row's slot is written only by the thread that hands over that row and its mirror row.
 */
#include "figure_sums.hpp"

#include <cmath>

namespace cutting::host::optics {

namespace {

// An empty count gives 0 instead of dividing by zero.
double Percent(double sum, std::size_t count) { return count == 0 ? 0.0 : 100.0 * sum / static_cast<double>(count); }

}  // namespace

// The width strip takes its half-width from the length, and the length strip from the width: a
// length of 8 mm admits pixels within 1 mm of the centre along the length.
FigureSums::FigureSums(const OpticalStone& stone, int size, double halfFrame)
    : size_(size),
      halfFrame_(halfFrame),
      halfWidthStrip_(stone.length / 8.0),
      halfLengthStrip_(stone.width / 8.0),
      lengthAlongX_(stone.lengthAlongX),
      rows_(static_cast<std::size_t>(size)) {}

void FigureSums::Take(int column, int row, const PixelLight& p) {
    // The row must lie in 0 … size − 1, since rows_ holds exactly size entries.
    RowSums& s = rows_[static_cast<std::size_t>(row)];
    ++s.outline;
    s.iso += p.iso;
    s.cos += p.cos;
    s.sc2 += p.sc2;
    s.leak += p.leak;
    s.head += p.head;
    s.dropped += p.dropped;
    s.uncounted += p.uncounted;
    if (p.table) {
        ++s.table;
        s.tableIso += p.iso;
        s.tableCos += p.cos;
        s.tableSc2 += p.sc2;
    }
    const double x = PixelCentre(column, size_, halfFrame_);
    const double y = -PixelCentre(row, size_, halfFrame_);
    const double along = std::abs(lengthAlongX_ ? x : y);
    const double across = std::abs(lengthAlongX_ ? y : x);
    const bool inWidthStrip = along <= halfWidthStrip_;
    const bool inLengthStrip = across <= halfLengthStrip_;
    // A pixel in both strips (the centre of the cross) or in neither counts towards neither, so
    // only the arms of the cross are compared.
    if (inWidthStrip && !inLengthStrip) {
        s.widthStripDark += 1.0 - p.iso;
        ++s.widthStrip;
    } else if (inLengthStrip && !inWidthStrip) {
        s.lengthStripDark += 1.0 - p.iso;
        ++s.lengthStrip;
    }
}

LightFigures FigureSums::Figures() const {
    RowSums t;
    for (const RowSums& s : rows_) {
        t.iso += s.iso;
        t.cos += s.cos;
        t.sc2 += s.sc2;
        t.tableIso += s.tableIso;
        t.tableCos += s.tableCos;
        t.tableSc2 += s.tableSc2;
        t.leak += s.leak;
        t.head += s.head;
        t.dropped += s.dropped;
        t.uncounted += s.uncounted;
        t.widthStripDark += s.widthStripDark;
        t.lengthStripDark += s.lengthStripDark;
        t.outline += s.outline;
        t.table += s.table;
        t.widthStrip += s.widthStrip;
        t.lengthStrip += s.lengthStrip;
    }
    LightFigures f;
    f.outlinePixels = t.outline;
    f.tablePixels = t.table;
    f.iso = Percent(t.iso, t.outline);
    f.cos = Percent(t.cos, t.outline);
    f.sc2 = Percent(t.sc2, t.outline);
    // Table figures stay at their defaults when no pixel lies on the table.
    if (t.table > 0) {
        f.tableIso = Percent(t.tableIso, t.table);
        f.tableCos = Percent(t.tableCos, t.table);
        f.tableSc2 = Percent(t.tableSc2, t.table);
    }
    f.leakage = Percent(t.leak, t.outline);
    f.head = Percent(t.head, t.outline);
    f.dropped = Percent(t.dropped, t.outline);
    f.uncounted = Percent(t.uncounted, t.outline);
    // The bow-tie is the width strip's mean darkness minus the length strip's, in percent: 40%
    // against 10% gives 30. It stays at its default when either strip is empty.
    if (t.widthStrip > 0 && t.lengthStrip > 0) {
        f.bowTie = Percent(t.widthStripDark, t.widthStrip) - Percent(t.lengthStripDark, t.lengthStrip);
    }
    return f;
}

}  // namespace cutting::host::optics
