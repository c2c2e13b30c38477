/*
 * Builds the tilt sequence of a rocking movie, then renders one look picture per tilt through
 * RenderLook, in order, reporting progress after each frame.
 */
#include "look_movie.hpp"

#include "look_render.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace cutting::host::look {

std::vector<optics::Tilt> RockingTilts(double rockDeg, int frames) {
    if (frames < kMinRockingFrames) throw std::invalid_argument("a rocking movie needs at least 6 frames");
    if (!(rockDeg > 0.0 && rockDeg <= 45.0)) throw std::invalid_argument("the rock must lie in (0, 45] degrees");
    std::vector<optics::Tilt> tilts;
    tilts.reserve(static_cast<std::size_t>(frames));
    // The first half, rounded up, rocks about x. For example, 7 frames give 4 about x at phases 0,
    // 90, 180 and 270°, which with a 10° rock is 0, 10, 0 and −10°. The other 3 rock about y at
    // phases 0, 120 and 240°.
    const int half = (frames + 1) / 2;
    for (int i = 0; i < frames; ++i) {
        const bool aboutX = i < half;
        const int step = aboutX ? i : i - half;
        const int count = aboutX ? half : frames - half;
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(step) / static_cast<double>(count);
        double degrees = rockDeg * std::sin(phase);
        // sin(π) is not exactly 0 in floating point; snapping tiny values makes those frames
        // exactly untilted.
        if (std::abs(degrees) < 1e-12) degrees = 0.0;
        tilts.push_back({degrees, aboutX ? optics::TiltAxis::X : optics::TiltAxis::Y});
    }
    return tilts;
}

std::vector<render::RgbImage> RenderLookFrames(const solid::Solid& solid, const LookRequest& request,
                                               const std::vector<optics::Tilt>& tilts, double ev,
                                               const std::function<void(int, int)>& progress) {
    std::vector<render::RgbImage> frames;
    frames.reserve(tilts.size());
    for (const optics::Tilt& tilt : tilts) {
        // Each frame renders the whole request again, and only the tone-mapped picture is kept.
        frames.push_back(RenderLook(solid, request, tilt, ev).picture);
        if (progress) progress(static_cast<int>(frames.size()), static_cast<int>(tilts.size()));
    }
    return frames;
}

}  // namespace cutting::host::look
