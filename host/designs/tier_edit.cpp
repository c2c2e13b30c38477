/*
 * Parses tier edits of the form NAME:angle=, NAME:distance= or NAME:index=, and applies them to
 * every line whose name matches. ApplyTierEdits takes the meet and outer points from the design
 * before any change, either from a passed MeetPlan or by computing one. It then applies each edit
 * in turn and moves turned tiers without a meet point so that they still reach their outer point.
 * Lines merged away by index edits are dropped and the meets renumbered, and Remeet re-cuts the
 * lines from the first edited one on. Lines given an explicit distance are kept as given.
 */
#include "tier_edit.hpp"

#include "design_error.hpp"
#include "facet_analysis.hpp"
#include "meet_points.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace cutting::host::designs {

namespace {

// Only spaces and tabs are trimmed.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

[[noreturn]] void Malformed(std::string_view edit, std::string_view why) {
    throw DesignError(fmt::format("cannot read the tier edit '{}': {}", edit, why));
}

double Number(std::string_view edit, std::string_view token) {
    token = Trim(token);
    // std::from_chars accepts no leading '+', so it is dropped here; "+1.5" reads 1.5.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The whole token must be consumed and the value finite: "1.5x" and "inf" both fail.
    if (token.empty() || error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
        Malformed(edit, fmt::format("'{}' is not a number", token));
    return value;
}

// The value's text without a unit it may end in, and whether it did.
std::string_view StripUnit(std::string_view value, std::initializer_list<std::string_view> units, bool& had) {
    // Removes the first listed unit the text ends with; spaces left before the unit are trimmed
    // later by Number, so "41 deg" reads 41.
    value = Trim(value);
    for (std::string_view unit : units) {
        if (EndsWith(value, unit)) {
            had = true;
            return value.substr(0, value.size() - unit.size());
        }
    }
    had = false;
    return value;
}

// A name matches the whole line name or any slash-separated part of it, e.g. "P1/P2" matches "P1"
// and "P2".
bool NameMatches(const FacetLine& line, std::string_view name) {
    if (line.name == name) return true;
    std::string_view rest = line.name;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        if (rest.substr(0, slash) == name) return true;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return false;
}

std::vector<std::size_t> TierLines(const Design& design, const TierEdit& edit) {
    std::vector<std::size_t> lines;
    for (std::size_t l = 0; l < design.facets.size(); ++l)
        if (NameMatches(design.facets[l], edit.tier)) lines.push_back(l);
    if (!lines.empty()) return lines;
    std::vector<std::string> names;
    for (const FacetLine& line : design.facets)
        if (!line.name.empty() && std::find(names.begin(), names.end(), line.name) == names.end()) names.push_back(line.name);
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    // The error lists the design's distinct non-empty names to help choose one.
    throw DesignError(fmt::format("the tier edit '{}' names no tier of the design ({})", edit.text,
                                  list.empty() ? "its tiers have no names" : "its tiers: " + list));
}

}  // namespace

TierEdit ParseTierEdit(std::string_view text) {
    TierEdit edit;
    edit.text = std::string(Trim(text));
    const std::string_view whole = edit.text;
    struct Field {
        std::string_view key;
        TierEdit::Field field;
    };
    constexpr Field kFields[] = {{":angle=", TierEdit::Field::Angle},
                                 {":distance=", TierEdit::Field::Distance},
                                 {":index=", TierEdit::Field::Index}};
    std::size_t at = std::string_view::npos;
    std::string_view key;
    for (const Field& field : kFields) {
        const std::size_t found = whole.rfind(field.key);
        // The rightmost key wins, so in "a:index=b:angle=41" the tier is "a:index=b" and the field
        // is angle.
        if (found != std::string_view::npos && (at == std::string_view::npos || found > at)) {
            at = found;
            key = field.key;
            edit.field = field.field;
        }
    }
    if (at == std::string_view::npos) Malformed(whole, "expected NAME:angle=DEG, NAME:distance=D or NAME:index=I,J,...");
    edit.tier = std::string(Trim(whole.substr(0, at)));
    if (edit.tier.empty()) Malformed(whole, "the tier's name is missing");
    const std::string_view value = whole.substr(at + key.size());

    bool unit = false;
    switch (edit.field) {
    case TierEdit::Field::Angle: {
        const std::string_view inRadians = StripUnit(value, {"rad"}, unit);
        // Radians are converted, e.g. 0.5rad gives 28.648 degrees.
        if (unit) edit.value = Number(whole, inRadians) * 180.0 / 3.14159265358979323846;
        else edit.value = Number(whole, StripUnit(value, {"deg", "\xC2\xB0"}, unit));
        // The sign is dropped here; ApplyTierEdits gives the line back its own sign.
        edit.value = std::fabs(edit.value);
        if (edit.value > 90.0) Malformed(whole, "an angle is at most 90 degrees from the girdle plane");
        break;
    }
    case TierEdit::Field::Distance:
        edit.value = Number(whole, StripUnit(value, {"mm"}, unit));
        edit.millimetres = unit;
        // The negated test also rejects NaN; Number has already refused non-finite values.
        if (!(edit.value > 0.0) || edit.value > kMaxMagnitude) Malformed(whole, "a distance must be positive");
        break;
    case TierEdit::Field::Index: {
        std::string_view rest = Trim(value);
        if (rest.empty()) Malformed(whole, "no index given");
        while (true) {
            const std::size_t comma = rest.find(',');
            // Each comma-separated item must be a number, so "3,,5" or a trailing comma fails with
            // an empty item.
            const double index = Number(whole, rest.substr(0, comma));
            if (index < 0.0 || index > kMaxMagnitude) Malformed(whole, "an index cannot be negative");
            edit.indices.push_back(index);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        break;
    }
    }
    return edit;
}

void ApplyTierEdits(Design& design, std::span<const TierEdit> edits, bool meet, double unitMm, const MeetPlan* plan) {
    if (edits.empty()) return;
    // Meet and outer points are found on the design before any edit, since the edits move the
    // points that define them; when meet is false both stay empty and every use of them below is
    // guarded by meet.
    const MeetPlan found = meet && plan == nullptr ? PlanMeets(design) : MeetPlan{};
    const std::vector<std::optional<MeetPoint>>& meets = plan ? plan->meets : found.meets;
    const std::vector<std::optional<OuterPoint>>& outer = plan ? plan->outer : found.outer;
    // These flags are indexed by the design's original line numbers.
    std::vector<bool> turned(design.facets.size(), false);
    // Lines are numbered as the design had them: an index edit that merges
    // a tier's lines blanks the others, which are dropped at the end.
    std::vector<bool> dropped(design.facets.size(), false);
    std::vector<bool> distanceGiven(design.facets.size(), false);
    std::size_t firstEdited = design.facets.size();
    for (const TierEdit& edit : edits) {
        std::vector<std::size_t> lines = TierLines(design, edit);
        // Lines already merged away by an earlier index edit are skipped, so later edits of that
        // tier touch only its first line.
        std::erase_if(lines, [&](std::size_t l) { return dropped[l]; });
        firstEdited = std::min(firstEdited, lines.front());
        for (std::size_t l : lines) {
            FacetLine& line = design.facets[l];
            switch (edit.field) {
            case TierEdit::Field::Angle:
                // Keeps the line's own sign: an angle of 41 applied to a line at -43 gives -41.
                line.angleDeg = std::copysign(edit.value, line.angleDeg);
                turned[l] = true;
                break;
            case TierEdit::Field::Distance:
                // Millimetres are divided by unitMm, e.g. 2.5 mm with unitMm 0.5 gives 5.
                line.distance = edit.millimetres ? edit.value / unitMm : edit.value;
                distanceGiven[l] = true;
                break;
            case TierEdit::Field::Index: {
                const int teeth = std::abs(design.gear);
                for (double index : edit.indices)
                    if (index > teeth)
                        throw DesignError(fmt::format("the tier edit '{}': index {} is beyond the gear's {} teeth",
                                                      edit.text, FormatNumber(index, 6, 0), teeth));
                if (l == lines.front()) line.indices = edit.indices;
                else dropped[l] = true;
                turned[l] = true;
                break;
            }
            }
        }
    }
    // A turned tier with no meet point keeps reaching its outer point: the
    // mains turn about the girdle, not about the stone's centre.
    for (std::size_t l = 0; meet && l < design.facets.size(); ++l) {
        // Only turned lines with no given distance, no meet point and an outer point are moved
        // here; lines with meets are handled by Remeet.
        if (!turned[l] || distanceGiven[l] || dropped[l] || meets[l] || !outer[l]) continue;
        FacetLine& line = design.facets[l];
        const double index = line.indices.empty() ? outer[l]->index : line.indices.front();
        // The plane at the new angle through the old outer point; a line without indices uses the
        // outer point's index.
        const double distance = Dot(FacetNormal(line.angleDeg, AzimuthOfIndex(index, design.gear)), outer[l]->at);
        if (!(distance > 0.0))
            throw DesignError(fmt::format("{} would pass through the stone's centre at that angle", TierLabel(design, l)));
        line.distance = distance;
    }
    // The lines an index edit merged away go; the meets are renumbered.
    std::vector<int> renumbered(design.facets.size(), -1);
    std::vector<FacetLine> kept;
    std::vector<std::optional<MeetPoint>> keptMeets;
    std::vector<bool> keep;
    for (std::size_t l = 0; l < design.facets.size(); ++l) {
        if (dropped[l]) continue;
        renumbered[l] = static_cast<int>(kept.size());
        kept.push_back(std::move(design.facets[l]));
        keptMeets.push_back(meet ? meets[l] : std::nullopt);
        // Lines given a distance are not re-met.
        keep.push_back(distanceGiven[l]);
    }
    for (std::optional<MeetPoint>& point : keptMeets) {
        if (!point) continue;
        for (FacetKey& key : point->through) key.line = renumbered[static_cast<std::size_t>(key.line)];
        // Re-sorted because keys on dropped lines become -1 and move to the front.
        std::sort(point->through.begin(), point->through.end());
    }
    design.facets = std::move(kept);
    // Lines before the first edited one are unchanged and need no re-cut.
    if (meet) Remeet(design, keptMeets, static_cast<std::size_t>(renumbered[firstEdited]), keep);
}

}  // namespace cutting::host::designs
