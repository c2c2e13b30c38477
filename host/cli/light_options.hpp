// The options the light commands share (optics, render): the material and
// its index, the wavelength, image size, head, depth, tilts, threads,
// symmetry and fire, checked and turned into the trace's request.
#pragma once

#include "evaluate/material_choice.hpp"
#include "optics/light_trace.hpp"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::cli {

struct LightOptions {
    std::optional<std::string> material;
    std::optional<double> ri;
    std::optional<double> dispersion;
    std::optional<std::string> wavelength;  // "589.3", "589.3nm"
    int size = 512;
    std::string head = "10";
    std::optional<int> depth;  // none: followed until the weight cut-off
    std::optional<std::string> tilt;  // "10", "10deg"
    std::optional<std::string> tiltAxis;  // x, y; for --tilts also both
    std::optional<std::string> tilts;  // FROM:TO:STEP
    unsigned threads = 0;
    bool noSymmetry = false;
    bool noFire = false;
};

void AddLightOptions(CLI::App& command, LightOptions& options, int defaultSize);

struct LightPlan {
    MaterialChoice material;
    optics::LightRequest request;      // tilt left at 0
    std::vector<optics::Tilt> tilts;   // one or more
    bool series = false;               // --tilts was given
    bool converged = true;             // no --depth: light followed until the weight cut-off
};

// Checks every value and throws InputError with a one-line message naming
// what is wrong: sizes outside 16…4096, a head outside 0…89°, tilts outside
// −89…89°, a depth outside 1…1000, an index of 1 or less, an unknown
// material.
LightPlan PlanLight(const LightOptions& options);

// A design file carries its own refractive index: it holds unless the user
// named a material or an index; a catalogue material with that index at
// 589.3 nm (within 0.005) lends its dispersion.
void UseDesignIndex(LightPlan& plan, const LightOptions& options, double designIndex);

}  // namespace cutting::host::cli
