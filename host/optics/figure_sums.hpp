// Running sums of a face-up trace's pixels, row by row, from which the
// figures follow: no pixel is kept. Rows are summed in order at the end,
// so the figures do not depend on the thread count.
#pragma once

#include "face_up_scan.hpp"
#include "light_figures.hpp"
#include "optical_stone.hpp"

#include <cstddef>
#include <vector>

namespace cutting::host::optics {

class FigureSums : public PixelSink {
public:
    // An image of size × size pixels spanning [−halfFrame, halfFrame] mm.
    FigureSums(const OpticalStone& stone, int size, double halfFrame);

    void Take(int column, int row, const PixelLight& light) override;

    // The figures of every pixel taken so far; fire is left unset.
    LightFigures Figures() const;

private:
    struct RowSums {
        double iso = 0, cos = 0, sc2 = 0, tableIso = 0, tableCos = 0, tableSc2 = 0;
        double leak = 0, head = 0, dropped = 0, uncounted = 0;
        double widthStripDark = 0, lengthStripDark = 0;
        std::size_t outline = 0, table = 0, widthStrip = 0, lengthStrip = 0;
    };
    int size_;
    double halfFrame_;
    double halfWidthStrip_;   // |along the length| within this: the strip across the width
    double halfLengthStrip_;  // |across the length| within this: the strip along the length
    bool lengthAlongX_;
    std::vector<RowSums> rows_;
};

}  // namespace cutting::host::optics
