/*
 * Measures scintillation by rocking the stone through a series of tilts and seeing which bright
 * light paths appear and vanish between neighbouring views. All views share one frame, the largest
 * of the series, so their cells line up. SeeView traces polarised paths at a single index under
 * the room rig, tallying lit points per route hash and each cell's radiance. Flashes keeps routes
 * covering enough of the stone, ChangedFlashes counts those differing between neighbours, and
 * Contrast gives the spread of L* over blocks; MeasureScintillation averages these over the views.
 */
#include "scintillation.hpp"

#include "colour_matching.hpp"
#include "lighting.hpp"
#include "look_path.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace cutting::host::look {

namespace {

constexpr int kMaxSegments = 1000;

// What one view shows: the points of every lit route, and the light of
// every cell.
struct View {
    // Route hash to the number of its points whose light reaches the flash level.
    std::unordered_map<std::uint64_t, long long> litRoutes;  // route → points
    long long covered = 0;                                   // points that meet the stone

    // Merges a worker's tallies into this one after the workers are joined.
    void Add(const View& other) {
        for (const auto& [route, points] : other.litRoutes) litRoutes[route] += points;
        covered += other.covered;
    }
};

// Each cell is written only by the worker that claimed its row.
struct Cells {
    std::vector<double> radiance;  // summed over the cell's points that meet the stone
    std::vector<int> points;       // those points
};

// Every view uses the same cell seeds, so views differ only by tilt.
std::uint64_t CellSeed(std::uint64_t seed, int column, int row) {
    Random mix{seed ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) ^
               static_cast<std::uint32_t>(column)};
    return mix.Next();
}

double Radiance(const Lighting& lighting, Vec3 direction) {
    const RgbWeights rgb = lighting.Radiance(direction);
    return (rgb[0] + rgb[1] + rgb[2]) / 3.0;  // the room is grey: all three are the radiance
}

View SeeView(const optics::OpticalStone& stone, double halfFrame, double n, const Lighting& lighting,
             const ScintillationSettings& settings, unsigned threads, Cells& cells) {
    const auto count = static_cast<std::size_t>(settings.grid) * static_cast<std::size_t>(settings.grid);
    cells.radiance.assign(count, 0.0);
    cells.points.assign(count, 0);
    const double white = lighting.WhiteLevel();
    const double cell = 2.0 * halfFrame / settings.grid;
    const Vec3 down{0.0, 0.0, -1.0};
    const double above = stone.top + 1.0;
    std::atomic<int> nextRow{0};
    const unsigned workers = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(settings.grid)));
    // One View per worker keeps the maps unshared; worker 0 runs on the calling thread.
    std::vector<View> views(workers);
    const auto work = [&](View& view) {
        for (int row; (row = nextRow.fetch_add(1)) < settings.grid;) {
            for (int column = 0; column < settings.grid; ++column) {
                Random random{CellSeed(settings.seed, column, row)};
                const auto at = static_cast<std::size_t>(row) * static_cast<std::size_t>(settings.grid) +
                                static_cast<std::size_t>(column);
                // Cell centres, with rows running down from +halfFrame.
                const double x0 = -halfFrame + (column + 0.5) * cell;
                const double y0 = halfFrame - (row + 0.5) * cell;
                for (int s = 0; s < settings.samples; ++s) {
                    const Vec3 origin{x0 + (random.Uniform() - 0.5) * cell, y0 + (random.Uniform() - 0.5) * cell,
                                      above};
                    const PathEnd end = TracePath(stone, origin, down, n, true, kMaxSegments, random);
                    if (!end.met) continue;
                    ++view.covered;
                    // A lost path still meets the stone but gives no light.
                    const double radiance = end.lost ? 0.0 : Radiance(lighting, end.direction);
                    // The flash test uses the unclamped radiance, against a fraction of the rig's
                    // white level.
                    if (radiance >= kFlashLevel * white) ++view.litRoutes[end.route];
                    cells.radiance[at] += std::min(radiance, white);  // a lamp is white, as in the picture
                    ++cells.points[at];
                }
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < workers; ++t) pool.emplace_back(work, std::ref(views[t]));
    work(views[0]);
    for (std::thread& thread : pool) thread.join();
    for (unsigned t = 1; t < workers; ++t) views[0].Add(views[t]);
    return std::move(views[0]);
}

// The standard deviation of L* over blocks of kContrastBlock × kContrastBlock
// cells, each block's light the mean over its points, weighted by them.
double Contrast(const Cells& cells, int grid, double white) {
    double weight = 0.0, sum = 0.0, squares = 0.0;
    for (int top = 0; top < grid; top += kContrastBlock) {
        for (int left = 0; left < grid; left += kContrastBlock) {
            double radiance = 0.0;
            int points = 0;
            // Blocks at the right and bottom edges take fewer cells when grid is not a multiple of
            // the block size.
            for (int row = top; row < std::min(grid, top + kContrastBlock); ++row) {
                for (int column = left; column < std::min(grid, left + kContrastBlock); ++column) {
                    const auto at = static_cast<std::size_t>(row) * static_cast<std::size_t>(grid) +
                                    static_cast<std::size_t>(column);
                    radiance += cells.radiance[at];
                    points += cells.points[at];
                }
            }
            // Blocks with no points meeting the stone are left out of the weighting.
            if (points == 0) continue;
            // Only Y is given, so L* comes from luminance alone, clamped to 0–100.
            const double l = std::clamp(ToLab({0.0, radiance / points, 0.0}, white).l, 0.0, 100.0);
            weight += points;
            sum += points * l;
            squares += points * l * l;
        }
    }
    if (weight <= 0.0) return 0.0;
    const double mean = sum / weight;
    // Weighted variance as the mean of squares minus the squared mean; the max removes a small
    // negative left by rounding.
    return std::sqrt(std::max(0.0, squares / weight - mean * mean));
}

// The routes of a view that are flashes, in order.
std::vector<std::uint64_t> Flashes(const View& view, double share) {
    // At least one point, else the share of covered points: 10000 covered points at share 0.001
    // need 10.
    const double least = std::max(1.0, share * static_cast<double>(view.covered));
    std::vector<std::uint64_t> flashes;
    for (const auto& [route, points] : view.litRoutes) {
        if (static_cast<double>(points) >= least) flashes.push_back(route);
    }
    // Sorted because set_symmetric_difference needs sorted ranges.
    std::sort(flashes.begin(), flashes.end());
    return flashes;
}

// Flashes in one view and not in the other, either way.
int ChangedFlashes(const std::vector<std::uint64_t>& before, const std::vector<std::uint64_t>& after) {
    std::vector<std::uint64_t> changed;
    // {a, b, c} before and {b, c, d} after give 2.
    std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(changed));
    return static_cast<int>(changed.size());
}

}  // namespace

Scintillation MeasureScintillation(const solid::Solid& solid, const solid::IndexFormula& index, unsigned threads,
                                   optics::Tilt tilt, ScintillationSettings settings) {
    if (!(settings.stepDeg > 0.0) || settings.steps < 1 || settings.grid < 1 || settings.samples < 1) {
        throw std::invalid_argument("scintillation needs a step of tilt, a cell and a sample");
    }
    // The series of views: rocking about the tilt's axis, and about the other
    // axis too for the untilted stone.
    std::vector<std::vector<optics::Tilt>> series;
    const auto rock = [&](optics::TiltAxis axis) {
        std::vector<optics::Tilt> views;
        for (int k = -settings.steps; k <= settings.steps; ++k) {
            // steps 2 at 1° from tilt 0 gives −2°, −1°, 0°, 1°, 2°, the middle view being the tilt
            // itself.
            views.push_back({k == 0 ? tilt.degrees : tilt.degrees + k * settings.stepDeg, axis});
        }
        series.push_back(std::move(views));
    };
    rock(tilt.axis);
    if (tilt.degrees == 0.0) rock(tilt.axis == optics::TiltAxis::X ? optics::TiltAxis::Y : optics::TiltAxis::X);

    // One frame for every view: the largest of the series.
    std::vector<std::vector<optics::OpticalStone>> stones;
    double halfFrame = 0.0;
    for (const auto& views : series) {
        std::vector<optics::OpticalStone> prepared;
        for (const optics::Tilt& view : views) {
            prepared.push_back(optics::PrepareStone(solid, view));
            halfFrame = std::max(halfFrame, prepared.back().halfFrame);
        }
        stones.push_back(std::move(prepared));
    }

    const Lighting room = Lighting::Builtin(Rig::Room);
    const double n = solid::RefractiveIndex(index, solid::kSodiumD);
    // The area each sample point stands for: halfFrame 4 mm, grid 64 and 16 samples make a cell
    // 0.125 mm square and a point about 0.00098 mm².
    const double cellArea = std::pow(2.0 * halfFrame / settings.grid, 2) / settings.samples;
    Scintillation result;
    int changed = 0, steps = 0, views = 0;
    double contrast = 0.0, flashes = 0.0;
    std::vector<std::uint64_t> centre;
    for (std::size_t s = 0; s < stones.size(); ++s) {
        std::vector<std::uint64_t> previous;
        for (std::size_t k = 0; k < stones[s].size(); ++k) {
            // Index steps is the middle of the 2·steps + 1 views, the unrocked one.
            const bool isCentre = k == static_cast<std::size_t>(settings.steps);
            std::vector<std::uint64_t> current;
            // Reused without tracing, so it adds no contrast or flash count and does not raise
            // views.
            if (isCentre && s > 0) {
                current = centre;  // the centre view of the second series is the first series' again
            } else {
                Cells cells;
                const View view = SeeView(stones[s][k], halfFrame, n, room, settings, threads, cells);
                current = Flashes(view, settings.flashShare);
                contrast += Contrast(cells, settings.grid, room.WhiteLevel());
                flashes += static_cast<double>(current.size());
                ++views;
                if (isCentre) {
                    centre = current;
                    // Covered points times the area of a point, taken from the first series'
                    // centre view only.
                    result.areaMm2 = static_cast<double>(view.covered) * cellArea;
                }
            }
            // Each view after the first in a series is compared with the one before; steps counts
            // these comparisons.
            if (k > 0) {
                changed += ChangedFlashes(previous, current);
                ++steps;
            }
            previous = std::move(current);
        }
    }
    // Half the appear-or-vanish count per degree rocked: 12 changes over 4 steps of 1° give 1.5 a
    // degree.
    result.flashesPerDegree = 0.5 * changed / (steps * settings.stepDeg);
    // A cm² is 100 mm²: 1.5 a degree over 25 mm² gives 6; zero area gives 0.
    result.perCm2 = result.areaMm2 > 0.0 ? 100.0 * result.flashesPerDegree / result.areaMm2 : 0.0;
    // Means over the traced views only.
    result.contrast = contrast / views;
    result.flashes = flashes / views;
    return result;
}

}  // namespace cutting::host::look
