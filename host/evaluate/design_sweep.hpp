// A sweep over a design's tiers: each axis a tier's angle or distance,
// typed "tier P1:angle=39deg:43deg:50" (or without the word "tier"), every
// cell the design with both edits made and the later tiers re-met. A cell
// is accepted when every tier still meets and still cuts a facet.
#pragma once

#include "designs/gemcad.hpp"
#include "designs/tier_edit.hpp"
#include "evaluate/sweep_run.hpp"
#include "export/sweep_map.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host {

struct DesignSweepAxis {
    std::string tier;
    designs::TierEdit::Field field = designs::TierEdit::Field::Angle;
    double from = 0.0;  // degrees, or a distance in the design's unit or mm
    double to = 0.0;
    bool millimetres = false;
    int count = 0;
    std::string text;   // as typed

    double ValueAt(int i) const;
};

// Whether an axis names a tier rather than a plug-in's parameter: it starts
// with "tier ".
bool IsTierAxis(std::string_view text);

// Parses "tier NAME:angle=FROM:TO:N" or "tier NAME:distance=FROM:TO:N";
// FROM and TO take units as --tier does. Throws InputError.
DesignSweepAxis ParseDesignSweepAxis(std::string_view text);

// Sweeps the two axes over `design` on `threads` threads. Throws InputError
// for a tier the design does not have.
exporter::SweepMap RunDesignSweep(const designs::Design& design, const std::string& title, const DesignSweepAxis& x,
                                  const DesignSweepAxis& y, const std::optional<SweepShade>& shade, unsigned threads,
                                  const SweepProgress& progress = {});

}  // namespace cutting::host
