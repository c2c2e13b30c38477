#include "face_up_views.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace cutting::host::render {

namespace {

std::uint8_t Level(double value) {
    // sRGB-like gamma, so that mid radiance reads as mid grey.
    const double v = std::clamp(value, 0.0, 1.0);
    return static_cast<std::uint8_t>(std::lround(255.0 * std::pow(v, 1.0 / 2.2)));
}

double Returned(const optics::PixelLight& p, optics::SkyModel sky) {
    switch (sky) {
        case optics::SkyModel::Iso: return p.iso;
        case optics::SkyModel::Cos: return p.cos;
        case optics::SkyModel::Sc2: return p.sc2;
    }
    return 0.0;
}

Rgb PixelColour(const optics::LightResult& light, std::size_t i, View view, optics::SkyModel sky) {
    const optics::PixelLight& p = light.dome.pixels[i];
    switch (view) {
        case View::Light: {
            const std::uint8_t g = Level(Returned(p, sky));
            return {g, g, g};
        }
        case View::Colour:
            return {Level(light.red->pixels[i].spot), Level(light.green->pixels[i].spot),
                    Level(light.blue->pixels[i].spot)};
        case View::Angle:
            return {Level(p.mid), Level(p.low), Level(p.high + p.head)};
        case View::Leak: {
            const double g = std::pow(std::clamp(Returned(p, sky), 0.0, 1.0), 1.0 / 2.2);
            const double leak = std::clamp(p.leak, 0.0, 1.0);
            const double lift = std::pow(leak, 0.5);
            return {static_cast<std::uint8_t>(std::lround(255.0 * std::min(1.0, g * (1.0 - lift) + lift))),
                    static_cast<std::uint8_t>(std::lround(255.0 * g * (1.0 - lift))),
                    static_cast<std::uint8_t>(std::lround(255.0 * g * (1.0 - lift)))};
        }
    }
    return {};
}

}  // namespace

std::optional<View> ViewNamed(std::string_view name) {
    if (name == "light") return View::Light;
    if (name == "colour" || name == "color") return View::Colour;
    if (name == "angle") return View::Angle;
    if (name == "leak") return View::Leak;
    return std::nullopt;
}

std::string_view ViewName(View view) {
    switch (view) {
        case View::Light: return "light";
        case View::Colour: return "colour";
        case View::Angle: return "angle";
        case View::Leak: return "leak";
    }
    return "";
}

RgbImage RenderView(const optics::LightResult& light, View view, optics::SkyModel sky) {
    if (view == View::Colour && (!light.red || !light.green || !light.blue)) {
        throw std::logic_error("the colour view needs the spotlight traces");
    }
    const int size = light.dome.size;
    RgbImage image(size, size, kOutside);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(size) +
                                  static_cast<std::size_t>(column);
            if (!light.dome.pixels[i].inside) continue;
            image.Set(column, row, PixelColour(light, i, view, sky));
        }
    }
    return image;
}

}  // namespace cutting::host::render
