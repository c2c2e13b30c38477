// A library file's bytes read as a design, through the one reader every
// front end uses, and what the library records of it: titles, designer
// lines, gear, symmetry, index, facet and tier counts, the measures, the
// shape class and a face-up thumbnail.
#pragma once

#include "designs/design_text.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::library {

// What the library keeps of a design, besides its bytes.
struct DesignSummary {
    std::string title;                   // the first title line, else the file's stem
    std::vector<std::string> designers;  // the further title lines
    int gear = 0;
    int symmetry = 1;
    bool mirror = false;
    double refractiveIndex = 0.0;
    int facets = 0;  // facets cut
    int tiers = 0;   // facet lines
    std::string shape;  // round, square, oval, rectangle, marquise, pear, triangle, other
    double lengthToWidth = 0.0;
    double depthPct = 0.0;  // total depth, % of the width
    std::optional<double> tablePct;
    std::optional<double> crownDeg;
    std::optional<double> pavilionDeg;
    double volumePerWidthCubed = 0.0;  // Vol/W³
};

// The design in `bytes`. `source` names the file in messages; its stem
// titles a design without title lines. Throws DesignError with the
// reader's one-line message.
designs::OpenedDesign ReadDesignBytes(std::string_view bytes, const std::string& source);

// The summary of a design read by ReadDesignBytes.
DesignSummary SummariseDesign(const designs::OpenedDesign& design);

// The face-up light view of the design in its own index, `size` pixels
// square, as PNG bytes; empty when the trace fails.
std::string ThumbnailPng(const designs::OpenedDesign& design, int size);

inline constexpr int kThumbnailSize = 96;

}  // namespace cutting::host::library
