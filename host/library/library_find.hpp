// `library find`: designs filtered by text in their titles, shape class and
// ranges of any measure or figure, sorted by any of them.
#pragma once

#include "library_rank.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cutting::host::library {

struct FieldRange {
    std::string field;
    std::optional<double> from;  // inclusive
    std::optional<double> to;    // inclusive
};

struct FindQuery {
    std::string text;     // in the title or designer lines, any case
    std::string shape;    // a shape class; empty: any
    std::vector<FieldRange> ranges;
    std::string sort = "title";  // a field, or "title"
    bool descending = false;
    std::string figuresKey;      // rank settings whose figures filter and sort; empty: none
};

// The numeric fields: lw, index, facets, tiers, gear, symmetry, depth,
// table, crown, pavilion, vol-w3, and the figures (iso, cos, sc2,
// table-iso, …, fire) under a rank's settings.
const std::vector<std::string>& MeasureFields();
bool IsFigureField(const std::string& field);

// The value of `field` for a design (and its figures); none when it has no
// such measure or figure.
std::optional<double> FieldValue(const RankedDesign& design, const std::string& field);

// "FIELD=FROM:TO" with either end left open ("lw=1.2:1.4", "crown=:5",
// "iso=40:"). Throws LibraryError naming the valid fields.
FieldRange ParseRange(const std::string& text);

// Throws LibraryError for an unknown field, or a figure without settings.
std::vector<RankedDesign> FindDesigns(Library& library, const FindQuery& query);

}  // namespace cutting::host::library
