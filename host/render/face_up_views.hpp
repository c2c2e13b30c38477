// Pictures of a face-up trace:
//   light   grey levels of the returned radiance under the chosen dome sky;
//   colour  650, 550 and 475 nm under the spotlight sky as red, green and
//           blue: the stone's fire;
//   angle   where the returned light came from: green below 45° of
//           elevation, red 45–75°, blue above 75° and the head, black leakage;
//   leak    the light view with the light lost below the horizon in red.
// Outside the stone the picture is a dark slate, so that black reads as
// light lost.
#pragma once

#include "optics/light_trace.hpp"
#include "optics/sky.hpp"
#include "rgb_image.hpp"

#include <optional>
#include <string_view>

namespace cutting::host::render {

enum class View { Light, Colour, Angle, Leak };

// The view named "light", "colour" (or "color"), "angle" or "leak".
std::optional<View> ViewNamed(std::string_view name);
std::string_view ViewName(View view);
inline constexpr std::string_view kViewNames = "light, colour, angle, leak";

inline constexpr Rgb kOutside{38, 44, 58};

// The view as a size × size picture, from the trace's one-byte levels. The
// colour view needs a trace made with `colour` set.
RgbImage RenderView(const optics::LightResult& light, View view, optics::SkyModel sky);

}  // namespace cutting::host::render
