// The workbench's optics and render commands run as a user runs them, for
// tests that hold their figures and pictures to the reference tracer.
#pragma once

#include "../solid/run_command.hpp"
#include "face_up_levels.hpp"
#include "png_pixels.hpp"
#include "solid/solid.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace light_tests {

using test_support::InsideOutline;
using test_support::kLevelError;
using test_support::Radiance;

inline const std::string kLirento = LIRENTO_PATH;
inline const std::string kTavolet = TAVOLET_PATH;

// `optics PLUGIN ARGUMENTS --json`, parsed; a failed run is a test failure
// and an empty object.
nlohmann::json OpticsJson(const std::string& plugin, const std::string& arguments);

// `optics PLUGIN ARGUMENTS` as printed for a person.
host_tests::CommandResult RunOptics(const std::string& plugin, const std::string& arguments);

// `render PLUGIN ARGUMENTS` read back: the size × size face-up picture
// without its caption.
test_support::RgbPixels RenderPicture(const std::string& plugin, const std::string& arguments, int size);

// The plug-in's stone with its default parameters.
cutting::host::solid::Solid DefaultSolid(const std::string& plugin);

}  // namespace light_tests
