/*
 * Turns a face-up trace's stored one-byte channels into an RGB picture for a named view. Pixels
 * the trace marks as covered get a colour from the view and sky, and all others keep the outside
 * colour. ViewNamed and ViewName map between views and their names.
 */
#include "face_up_views.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace cutting::host::render {

namespace {

// Picks the grey level channel for the chosen sky. The line after the switch is reached only for a
// value outside the enum.
const std::vector<std::uint8_t>& Returned(const optics::LightViews& views, optics::SkyModel sky) {
    switch (sky) {
        case optics::SkyModel::Iso: return views.iso;
        case optics::SkyModel::Cos: return views.cos;
        case optics::SkyModel::Sc2: return views.sc2;
    }
    return views.iso;
}

Rgb PixelColour(const optics::LightViews& views, std::size_t i, View view, optics::SkyModel sky) {
    switch (view) {
        case View::Light: {
            const std::uint8_t g = Returned(views, sky)[i];
            return {g, g, g};
        }
        case View::Colour:
            return {views.red[i], views.green[i], views.blue[i]};
        case View::Angle:
            // Angle channels map mid to red, low to green and high-with-head to blue.
            return {views.mid[i], views.low[i], views.highHead[i]};
        case View::Leak: {
            // Leak moves the grey level toward pure red by the leak level. With g = 0.5 and lift =
            // 0.5, red = min(1, 0.25 + 0.5) gives 191, and green and blue 0.25 give 64.
            const double g = Returned(views, sky)[i] / 255.0;
            const double lift = views.leak[i] / 255.0;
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
    // Both spellings are accepted, but ViewName always gives "colour".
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
    // Thrown as logic_error because this depends on how the caller traced, not on user input.
    if (!light.views) throw std::logic_error("the pictures need a trace that keeps its views");
    const optics::LightViews& views = *light.views;
    if (view == View::Colour && (views.red.empty() || views.green.empty() || views.blue.empty())) {
        throw std::logic_error("the colour view needs the spotlight traces");
    }
    const int size = views.size;
    RgbImage image(size, size, kOutside);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const std::size_t i = views.Index(column, row);
            // Uncovered pixels keep the outside colour set at construction.
            if (views.covered[i] == 0) continue;
            image.Set(column, row, PixelColour(views, i, view, sky));
        }
    }
    return image;
}

}  // namespace cutting::host::render
