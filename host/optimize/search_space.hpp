// The parameters a search may change and their bounds: typed as
// "crown-angle" or "table=50%:65%" (KEY as --set takes it, LOW:HIGH with
// units), or by default every parameter that is not derived from others,
// except the diameter, the ratio, the girdle and the culet offsets. Bounds not typed are found along each
// parameter's axis through the start: the range where the plug-in accepts.
#pragma once

#include "core/plugin.hpp"
#include "core/stone.hpp"

#include <atomic>
#include <string>
#include <vector>

namespace cutting::host::optimize {

struct VariedParameter {
    ParameterInfo parameter;
    double low = 0.0;   // in the plug-in's unit
    double high = 0.0;
    bool boundsTyped = false;
};

// Parses every "KEY" or "KEY=LOW:HIGH"; throws InputError for an unknown
// key (listing the valid ones), a malformed value, LOW above or equal to
// HIGH, or a key given twice.
std::vector<VariedParameter> ParseVaried(const Cutting& cutting, const std::vector<std::string>& texts);

// The default: every parameter except the diameter, the ratio, the girdle's
// thickness, the culet offsets (the designer's choices, kept as they are
// unless named) and the ones the workbench knows to be derived (heights,
// total heights, the second diameter, the star facets).
std::vector<VariedParameter> DefaultVaried(const Cutting& cutting);

// Fills in the bounds not typed: the span of values the plug-in accepts
// along the parameter's axis through `start` (within the unit's natural
// range: 0.5 to 89.5 degrees, -100 to 100 %, ...), widened to include the
// start. A parameter without any accepted value keeps its natural range.
// Each probe is a plug-in call, some hundreds per parameter: `stop`, when
// set, ends the probing at once and leaves the bounds not yet found as
// they were.
void FindBounds(const Stone& start, std::vector<VariedParameter>& varied, const std::atomic<bool>* stop = nullptr);

// Writes `values` (the plug-in's unit, varied order) into `stone` in order;
// false when the plug-in refuses a write.
bool WriteValues(Stone& stone, const std::vector<VariedParameter>& varied, const std::vector<double>& values);

// The varied parameters' current values, in varied order.
std::vector<double> ReadValues(const Stone& stone, const std::vector<VariedParameter>& varied);

}  // namespace cutting::host::optimize
