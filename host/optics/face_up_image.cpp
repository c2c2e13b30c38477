#include "face_up_image.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

namespace cutting::host::optics {

double FaceUpImage::X(int column) const {
    return -halfFrame + (column + 0.5) * (2.0 * halfFrame / size);
}

double FaceUpImage::Y(int row) const {
    return halfFrame - (row + 0.5) * (2.0 * halfFrame / size);
}

namespace {

void TraceRow(const OpticalStone& stone, const FaceUpSettings& settings, FaceUpImage& image, int row) {
    PathHint hint;
    const double y = image.Y(row);
    PixelLight* out = image.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.size);
    const bool general = settings.general || !stone.convex;
    // A convex stone's row meets the stone only within its outline's span.
    const RowSpan span = general ? RowSpan{-image.halfFrame * 2, image.halfFrame * 2} : OutlineSpan(stone, y);
    for (int column = 0; column < image.size; ++column) {
        const double x = image.X(column);
        if (x < span.low || x > span.high) continue;
        out[column] = general ? TraceGeneralPixel(stone, x, y, settings.index, settings.sky, settings.limits)
                              : TraceConvexPixel(stone, x, y, settings.index, settings.sky, settings.limits, hint);
    }
}

}  // namespace

FaceUpImage TraceFaceUp(const OpticalStone& stone, const FaceUpSettings& settings) {
    FaceUpImage image;
    image.size = settings.size;
    image.halfFrame = stone.halfFrame;
    image.pixels.resize(static_cast<std::size_t>(settings.size) * static_cast<std::size_t>(settings.size));
    const unsigned threads = std::clamp(settings.threads, 1u, static_cast<unsigned>(settings.size));
    if (threads == 1) {
        for (int row = 0; row < settings.size; ++row) TraceRow(stone, settings, image, row);
        return image;
    }
    std::atomic<int> nextRow{0};
    const auto work = [&] {
        for (int row = nextRow++; row < settings.size; row = nextRow++) TraceRow(stone, settings, image, row);
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    return image;
}

}  // namespace cutting::host::optics
