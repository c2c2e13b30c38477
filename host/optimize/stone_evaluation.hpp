// One parameter set judged and measured: the plug-in's verdict, the measures
// of its solid and, when asked, the light figures averaged over a series of
// tilts. The one evaluation the search, its confirmation and the report use.
#pragma once

#include "core/stone.hpp"
#include "optics/optical_stone.hpp"
#include "solid/solid.hpp"
#include "solid/materials.hpp"

#include <atomic>
#include <string_view>
#include <vector>

namespace cutting::host::optimize {

struct EvaluationSettings {
    solid::IndexFormula index = solid::ConstantIndex(2.41726);
    double density = solid::kDiamondDensity;  // g/cm³, for the weight
    int size = 96;                            // pixels of each face-up trace
    double headHalfAngleDeg = 10.0;
    std::vector<optics::Tilt> tilts{optics::Tilt{}};
    bool light = true;    // trace the dome at every tilt
    bool fire = false;    // and the spotlights
    bool look = false;    // and the look renderer's figures under the spotlit room (seconds a tilt)
    unsigned threads = 1;  // for the rows of each trace
    // Light followed to the end by Russian roulette, as the optics command
    // does, rather than to the deterministic 0.001 cut-off: faster, with
    // noise of a few thousandths of a point at 512 pixels and more at
    // fewer. A search, and a comparison of its start and result, needs the
    // cut-off's smooth figures.
    bool roulette = false;
    // Set by another thread to give up: the evaluation ends after the
    // current tilt and counts as not accepted.
    const std::atomic<bool>* stop = nullptr;
};

struct Evaluation {
    bool accepted = false;       // the plug-in accepts the set and its solid can be traced
    std::vector<double> figures;  // catalogue order; NaN when missing or not traced
};

// The tilts -limit..limit in steps of `step` degrees about the x axis and
// about the y axis, face-up once: 13 tilts for 30 and 10. A limit of 0 gives
// face-up alone. Throws InputError for a step that is not positive or a
// limit outside 0..80 degrees.
std::vector<optics::Tilt> TiltSeries(double limitDeg, double stepDeg);

// "30:10" (limit and step, degrees) or "0"; throws InputError.
std::vector<optics::Tilt> ParseTiltSeries(std::string_view text);

// Judges and measures `stone` as it stands. A solid that cannot be built or
// traced counts as rejected; a plug-in call that fails (PluginCallError) is thrown.
Evaluation EvaluateStone(Stone& stone, const EvaluationSettings& settings);

// Measures and traces a solid made without a plug-in (a design's). A solid
// that cannot be traced counts as rejected.
Evaluation EvaluateSolid(const solid::Solid& solid, const EvaluationSettings& settings);

}  // namespace cutting::host::optimize
