/*
 * Traces a face-up image into a full per-pixel record. A sink writes each covered pixel's light
 * into a row-major vector sized in advance, and ScanFaceUp drives that sink.
 */
#include "face_up_image.hpp"

namespace cutting::host::optics {

double FaceUpImage::X(int column) const { return PixelCentre(column, size, halfFrame); }

// The centre is negated so that row 0 lies at +y, the top of the image.
double FaceUpImage::Y(int row) const { return -PixelCentre(row, size, halfFrame); }

namespace {

class RecordSink : public PixelSink {
public:
    explicit RecordSink(FaceUpImage& image) : image_(image) {}
    void Take(int column, int row, const PixelLight& light) override {
        image_.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image_.size) +
                      static_cast<std::size_t>(column)] = light;
    }

private:
    FaceUpImage& image_;
};

}  // namespace

FaceUpImage TraceFaceUp(const OpticalStone& stone, const FaceUpSettings& settings) {
    FaceUpImage image;
    image.size = settings.size;
    image.halfFrame = stone.halfFrame;
    // Pixels the stone does not cover are never handed over, so they keep the default PixelLight
    // from this resize.
    image.pixels.resize(static_cast<std::size_t>(settings.size) * static_cast<std::size_t>(settings.size));
    RecordSink sink(image);
    ScanFaceUp(stone, settings, sink);
    return image;
}

}  // namespace cutting::host::optics
