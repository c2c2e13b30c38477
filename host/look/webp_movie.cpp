/*
 * Packs same-sized RGB frames into a looping, lossless animated WebP held in memory. After the
 * inputs are checked, one animation encoder and one lossless config serve every frame. Each frame
 * is imported into a short-lived WebP picture and added at a timestamp that advances by frameMs. A
 * null frame then closes the timeline, and the bytes are assembled. The RAII wrappers free the
 * encoder and each picture on every exit, throws included.
 */
#include "webp_movie.hpp"

#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>
#include <stdexcept>

namespace cutting::host::look {

namespace {

// Lets unique_ptr free the encoder when any later step throws.
struct EncoderDeleter {
    void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

// Owns one frame's WebPPicture, and the destructor frees what the import allocated even when
// adding the frame throws. Copying is deleted so that buffer is never freed twice.
struct PictureGuard {
    WebPPicture picture{};
    PictureGuard() {
        if (!WebPPictureInit(&picture)) throw std::runtime_error("libwebp: version mismatch");
    }
    ~PictureGuard() { WebPPictureFree(&picture); }
    PictureGuard(const PictureGuard&) = delete;
    PictureGuard& operator=(const PictureGuard&) = delete;
};

}  // namespace

std::string EncodeAnimatedWebp(const std::vector<render::RgbImage>& frames, int frameMs) {
    if (frames.empty()) throw std::invalid_argument("a movie needs at least one frame");
    if (frameMs < 1) throw std::invalid_argument("a frame must last at least 1 ms");
    const int width = frames.front().width;
    const int height = frames.front().height;
    if (width < 1 || height < 1 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
        throw std::invalid_argument("the frames' size does not fit a WebP picture");
    }
    for (const render::RgbImage& frame : frames) {
        if (frame.width != width || frame.height != height) {
            throw std::invalid_argument("the frames of a movie must all have one size");
        }
    }
    WebPAnimEncoderOptions animOptions;
    if (!WebPAnimEncoderOptionsInit(&animOptions)) throw std::runtime_error("libwebp: version mismatch");
    animOptions.anim_params.loop_count = 0;  // forever
    std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(WebPAnimEncoderNew(width, height, &animOptions));
    if (!encoder) throw std::runtime_error("libwebp: cannot start an animation");

    WebPConfig config;
    if (!WebPConfigInit(&config)) throw std::runtime_error("libwebp: version mismatch");
    config.lossless = 1;  // the frames are the stills, pixel for pixel
    config.quality = 50;  // lossless: effort, not loss
    config.method = 2;
    if (!WebPValidateConfig(&config)) throw std::runtime_error("libwebp: invalid encoder settings");

    int timestamp = 0;
    for (const render::RgbImage& frame : frames) {
        PictureGuard guard;
        guard.picture.use_argb = 1;
        guard.picture.width = width;
        guard.picture.height = height;
        // The stride of width × 3 bytes reads frame.pixels as tightly packed RGB, one row after
        // another.
        if (!WebPPictureImportRGB(&guard.picture, frame.pixels.data(), width * 3)) {
            throw std::runtime_error("libwebp: out of memory");
        }
        // Frame k starts at k × frameMs: three frames of 100 ms start at 0, 100 and 200.
        if (!WebPAnimEncoderAdd(encoder.get(), &guard.picture, timestamp, &config)) {
            throw std::runtime_error(std::string("libwebp: ") + WebPAnimEncoderGetError(encoder.get()));
        }
        timestamp += frameMs;
    }
    // The null picture at the final timestamp (300 in that example) ends the timeline and gives
    // the last frame its duration.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr)) {
        throw std::runtime_error(std::string("libwebp: ") + WebPAnimEncoderGetError(encoder.get()));
    }
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data)) {
        throw std::runtime_error(std::string("libwebp: ") + WebPAnimEncoderGetError(encoder.get()));
    }
    // The bytes are copied out before WebPDataClear releases libwebp's buffer.
    std::string bytes(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    return bytes;
}

}  // namespace cutting::host::look
