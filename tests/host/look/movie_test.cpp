// The rocking movie: its tilts, and the animated WebP read back with
// libwebp's demuxer: the requested number of frames, the first one the still
// at the same tilt, pixel for pixel.
#include "look/look_movie.hpp"
#include "look/look_render.hpp"
#include "look/webp_movie.hpp"
#include "plugin_stones.hpp"

#include <gtest/gtest.h>
#include <webp/demux.h>

#include <cmath>
#include <set>
#include <stdexcept>

namespace {

using namespace cutting::host::look;
namespace optics = cutting::host::optics;
namespace render = cutting::host::render;

// loops starts at −1, so a failed decode is distinct from the value 0 that a movie looping forever
// reports.
struct DecodedMovie {
    int width = 0, height = 0, loops = -1;
    std::vector<std::vector<std::uint8_t>> rgba;  // per frame
    std::vector<int> timestamps;
};

// Decodes every frame to RGBA at canvas size, with its timestamp, and records a test failure if
// the bytes are not a WebP animation.
DecodedMovie Decode(const std::string& bytes) {
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    EXPECT_TRUE(WebPAnimDecoderOptionsInit(&options));
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    DecodedMovie movie;
    // An empty movie is returned, so the frame-count checks fail as well.
    if (!decoder) {
        ADD_FAILURE() << "not a WebP animation";
        return movie;
    }
    WebPAnimInfo info;
    EXPECT_TRUE(WebPAnimDecoderGetInfo(decoder, &info));
    movie.width = static_cast<int>(info.canvas_width);
    movie.height = static_cast<int>(info.canvas_height);
    movie.loops = static_cast<int>(info.loop_count);
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* buffer = nullptr;
        int timestamp = 0;
        // The decoder owns the buffer and reuses it for the next frame, so each frame is copied at
        // once: width × height × 4 bytes.
        if (!WebPAnimDecoderGetNext(decoder, &buffer, &timestamp)) break;
        movie.rgba.emplace_back(buffer, buffer + static_cast<std::size_t>(movie.width) * movie.height * 4);
        movie.timestamps.push_back(timestamp);
    }
    WebPAnimDecoderDelete(decoder);
    return movie;
}

// An RGB picture of N pixels has 3N bytes and the decoded frame 4N. Pixels must match exactly and
// every alpha must be 255, so any change made in encoding fails.
bool SamePixels(const render::RgbImage& picture, const std::vector<std::uint8_t>& rgba) {
    if (rgba.size() != picture.pixels.size() / 3 * 4) return false;
    for (std::size_t p = 0; p < picture.pixels.size() / 3; ++p) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (picture.pixels[3 * p + c] != rgba[4 * p + c]) return false;
        }
        if (rgba[4 * p + 3] != 255) return false;
    }
    return true;
}

// Both axes, the full rock reached on each, the untilted stone first.
TEST(LookMovie, RocksAboutBothAxesFromFaceUp) {
    // Both odd and even frame counts are tried.
    for (const int frames : {6, 7, 8, 24}) {
        const std::vector<optics::Tilt> tilts = RockingTilts(12.0, frames);
        ASSERT_EQ(tilts.size(), static_cast<std::size_t>(frames));
        EXPECT_EQ(tilts.front().degrees, 0.0);
        EXPECT_EQ(tilts.front().axis, optics::TiltAxis::X);
        std::set<optics::TiltAxis> axes;
        for (const optics::Tilt& t : tilts) {
            axes.insert(t.axis);
            EXPECT_LE(std::abs(t.degrees), 12.0 + 1e-9);
        }
        for (std::size_t i = 1; i < tilts.size(); ++i) {  // neighbours differ, so no frame merges into another
            EXPECT_TRUE(tilts[i].degrees != tilts[i - 1].degrees || tilts[i].axis != tilts[i - 1].axis) << frames << " frames, " << i;
        }
        EXPECT_EQ(axes.size(), 2u) << frames << " frames";
    }
    // Trace for 8 frames: frames 0 to 3 rock about x (0, 12, then −12 at frame 3), and frames 4 to
    // 7 about y, with 12 at frame 5.
    const std::vector<optics::Tilt> eight = RockingTilts(12.0, 8);
    EXPECT_NEAR(eight[1].degrees, 12.0, 1e-9);   // a quarter of the way about x
    EXPECT_NEAR(eight[3].degrees, -12.0, 1e-9);
    EXPECT_NEAR(eight[5].degrees, 12.0, 1e-9);   // a quarter of the way about y
    EXPECT_EQ(eight[5].axis, optics::TiltAxis::Y);
    // Five frames, a zero amplitude and 60° are all refused.
    EXPECT_THROW(RockingTilts(12.0, 5), std::invalid_argument);
    EXPECT_THROW(RockingTilts(0.0, 8), std::invalid_argument);
    EXPECT_THROW(RockingTilts(60.0, 8), std::invalid_argument);
}

TEST(LookMovie, IsAnAnimatedWebpWhoseFirstFrameIsTheStill) {
    const auto oval = fixtures::PluginStone(LIRENTO_PATH);
    LookRequest request;
    request.size = 48;
    request.samples = 4;
    request.threads = 2;
    request.lighting = Lighting::Builtin(Rig::Room);
    const int frames = 6;
    const std::vector<render::RgbImage> pictures = RenderLookFrames(oval, request, RockingTilts(10.0, frames));
    // Each frame lasts 80 ms.
    const DecodedMovie movie = Decode(EncodeAnimatedWebp(pictures, 80));
    EXPECT_EQ(movie.width, 48);
    EXPECT_EQ(movie.height, 48);
    // A loop count of 0 means the movie repeats forever.
    EXPECT_EQ(movie.loops, 0);
    ASSERT_EQ(movie.rgba.size(), static_cast<std::size_t>(frames));
    // The timestamp libwebp reports marks each frame's end, so six frames of 80 ms end at 480.
    EXPECT_EQ(movie.timestamps.back(), frames * 80);
    // The still is rendered with no tilt, matching the movie's first tilt.
    const render::RgbImage still = RenderLook(oval, request, {}).picture;
    EXPECT_TRUE(SamePixels(still, movie.rgba.front()));
    for (int i = 0; i < frames; ++i) EXPECT_TRUE(SamePixels(pictures[static_cast<std::size_t>(i)], movie.rgba[static_cast<std::size_t>(i)])) << i;
    // Frame 1 is tilted, so it must differ from the still.
    EXPECT_FALSE(SamePixels(still, movie.rgba[1]));  // the stone moves
}

TEST(LookMovie, RefusesFramesItCannotEncode) {
    // The refused inputs are: no frames, frames of different sizes (4 × 4 and 5 × 4), a zero frame
    // time, and an empty picture.
    EXPECT_THROW(EncodeAnimatedWebp({}, 80), std::invalid_argument);
    const render::RgbImage a(4, 4, {1, 2, 3}), b(5, 4, {1, 2, 3});
    EXPECT_THROW(EncodeAnimatedWebp({a, b}, 80), std::invalid_argument);
    EXPECT_THROW(EncodeAnimatedWebp({a}, 0), std::invalid_argument);
    EXPECT_THROW(EncodeAnimatedWebp({render::RgbImage()}, 80), std::invalid_argument);
}

}  // namespace
