// What the pictures of a face-up trace need, one byte a pixel for each
// plane: levels with an sRGB-like gamma (mid radiance reads as mid grey),
// row-major like the image, row 0 at the top (+y).
#pragma once

#include "face_up_scan.hpp"

#include <cstdint>
#include <vector>

namespace cutting::host::optics {

// 0…1 as a level 0…255 with gamma 1/2.2.
std::uint8_t GammaLevel(double value);

struct LightViews {
    int size = 0;
    std::vector<std::uint8_t> covered;            // 1 where the pixel's ray meets the stone
    std::vector<std::uint8_t> iso, cos, sc2;      // returned radiance under each dome sky
    std::vector<std::uint8_t> low, mid, highHead; // returned ISO weight from below 45°, 45–75°, above 75° or the head
    std::vector<std::uint8_t> leak;               // 255·√(weight lost below the horizon)
    std::vector<std::uint8_t> red, green, blue;   // the spotlight traces, with the colour view only

    explicit LightViews(int imageSize = 0);
    std::size_t Index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column);
    }
};

// Writes the dome trace's planes.
class DomeViewSink : public PixelSink {
public:
    explicit DomeViewSink(LightViews& views) : views_(views) {}
    void Take(int column, int row, const PixelLight& light) override;

private:
    LightViews& views_;
};

// Takes one spotlight trace: writes its level plane when given one, keeps
// its radiance as floats when given a plane for them, and adds
// |spot − against| to each row's sum when given a plane to compare with.
class SpotSink : public PixelSink {
public:
    SpotSink(int size, std::vector<std::uint8_t>* levels, std::vector<float>* keep, const std::vector<float>* against);
    void Take(int column, int row, const PixelLight& light) override;
    // Mean |spot − against| over the covered pixels, %.
    double MeanDifference() const;

private:
    int size_;
    std::vector<std::uint8_t>* levels_;
    std::vector<float>* keep_;
    const std::vector<float>* against_;
    std::vector<double> rowDifference_;
    std::vector<std::size_t> rowCount_;
};

}  // namespace cutting::host::optics
