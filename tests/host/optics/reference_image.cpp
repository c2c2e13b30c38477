/*
 * Traces one vertical ray through the middle of each pixel of a size × size grid with the
 * reference tracer, and sums each pixel's light shares. It then divides the sums by the number of
 * pixels the ray found inside the stone, so the result is a mean over the outline and not over the
 * whole frame.
 */
#include "reference_image.hpp"

#include "reference_tracer.hpp"

namespace reference {

namespace optics = cutting::host::optics;

ImageShares TraceImageShares(const optics::OpticalStone& stone, int size, double index, const optics::Sky& sky,
                             const optics::TraceLimits& limits) {
    ImageShares s;
    // With halfFrame 5 mm and size 10, step is 1 mm, so column 0 gives x = −4.5 and row 0 gives y
    // = +4.5: rows run from +y downwards.
    const double step = 2.0 * stone.halfFrame / size;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const double x = -stone.halfFrame + (column + 0.5) * step;
            const double y = stone.halfFrame - (row + 0.5) * step;
            const optics::PixelLight p = TracePixel(stone, x, y, index, sky, limits);
            if (!p.inside) continue;
            ++s.inside;
            s.iso += p.iso;
            s.cos += p.cos;
            s.sc2 += p.sc2;
            s.leak += p.leak;
            s.head += p.head;
            s.dropped += p.dropped;
            s.uncounted += p.uncounted;
            s.low += p.low;
            s.mid += p.mid;
            s.high += p.high;
        }
    }
    // If no ray meets the stone, every share stays zero and no division by zero happens.
    if (s.inside == 0) return s;
    const double n = static_cast<double>(s.inside);
    // Pixels outside the outline add nothing to the sums and are not counted in n.
    for (double* share : {&s.iso, &s.cos, &s.sc2, &s.leak, &s.head, &s.dropped, &s.uncounted, &s.low, &s.mid, &s.high}) {
        *share /= n;
    }
    return s;
}

}  // namespace reference
