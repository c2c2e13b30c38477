// The picture of an optimisation: the start and the result side by side,
// each with its face-up view under the uniform sky and its figures.
#pragma once

#include "optics/light_trace.hpp"
#include "optimize_run.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cutting::host::optimize {

// The face-up dome trace of the base stone with `values` written, at the
// settings' size and face-up; nullopt when the plug-in rejects the set.
std::optional<optics::LightResult> FaceUpView(const Stone& base, const std::vector<VariedParameter>& varied,
                                             const std::vector<double>& values, const EvaluationSettings& settings);

// The whole SVG document; `title` heads it ("Lirento.P24C32").
std::string DrawReportSvg(const OptimizeReport& report, const std::string& title,
                          const std::optional<optics::LightResult>& before,
                          const std::optional<optics::LightResult>& after);

}  // namespace cutting::host::optimize
