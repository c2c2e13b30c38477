// The light around the stone for the look view, fixed in the room whatever
// the stone's tilt, with the viewer (or the camera) straight above as the
// field places the eye. Each rig gives the radiance seen in every
// direction as three weights of a smooth red, green and blue spectrum that
// add up to a flat spectrum: a grey rig is flat, colourless light.
//
//   iso       the field's ISO dome: radiance 1 above the horizon, a black
//             head of 10° half-angle at the zenith, black below.
//   tent      a light tent: white diffuse walls (0.8) and roof (1.0) lit
//             from outside by four lamps that make brighter patches (3.0,
//             15° across, 30° up, at 45° + k·90° of azimuth), the camera's
//             dark opening at the top (12° half-angle) and a mid-grey base
//             (0.25) under the stone.
//   room      a spotlit room: dim walls (0.06) and ceiling (0.1), a dark
//             floor (0.03), the viewer's head (10°) and eight small lamps
//             (1.5° half-angle, radiance 60) at 40° and 65° of elevation.
//   overcast  the CIE standard overcast sky, radiance (1 + 2 sin(elevation))/3
//             of the zenith's, the viewer's head (10°), and the ground lit
//             by it with an albedo of 0.2.
//   FILE.hdr  an equirectangular image (Radiance .hdr, or any image
//             stb_image reads), its top row the zenith, its left edge the
//             −x direction, its linear RGB taken as radiance.
//
// Every built-in rig is mirror-symmetric about the planes x = 0 and y = 0,
// so a symmetric stone can be traced on its fundamental region under it.
#pragma once

#include "colour_matching.hpp"
#include "solid/vec3.hpp"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::look {

using solid::Vec3;

// Weights of the red, green and blue basis spectra.
using RgbWeights = std::array<double, 3>;

// The basis spectra at band k: three values ≥ 0 that add up to 1.
const std::array<double, 3>& BasisAt(int band);

enum class Rig { Iso, Tent, Room, Overcast, Image };

class Lighting {
public:
    // A built-in rig by name ("iso", "tent", "room", "overcast") or, for
    // anything else, the image file of that name. Throws
    // std::invalid_argument with a one-line message for a file that cannot
    // be read.
    static Lighting Named(const std::string& name);
    static Lighting Builtin(Rig rig);

    Rig rig() const { return rig_; }
    std::string_view Name() const { return name_; }
    bool MirrorSymmetric() const { return rig_ != Rig::Image; }

    // The radiance seen looking in unit direction d.
    RgbWeights Radiance(Vec3 d) const;
    // The same at band k of the spectrum.
    double Radiance(Vec3 d, int band) const;

    // How bright the rig's white is: the radiance a picture maps to white
    // before its highlights roll off.
    double WhiteLevel() const;

private:
    Rig rig_ = Rig::Iso;
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<const std::vector<float>> pixels_;  // linear RGB, row-major
};

// "iso, tent, room, overcast or FILE.hdr"
inline constexpr std::string_view kLightingNames = "iso, tent, room, overcast or FILE.hdr";

}  // namespace cutting::host::look
