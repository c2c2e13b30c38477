// Edits of a design's tiers, as a faceter makes them:
//
//   NAME:angle=DEG        "P1:angle=41deg", "2:angle=40.5" (a bare angle is in degrees)
//   NAME:distance=D       "G1:distance=1.02" (the design's unit), "G1:distance=5mm"
//   NAME:index=I,J,...    "C2:index=6,18,30,42,54,66,78,90"
//
// NAME is a tier's name as the design gives it (`n` names, or the derived
// names of a plug-in stone's design). A tier is every facet line of that
// name. An angle keeps the tier on its side of the girdle; a new index list
// makes the tier one facet line at its first line's angle and distance.
//
// After the edits, every line from the first edited one on is re-cut to its
// meet point (meet_points.hpp), the edited tiers too unless their distance
// was given; without re-meeting the other lines keep their distances.
#pragma once

#include "gemcad.hpp"
#include "meet_points.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::designs {

struct TierEdit {
    enum class Field { Angle, Distance, Index };
    std::string tier;
    Field field = Field::Angle;
    double value = 0.0;            // degrees (magnitude) or a distance in the design's unit or in mm
    bool millimetres = false;      // a distance given in mm
    std::vector<double> indices;   // for Field::Index
    std::string text;              // as given, for messages
};

// Reads one edit. Throws DesignError with a one-line message naming the
// edit for text that is not of the forms above.
TierEdit ParseTierEdit(std::string_view text);

// Applies the edits in order, then re-meets unless `meet` is false.
// `unitMm` converts distances given in mm. Throws DesignError for a tier the
// design does not have (listing those it has), a value out of range, or a
// tier that loses its meet point. `plan`, when given, is PlanMeets of the
// design before the edits.
void ApplyTierEdits(Design& design, std::span<const TierEdit> edits, bool meet, double unitMm,
                    const MeetPlan* plan = nullptr);

}  // namespace cutting::host::designs
