/*
 * Filters and sorts library designs by shape, text and numeric field ranges. FindDesigns first
 * checks every field named in the ranges and the sort. It then loads either all designs or the
 * ranking stored for figuresKey, keeps those Matches accepts, and sorts them stably. FieldValue
 * reads a measure by name from the summary, otherwise a numeric entry in the design's figures.
 * Figure fields are allowed only when a figures key is given.
 */
#include "library_find.hpp"

#include "library_error.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace cutting::host::library {

namespace {

const std::vector<std::string> kFigureFields = {"iso",     "cos",  "sc2",     "table-iso", "table-cos", "table-sc2",
                                                "leakage", "head", "dropped", "bow-tie",   "fire"};

// Casting through unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string KnownFields() {
    std::string fields = "title";
    for (const std::string& field : MeasureFields()) fields += ", " + field;
    for (const std::string& field : kFigureFields) fields += ", " + field;
    return fields;
}

// Measure fields always pass, and figure fields pass only with a figures key. Any other name,
// including "title" in a range, throws with the list of known fields.
void CheckField(const std::string& field, const FindQuery& query) {
    const auto& measures = MeasureFields();
    if (std::find(measures.begin(), measures.end(), field) != measures.end()) return;
    if (IsFigureField(field)) {
        if (query.figuresKey.empty()) {
            throw LibraryError(fmt::format("the figure '{}' needs the material the designs were ranked for", field));
        }
        return;
    }
    throw LibraryError(fmt::format("unknown field '{}': use {}", field, KnownFields()));
}

// An empty end means the range is open on that side. The whole text must parse as a finite number,
// so "1.2x", "inf" and "nan" all throw, as does a leading '+' or space, which from_chars does not
// accept.
std::optional<double> ParseEnd(std::string_view text, const std::string& range) {
    if (text.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        throw LibraryError(fmt::format("range '{}' is not FIELD=FROM:TO", range));
    }
    return value;
}

bool Matches(const RankedDesign& design, const FindQuery& query, const std::string& lowerText) {
    const DesignSummary& s = design.design.summary;
    // The shape is compared without regard to case, against the lowercase class names that
    // SummariseDesign gives.
    if (!query.shape.empty() && Lower(query.shape) != s.shape) return false;
    // The text matches a substring of the title or of any designer line, ignoring case.
    if (!lowerText.empty()) {
        bool found = Lower(s.title).find(lowerText) != std::string::npos;
        for (const std::string& line : s.designers) found = found || Lower(line).find(lowerText) != std::string::npos;
        if (!found) return false;
    }
    for (const FieldRange& range : query.ranges) {
        const std::optional<double> value = FieldValue(design, range.field);
        // A design without the field fails every range on it, even an open one such as "table=:".
        if (!value) return false;
        if (range.from && *value < *range.from) return false;
        if (range.to && *value > *range.to) return false;
    }
    return true;
}

}  // namespace

// "title" is absent because only the sort handles it.
const std::vector<std::string>& MeasureFields() {
    static const std::vector<std::string> fields = {"lw",    "index", "facets", "tiers",    "gear",  "symmetry",
                                                    "depth", "table", "crown",  "pavilion", "vol-w3"};
    return fields;
}

bool IsFigureField(const std::string& field) {
    return std::find(kFigureFields.begin(), kFigureFields.end(), field) != kFigureFields.end();
}

std::optional<double> FieldValue(const RankedDesign& design, const std::string& field) {
    const DesignSummary& s = design.design.summary;
    if (field == "lw") return s.lengthToWidth;
    if (field == "index") return s.refractiveIndex;
    if (field == "facets") return s.facets;
    if (field == "tiers") return s.tiers;
    if (field == "gear") return s.gear;
    if (field == "symmetry") return s.symmetry;
    if (field == "depth") return s.depthPct;
    if (field == "table") return s.tablePct;
    if (field == "crown") return s.crownDeg;
    if (field == "pavilion") return s.pavilionDeg;
    if (field == "vol-w3") return s.volumePerWidthCubed;
    // Only a numeric entry in the figures counts; any other kind of entry gives nullopt.
    if (design.figures && design.figures->contains(field) && (*design.figures)[field].is_number()) {
        return (*design.figures)[field].get<double>();
    }
    return std::nullopt;
}

FieldRange ParseRange(const std::string& text) {
    const std::size_t equals = text.find('=');
    // The colon is searched for from the '=' onward. Example: "depth=55:62" gives field depth,
    // from 55 and to 62; "depth=:62" leaves `from` unset.
    const std::size_t colon = text.find(':', equals == std::string::npos ? 0 : equals);
    if (equals == std::string::npos || colon == std::string::npos) {
        throw LibraryError(fmt::format("range '{}' is not FIELD=FROM:TO", text));
    }
    FieldRange range;
    // Only the field name is lowercased, so "Depth" works too.
    range.field = Lower(text.substr(0, equals));
    range.from = ParseEnd(std::string_view(text).substr(equals + 1, colon - equals - 1), text);
    range.to = ParseEnd(std::string_view(text).substr(colon + 1), text);
    return range;
}

std::vector<RankedDesign> FindDesigns(Library& library, const FindQuery& query) {
    // The fields are checked before any designs are loaded, so a bad query throws without reading
    // the library.
    for (const FieldRange& range : query.ranges) CheckField(range.field, query);
    if (query.sort != "title") CheckField(query.sort, query);

    std::vector<RankedDesign> all;
    if (query.figuresKey.empty()) {
        for (DesignEntry& entry : library.Designs()) all.push_back({std::move(entry), std::nullopt, ""});
    } else {
        all = Ranking(library, query.figuresKey);
    }
    const std::string lowerText = Lower(query.text);
    std::vector<RankedDesign> found;
    for (RankedDesign& design : all) {
        if (Matches(design, query, lowerText)) found.push_back(std::move(design));
    }
    // Designs without the sort's value go last, whatever the direction.
    std::stable_sort(found.begin(), found.end(), [&](const RankedDesign& a, const RankedDesign& b) {
        if (query.sort == "title") {
            const std::string ta = Lower(a.design.summary.title), tb = Lower(b.design.summary.title);
            // Titles are compared lowercased; equal titles keep their library order because the
            // sort is stable.
            return query.descending ? tb < ta : ta < tb;
        }
        const auto va = FieldValue(a, query.sort), vb = FieldValue(b, query.sort);
        // Whatever the direction, a design with a value sorts before one without, and two designs
        // without a value compare equal and keep their order.
        if (!va || !vb) return va.has_value() && !vb.has_value();
        return query.descending ? *vb < *va : *va < *vb;
    });
    return found;
}

}  // namespace cutting::host::library
