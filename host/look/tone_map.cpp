/*
 * Turns the look tracer's XYZ light into display colours or linear floats. Both paths scale by
 * 2^ev over the image's white level and convert to linear sRGB. LinearRgb then only clamps
 * negatives to zero, while ToneMap and DisplayColour also apply the shoulder and the sRGB curve to
 * reach 8 bits.
 */
#include "tone_map.hpp"

#include <algorithm>
#include <cmath>

namespace cutting::host::look {

namespace {

// Below this the shoulder is the identity; the exponential above it starts with slope 1, so the
// curve has no kink at the knee.
constexpr double kKnee = 0.8;

std::uint8_t Level(double linear) {
    // Out-of-gamut negatives become 0 before the shoulder, which keeps every value below 1: linear
    // 3.0 gives 0.8 + 0.2·(1 − e^−11) ≈ 0.99997.
    return static_cast<std::uint8_t>(std::lround(255.0 * EncodeSrgb(Shoulder(std::max(0.0, linear)))));
}

}  // namespace

double Shoulder(double linear) {
    if (linear <= kKnee) return linear;
    return kKnee + (1.0 - kKnee) * (1.0 - std::exp(-(linear - kKnee) / (1.0 - kKnee)));
}

render::Rgb DisplayColour(Xyz xyz, double scale) {
    const auto rgb = LinearSrgb(scale * xyz);
    return {Level(rgb[0]), Level(rgb[1]), Level(rgb[2])};
}

render::RgbImage ToneMap(const LookImage& image, double ev) {
    // With ev = 1 the light is doubled, so the rig's white reaches linear 2 before the shoulder.
    const double scale = std::exp2(ev) / image.whiteLevel;
    render::RgbImage picture(image.size, image.size, {});
    for (int row = 0; row < image.size; ++row) {
        for (int column = 0; column < image.size; ++column) {
            picture.Set(column, row, DisplayColour(image.Colour(image.Index(column, row)), scale));
        }
    }
    return picture;
}

std::vector<float> LinearRgb(const LookImage& image, double ev) {
    const double scale = std::exp2(ev) / image.whiteLevel;
    std::vector<float> out;
    // One float triple per entry of image.stone, in that order, with no shoulder: values above 1
    // are kept.
    out.reserve(image.stone.size() * 3);
    for (std::size_t i = 0; i < image.stone.size(); ++i) {
        for (double channel : LinearSrgb(scale * image.Colour(i))) out.push_back(static_cast<float>(std::max(0.0, channel)));
    }
    return out;
}

}  // namespace cutting::host::look
