// The options of the look view (render --view look): lighting, samples,
// polarisation, body colour and exposure, checked and turned into the look
// tracer's request.
#pragma once

#include "light_options.hpp"
#include "look/look_trace.hpp"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace cutting::host::cli {

struct LookOptions {
    std::string lighting = "tent";
    int samples = 16;
    bool unpolarised = false;
    std::optional<std::string> colour;
    double exposure = 0.0;  // EV
};

void AddLookOptions(CLI::App& command, LookOptions& options);

// A named body colour belongs in its own material: amethyst in quartz, ruby
// in corundum. It takes that material unless the user named one or gave an
// index.
void UseColourMaterial(LightOptions& light, const LookOptions& look);

// Throws InputError with a one-line message.
look::LookRequest PlanLook(const LookOptions& options, const optics::LightRequest& light);

}  // namespace cutting::host::cli
