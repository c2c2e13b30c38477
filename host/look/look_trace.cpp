/*
 * TraceLook lays out the per-pixel arrays, builds one shared Context, and narrows the traced
 * pixels to a fundamental region when stone and rig are both mirror symmetric. Worker threads then
 * claim whole rows through an atomic counter. TracePixel seeds its own stream from the request
 * seed and the pixel's place, so the image does not depend on thread count or order. It traces
 * either all bands on one path or, for a dispersive stone, quads of samples that share the bands
 * out between them, and Store writes each result and its mirror images.
 */
#include "look_trace.hpp"

#include "look_path.hpp"
#include "optics/face_up_scan.hpp"
#include "optics/mirror_symmetry.hpp"

#include <array>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace cutting::host::look {

namespace {

constexpr int kBandGroups = 4;  // a dispersive stone's sample traces kBands / kBandGroups bands

struct PixelLook {
    Xyz stone;
    Xyz background;
    double coverage = 0.0;
    double window = 0.0;
    double lost = 0.0;
};

// Holds references to the stone and request, which must outlive it; fixedIndex is the index at
// wavelengthUm, used when the stone is not traced dispersively.
struct Context {
    const optics::OpticalStone& stone;
    const LookRequest& request;
    bool dispersive;
    double fixedIndex;
    Xyz background;  // what a sample that misses the stone sees
    double pixelSize;
};

// The row fills the high 32 bits and the column the low 32, then one splitmix step spreads the mix
// so neighbouring pixels get unrelated streams.
std::uint64_t PixelSeed(std::uint64_t seed, int column, int row) {
    Random mix{seed ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) ^
               static_cast<std::uint32_t>(column)};
    return mix.Next();
}

// The light of one band leaving along `end`, after absorption.
double BandLight(const Context& c, const PathEnd& end, int band, double nm) {
    double light = c.request.lighting.Radiance(end.direction, band);
    // Beer–Lambert weighting over the path's length inside: 0.1 per mm over 5 mm keeps exp(−0.5),
    // about 61%.
    if (!c.request.absorption.None()) light *= std::exp(-c.request.absorption.PerMm(nm) * end.insideLength);
    return light;
}

PixelLook TracePixel(const Context& c, int column, int row) {
    const LookRequest& request = c.request;
    const auto& bandColours = BandColours();
    Random random{PixelSeed(request.seed, column, row)};
    const double x0 = optics::PixelCentre(column, request.size, c.stone.halfFrame);
    const double y0 = -optics::PixelCentre(row, request.size, c.stone.halfFrame);
    const Vec3 down{0.0, 0.0, -1.0};
    // Start 1 mm above the stone's top so every ray begins outside it.
    const double above = c.stone.top + 1.0;
    // Where in its band each wavelength falls: a lattice over the samples,
    // shifted at random, which integrates a band far better than
    // independent draws.
    const double latticeShift = random.Uniform();
    Vec3 quadOrigin;
    double quadU = 0.0;
    std::uint64_t quadSeed = 0;
    PixelLook pixel;
    const double share = 1.0 / request.samples;
    for (int s = 0; s < request.samples; ++s) {
        const Vec3 origin{x0 + (random.Uniform() - 0.5) * c.pixelSize, y0 + (random.Uniform() - 0.5) * c.pixelSize,
                          above};
        // For 4 samples and a shift of 0.3, u is 0.3, 0.55, 0.8 and 0.05.
        const double u = std::fmod(latticeShift + static_cast<double>(s) / request.samples, 1.0);
        if (!c.dispersive) {
            const PathEnd end = TracePath(c.stone, origin, down, c.fixedIndex, request.polarised,
                                          request.maxSegments, random);
            if (!end.met) {
                pixel.background = pixel.background + share * c.background;
                continue;
            }
            pixel.coverage += share;
            if (end.lost) {
                pixel.lost += share;
                continue;
            }
            // A ray leaving with z ≤ 0 heads downward, so its light comes from below the horizon.
            if (end.direction.z <= 0.0) pixel.window += share;
            for (int k = 0; k < kBands; ++k) {
                pixel.stone = pixel.stone +
                              (share * BandLight(c, end, k, BandWavelength(k, u))) * bandColours[static_cast<std::size_t>(k)];
            }
            continue;
        }
        // A dispersive stone: the four samples of a quad share their point, their
        // wavelengths' place in the bands and their random choices, and take a
        // quarter of the bands each, so that together they carry every band
        // along paths that part only where the index parts them.
        const int group = s % kBandGroups;
        // The first sample of each quad fixes the quad's point, lattice place and seed; the others
        // still draw an origin, keeping the stream in step, but trace from quadOrigin. With 16
        // samples there are 4 quads, and quadU steps by 0.25 from the shift.
        if (group == 0) {
            const int quads = (request.samples + kBandGroups - 1) / kBandGroups;
            quadOrigin = origin;
            quadU = std::fmod(latticeShift + static_cast<double>(s / kBandGroups) / quads, 1.0);
            quadSeed = random.Next();
        }
        // lost and window are counted per band, each band taking its fraction of the sample's
        // share.
        const double part = share / (kBands / kBandGroups);
        bool met = false;
        for (int k = group; k < kBands; k += kBandGroups) {
            const double nm = BandWavelength(k, quadU);
            const double n = solid::RefractiveIndex(request.index, nm / 1000.0);
            // Each band restarts from the same seed, so all bands of the quad draw the same
            // numbers and their paths differ only where the index changes a choice.
            Random choices{quadSeed};
            const PathEnd end = TracePath(c.stone, quadOrigin, down, n, request.polarised, request.maxSegments, choices);
            // The ray starts straight down outside the stone, so whether it meets the stone does
            // not depend on the index.
            if (!end.met) break;  // the camera's ray is the same for every band
            met = true;
            if (end.lost) {
                pixel.lost += part;
                continue;
            }
            if (end.direction.z <= 0.0) pixel.window += part;
            // Each band is carried by only one sample in four, so its light is weighted by four to
            // match the non-dispersive sum; with a sample count not a multiple of four, the
            // missing groups' bands in the last quad get less weight.
            pixel.stone = pixel.stone +
                          (share * kBandGroups * BandLight(c, end, k, nm)) * bandColours[static_cast<std::size_t>(k)];
        }
        if (met) {
            pixel.coverage += share;
        } else {
            pixel.background = pixel.background + share * c.background;
        }
    }
    return pixel;
}

void Store(LookImage& image, int column, int row, const PixelLook& pixel) {
    const std::size_t i = image.Index(column, row);
    image.stone[i] = pixel.stone;
    image.background[i] = pixel.background;
    image.coverage[i] = pixel.coverage;
    image.window[i] = pixel.window;
    image.lost[i] = pixel.lost;
}

}  // namespace

bool IsDispersive(const solid::IndexFormula& index) {
    return std::abs(solid::RefractiveIndex(index, kShortestNm / 1000.0) -
                    solid::RefractiveIndex(index, kLongestNm / 1000.0)) > 1e-12;
}

LookImage TraceLook(const optics::OpticalStone& stone, const LookRequest& request) {
    if (request.size < 1) throw std::invalid_argument("the look view needs at least one pixel");
    if (request.samples < 1) throw std::invalid_argument("the look view needs at least one sample a pixel");
    const int size = request.size;
    LookImage image;
    image.size = size;
    image.halfFrame = stone.halfFrame;
    image.whiteLevel = request.lighting.WhiteLevel();
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    image.stone.assign(count, {});
    image.background.assign(count, {});
    image.coverage.assign(count, 0.0);
    image.window.assign(count, 0.0);
    image.lost.assign(count, 0.0);

    Xyz background;
    for (int k = 0; k < kBands; ++k) {
        // The lighting seen straight down, the direction a missing ray keeps, summed over bands.
        background = background + request.lighting.Radiance({0.0, 0.0, -1.0}, k) * BandColours()[static_cast<std::size_t>(k)];
    }
    const bool dispersive = request.dispersion && IsDispersive(request.index);
    const Context context{stone, request, dispersive, solid::RefractiveIndex(request.index, request.wavelengthUm),
                          background, 2.0 * stone.halfFrame / size};

    optics::MirrorSymmetry mirrors;
    // Without symmetry in both the stone and the rig, no mirror is used and every pixel is traced.
    if (request.symmetry && request.lighting.MirrorSymmetric()) mirrors = optics::FindMirrorSymmetry(stone);
    image.mirrored = mirrors.x || mirrors.y;
    // An odd size includes the middle column or row, which is its own mirror: for size 5, columns
    // 0 to 2 are traced and column 2 is stored onto itself.
    const int columns = mirrors.x ? (size + 1) / 2 : size;
    const int rows = mirrors.y ? (size + 1) / 2 : size;

    std::atomic<int> nextRow{0};
    const auto work = [&] {
        // fetch_add hands each row to exactly one worker.
        for (int row; (row = nextRow.fetch_add(1)) < rows;) {
            for (int column = 0; column < columns; ++column) {
                const PixelLook pixel = TracePixel(context, column, row);
                const int mirrorColumn = size - 1 - column;
                const int mirrorRow = size - 1 - row;
                Store(image, column, row, pixel);
                if (mirrors.x) Store(image, mirrorColumn, row, pixel);
                if (mirrors.y) Store(image, column, mirrorRow, pixel);
                if (mirrors.x && mirrors.y) Store(image, mirrorColumn, mirrorRow, pixel);
            }
        }
    };
    // Between one and rows threads; the calling thread works as one of them, so the pool holds one
    // fewer.
    const unsigned threads = std::max(1u, std::min<unsigned>(request.threads, static_cast<unsigned>(rows)));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();
    return image;
}

}  // namespace cutting::host::look
