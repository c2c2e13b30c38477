/*
 * Describes each lighting rig as a function from a view direction to radiance, and spreads that
 * radiance over the spectral bands through three smooth basis spectra. The grey rigs derive one
 * value from the direction's height z and, for tent and room, a list of round lamps. An image rig
 * looks the direction up in an equirectangular picture held through a shared pointer, so copies of
 * a Lighting share its pixels. The per-band Radiance calls the RGB one and weights it by BasisAt,
 * whose table is built once.
 */
#include "lighting.hpp"

#include "hdr_image.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace cutting::host::look {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

struct Lamp {
    Vec3 centre;
    double cosRadius;
    double radiance;
};

// Azimuth is measured from +x towards +y and elevation up from the horizontal, giving a unit
// vector with z = sin(elevation).
Vec3 Direction(double azimuthDeg, double elevationDeg) {
    const double a = azimuthDeg * kDegree;
    const double e = elevationDeg * kDegree;
    return {std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
}

// Four lamps, or eight, placed with both mirrors of the room.
std::vector<Lamp> MirroredLamps(double azimuthDeg, double elevationDeg, double radiusDeg, double radiance) {
    std::vector<Lamp> lamps;
    // The azimuths a, 180−a, 180+a and 360−a are one lamp's reflections in the planes x = 0 and y
    // = 0, which keeps the built-in rigs mirror-symmetric. For a = 45 they are 45, 135, 225 and
    // 315.
    for (double a : {azimuthDeg, 180.0 - azimuthDeg, 180.0 + azimuthDeg, 360.0 - azimuthDeg}) {
        lamps.push_back({Direction(a, elevationDeg), std::cos(radiusDeg * kDegree), radiance});
    }
    return lamps;
}

const std::vector<Lamp>& TentLamps() {
    static const std::vector<Lamp> lamps = MirroredLamps(45.0, 30.0, 15.0, 3.0);
    return lamps;
}

const std::vector<Lamp>& RoomLamps() {
    static const std::vector<Lamp> lamps = [] {
        std::vector<Lamp> all = MirroredLamps(30.0, 40.0, 1.5, 60.0);
        for (const Lamp& lamp : MirroredLamps(75.0, 65.0, 1.5, 60.0)) all.push_back(lamp);
        return all;
    }();
    return lamps;
}

// A direction lies inside a lamp when its cosine to the lamp's centre is at least the cosine of
// the lamp's radius. The first matching lamp wins, and 0 means no lamp, so the caller falls
// through to the walls.
double LampRadiance(const std::vector<Lamp>& lamps, Vec3 d) {
    for (const Lamp& lamp : lamps) {
        if (Dot(lamp.centre, d) >= lamp.cosRadius) return lamp.radiance;
    }
    return 0.0;
}

const double kCosHead = std::cos(10.0 * kDegree);
const double kCosOpening = std::cos(12.0 * kDegree);
const double kSinRoof = std::sin(60.0 * kDegree);

double TentRadiance(Vec3 d) {
    // The order matters. Anything at or below the horizon is the base, the opening hides any lamp
    // behind it, and only then are lamps and walls checked. kSinRoof splits walls from roof at 60°
    // of elevation.
    if (d.z <= 0.0) return 0.25;
    if (d.z > kCosOpening) return 0.0;
    if (const double lamp = LampRadiance(TentLamps(), d); lamp > 0.0) return lamp;
    return d.z > kSinRoof ? 1.0 : 0.8;
}

double RoomRadiance(Vec3 d) {
    if (d.z <= 0.0) return 0.03;
    if (d.z > kCosHead) return 0.0;
    if (const double lamp = LampRadiance(RoomLamps(), d); lamp > 0.0) return lamp;
    return d.z > kSinRoof ? 0.1 : 0.06;
}

// Zenith radiance 1; the ground is lit by the whole sky, E = 7π/9, and
// reflects 0.2 of it as a diffuse surface, 0.2·E/π.
double OvercastRadiance(Vec3 d) {
    // Looking straight up (d.z = 1) gives (1 + 2)/3 = 1 and the horizon gives 1/3. The ground's
    // value is 0.2·(7/9) ≈ 0.156.
    if (d.z <= 0.0) return 0.2 * 7.0 / 9.0;
    if (d.z > kCosHead) return 0.0;
    return (1.0 + 2.0 * d.z) / 3.0;
}

std::array<std::array<double, 3>, kBands> MakeBasis() {
    // Smooth steps between blue and green at 490 nm and green and red at
    // 590 nm, each 40 nm wide: the three always add up to 1.
    const auto step = [](double nm, double edge) { return 1.0 / (1.0 + std::exp(-(nm - edge) / 10.0)); };
    std::array<std::array<double, 3>, kBands> basis{};
    for (int k = 0; k < kBands; ++k) {
        const double nm = BandWavelength(k, 0.5);
        const double aboveBlue = step(nm, 490.0);
        const double red = step(nm, 590.0);
        // red·aboveBlue + aboveBlue·(1 − red) + (1 − aboveBlue) is 1 for any values, so grey
        // weights (w, w, w) give w in every band.
        basis[static_cast<std::size_t>(k)] = {red * aboveBlue, aboveBlue * (1.0 - red), 1.0 - aboveBlue};
    }
    return basis;
}

}  // namespace

// band must lie in 0…kBands−1; it indexes the table directly.
const std::array<double, 3>& BasisAt(int band) {
    static const std::array<std::array<double, 3>, kBands> basis = MakeBasis();
    return basis[static_cast<std::size_t>(band)];
}

Lighting Lighting::Builtin(Rig rig) {
    Lighting lighting;
    lighting.rig_ = rig;
    switch (rig) {
        case Rig::Iso: lighting.name_ = "iso"; break;
        case Rig::Tent: lighting.name_ = "tent"; break;
        case Rig::Room: lighting.name_ = "room"; break;
        case Rig::Overcast: lighting.name_ = "overcast"; break;
        // Image has no built-in form; only Named builds it, from a file.
        case Rig::Image: throw std::invalid_argument("an image lighting needs its file");
    }
    return lighting;
}

Lighting Lighting::Named(const std::string& name) {
    if (name == "iso") return Builtin(Rig::Iso);
    if (name == "tent") return Builtin(Rig::Tent);
    if (name == "room") return Builtin(Rig::Room);
    if (name == "overcast") return Builtin(Rig::Overcast);
    // Any name other than the four rigs is tried as a file. A read failure is rethrown with the
    // valid names appended.
    LinearImage image;
    try {
        image = ReadLinearImage(name);
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument(std::string("unknown --lighting: ") + error.what() + "; use " +
                                    std::string(kLightingNames));
    }
    Lighting lighting;
    lighting.rig_ = Rig::Image;
    lighting.name_ = name;
    lighting.width_ = image.width;
    lighting.height_ = image.height;
    lighting.pixels_ = std::make_shared<const std::vector<float>>(std::move(image.rgb));
    return lighting;
}

RgbWeights Lighting::Radiance(Vec3 d) const {
    double grey = 0.0;
    switch (rig_) {
        case Rig::Iso: grey = d.z > 0.0 && d.z <= kCosHead ? 1.0 : 0.0; break;
        case Rig::Tent: grey = TentRadiance(d); break;
        case Rig::Room: grey = RoomRadiance(d); break;
        case Rig::Overcast: grey = OvercastRadiance(d); break;
        case Rig::Image: {
            // u runs from 0 at −x (atan2 = −π) to 1, and v from 0 at the zenith to 1 at the nadir.
            // Clamping d.z keeps acos defined when rounding pushes it past ±1, and the column and
            // row clamps catch u or v equal to 1. Negative pixel values read as 0.
            const double u = std::atan2(d.y, d.x) / (2.0 * std::numbers::pi) + 0.5;
            const double v = std::acos(std::clamp(d.z, -1.0, 1.0)) / std::numbers::pi;
            const int column = std::clamp(static_cast<int>(u * width_), 0, width_ - 1);
            const int row = std::clamp(static_cast<int>(v * height_), 0, height_ - 1);
            const float* p = pixels_->data() + (static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column)) * 3;
            return {std::max(0.0, static_cast<double>(p[0])), std::max(0.0, static_cast<double>(p[1])),
                    std::max(0.0, static_cast<double>(p[2]))};
        }
    }
    return {grey, grey, grey};
}

double Lighting::Radiance(Vec3 d, int band) const {
    const RgbWeights w = Radiance(d);
    const auto& basis = BasisAt(band);
    return w[0] * basis[0] + w[1] * basis[1] + w[2] * basis[2];
}

double Lighting::WhiteLevel() const {
    switch (rig_) {
        case Rig::Iso: return 1.0;
        case Rig::Tent: return 1.0;
        case Rig::Room: return 0.5;
        case Rig::Overcast: return 1.0;
        case Rig::Image: {
            // The mean of the image's green, as a camera's exposure meter would.
            double sum = 0.0;
            // Indices 1, 4, 7 and so on pick each pixel's green. The max with 1 avoids dividing by
            // zero for an empty image, and an all-black image falls back to a level of 1.
            for (std::size_t i = 1; i < pixels_->size(); i += 3) sum += static_cast<double>((*pixels_)[i]);
            const double mean = sum / std::max<std::size_t>(1, pixels_->size() / 3);
            return mean > 0.0 ? 2.0 * mean : 1.0;
        }
    }
    return 1.0;
}

}  // namespace cutting::host::look
