#include "face_up_scan.hpp"

#include "mirror_symmetry.hpp"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace cutting::host::optics {

namespace {
std::atomic<long long> rowsTraced{0};
}

long long RowsTraced() { return rowsTraced.load(); }

double PixelCentre(int index, int size, double halfFrame) {
    return -halfFrame + (index + 0.5) * (2.0 * halfFrame / size);
}

namespace {

struct Scan {
    const OpticalStone& stone;
    const FaceUpSettings& settings;
    Sky sky;  // the settings' sky, looking up the mirrored spotlight directions where they are needed
    PixelSink& sink;
    double halfFrame;
    MirrorSymmetry mirrors;
    int columns;  // traced columns of each row: all, or the left half with the middle one
    int rows;     // traced rows: all, or the upper half with the middle one
    ExitGuesses seed;  // exits of a sparse sample of the traced pixels

    // The pixel's light as its mirror image `which` (about x = 0, y = 0, both)
    // receives it: the same but for the spotlights its mirrored rays meet.
    PixelLight Mirrored(const PixelLight& light, int which) const {
        if (!sky.spots) return light;
        PixelLight image = light;
        image.spot = light.spotMirrored[which];
        return image;
    }

    // Traces row `row` over the traced columns and hands each pixel over at
    // its own place and its mirror images' places.
    long long TraceRow(int row) const {
        rowsTraced.fetch_add(1, std::memory_order_relaxed);
        const int size = settings.size;
        const int mirrorRow = size - 1 - row;
        const bool twoRows = mirrors.y && mirrorRow != row;
        PathHint hint;
        // Every row starts from the same guesses, whichever thread traces it.
        ExitGuesses guesses = seed;
        const double y = -PixelCentre(row, size, halfFrame);  // row 0 at the top
        const bool general = settings.general || !stone.convex;
        // A convex stone's row meets the stone only within its outline's span.
        const RowSpan span = general ? RowSpan{-halfFrame * 2, halfFrame * 2} : OutlineSpan(stone, y);
        long long segments = 0;
        for (int column = 0; column < columns; ++column) {
            const double x = PixelCentre(column, size, halfFrame);
            if (x < span.low || x > span.high) continue;
            const PixelLight light =
                general ? TraceGeneralPixel(stone, x, y, settings.index, sky, settings.limits)
                        : TraceConvexPixel(stone, x, y, settings.index, sky, settings.limits, hint, guesses,
                                           PixelSeed(column, row));
            if (!light.inside) continue;
            const int mirrorColumn = size - 1 - column;
            const bool twoColumns = mirrors.x && mirrorColumn != column;
            segments += light.segments;
            sink.Take(column, row, light);
            if (twoColumns) sink.Take(mirrorColumn, row, Mirrored(light, 0));
            if (twoRows) {
                sink.Take(column, mirrorRow, Mirrored(light, 1));
                if (twoColumns) sink.Take(mirrorColumn, mirrorRow, Mirrored(light, 2));
            }
        }
        return segments;
    }
};

// Every so many rows and columns of the traced region, a pixel traced ahead
// of the scan, in a fixed order, to leave its exits as the rows' first
// guesses: the deep segments of a row's first pixels then rarely need a
// scan of every plane.
constexpr int kSeedSpacing = 8;

ExitGuesses SeedGuesses(const OpticalStone& stone, const FaceUpSettings& settings, int rows, int columns) {
    ExitGuesses guesses(stone.facets.size());
    if (settings.general || !stone.convex) return guesses;
    for (int row = kSeedSpacing / 2; row < rows; row += kSeedSpacing) {
        const double y = -PixelCentre(row, settings.size, stone.halfFrame);
        PathHint hint;
        for (int column = kSeedSpacing / 2; column < columns; column += kSeedSpacing) {
            const double x = PixelCentre(column, settings.size, stone.halfFrame);
            TraceConvexPixel(stone, x, y, settings.index, settings.sky, settings.limits, hint, guesses);
        }
    }
    return guesses;
}

}  // namespace

long long ScanFaceUp(const OpticalStone& stone, const FaceUpSettings& settings, PixelSink& sink) {
    // The spotlight sky's discs lie where chance put them and have no mirrors,
    // but a mirror image's rays are the mirrored rays: each traced ray also
    // looks up the spotlights in its mirrored directions.
    const MirrorSymmetry mirrors = settings.symmetry ? FindMirrorSymmetry(stone) : MirrorSymmetry{};
    Sky sky = settings.sky;
    sky.mirroredSpots = sky.spots && (mirrors.x || mirrors.y);
    const int size = settings.size;
    const int columns = mirrors.x ? (size + 1) / 2 : size;
    const int rows = mirrors.y ? (size + 1) / 2 : size;
    const Scan scan{stone, settings, sky, sink, stone.halfFrame, mirrors, columns, rows,
                    SeedGuesses(stone, settings, rows, columns)};
    const unsigned threads = std::clamp(settings.threads, 1u, static_cast<unsigned>(std::max(1, scan.rows)));
    if (threads == 1) {
        long long segments = 0;
        for (int row = 0; row < scan.rows && !Cancelled(settings.cancel); ++row) segments += scan.TraceRow(row);
        return segments;
    }
    std::atomic<int> nextRow{0};
    std::atomic<long long> segments{0};
    const auto work = [&] {
        long long mine = 0;
        for (int row = nextRow++; row < scan.rows && !Cancelled(settings.cancel); row = nextRow++) {
            mine += scan.TraceRow(row);
        }
        segments += mine;
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    return segments;
}

}  // namespace cutting::host::optics
