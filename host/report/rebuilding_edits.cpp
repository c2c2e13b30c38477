#include "report/rebuilding_edits.hpp"

#include "core/units.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace cutting::host::report {

namespace {

std::string EditKey(const ParameterInfo& p) { return p.shortName.empty() ? std::to_string(p.id) : p.shortName; }

// "crown-angle=34.5deg" when that reads back as `raw`, else "crown-angle=0.6021385919380436".
std::string ExactEdit(const ParameterInfo& p, double raw) {
    const std::string_view unit = p.unit == Unit::Angle ? "deg" : UnitSymbol(p.unit);
    const std::string inUserUnit = fmt::format("{}{}", ToUserUnit(raw, p.unit), unit);
    try {
        if (ParseValue(inUserUnit, p.unit) == raw) return EditKey(p) + "=" + inUserUnit;
    } catch (const std::exception&) {
    }
    return EditKey(p) + "=" + FormatRaw(raw);
}

struct Edit {
    ParameterId id;
    double value;
    std::string text;
};

bool SameRecord(const Stone& a, const Stone& b) {
    const auto x = a.Block();
    const auto y = b.Block();
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
}

// The starts a --set line must rebuild the stone from: the cutting's
// defaults, and the defaults with every parameter moved, so that the line
// does not lean on a default value.
std::vector<Stone> Starts(const Stone& stone) {
    std::vector<Stone> starts(2, Stone(stone.SharedPlugin(), stone.GetCutting()));
    for (Stone& start : starts) start.Init();
    const auto values = starts[1].GetAll();
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i]) starts[1].Set(stone.GetCutting().parameters[i].id, *values[i] * 1.01 + 0.01);
    return starts;
}

Stone Applied(Stone start, const std::vector<Edit>& edits) {
    for (const Edit& edit : edits) start.Set(edit.id, edit.value);
    return start;
}

bool RebuildsFromAll(const Stone& stone, const std::vector<Stone>& starts, const std::vector<Edit>& edits) {
    return std::all_of(starts.begin(), starts.end(),
                       [&](const Stone& start) { return SameRecord(Applied(start, edits), stone); });
}

}  // namespace

std::vector<std::string> RebuildingEdits(const Stone& stone) {
    const auto target = stone.GetAll();
    const auto& parameters = stone.GetCutting().parameters;
    const auto editOf = [&](std::size_t i) {
        const std::string text = ExactEdit(parameters[i], *target[i]);
        return Edit{parameters[i].id, ParseValue(text.substr(text.find('=') + 1), parameters[i].unit), text};
    };
    const std::vector<Stone> starts = Starts(stone);
    // How many bytes of the record differ from the stone's, summed over the
    // starts.
    const auto differing = [&](const std::vector<Edit>& edits) {
        std::size_t count = 0;
        const auto want = stone.Block();
        for (const Stone& start : starts) {
            const Stone rebuilt = Applied(start, edits);
            const auto have = rebuilt.Block();
            for (std::size_t i = 0; i < want.size(); ++i) count += have[i] != want[i];
        }
        return count;
    };
    // Add the edit that leaves the fewest bytes of the record differing,
    // until none does or no edit helps: a stored value settles its own
    // bytes, where setting a measure (a height, the star facets' reach)
    // solves for stored values and leaves them a little off.
    std::vector<Edit> edits;
    std::vector<Edit> all;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (target[i]) all.push_back(editOf(i));
    // One edit at a time; where none helps, two (a measure and the stored
    // value it solves for, such as the oval's table and crown angle).
    for (std::size_t left = differing(edits); left > 0;) {
        std::vector<Edit> best;
        std::size_t bestLeft = left;
        const auto consider = [&](std::vector<Edit> added) {
            std::vector<Edit> tried = edits;
            tried.insert(tried.end(), added.begin(), added.end());
            const std::size_t now = differing(tried);
            // Of edits that help as much, the shortest: the value as typed
            // ("ratio=1.2") rather than one solved for ("second-diameter=7.199999999999999mm").
            std::size_t length = 0, bestLength = 0;
            for (const Edit& e : added) length += e.text.size();
            for (const Edit& e : best) bestLength += e.text.size();
            if (now < bestLeft || (now == bestLeft && now < left && length < bestLength)) {
                best = std::move(added);
                bestLeft = now;
            }
        };
        for (const Edit& one : all) consider({one});
        if (best.empty())
            for (const Edit& first : all)
                for (const Edit& second : all)
                    if (first.id != second.id) consider({first, second});
        if (best.empty()) break;
        edits.insert(edits.end(), best.begin(), best.end());
        left = bestLeft;
    }
    // Leave out, last first, each edit the others make anyway.
    for (std::size_t k = edits.size(); k-- > 0;) {
        std::vector<Edit> others = edits;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
        if (RebuildsFromAll(stone, starts, others)) edits = std::move(others);
    }
    std::vector<std::string> texts;
    for (const Edit& edit : edits) texts.push_back(edit.text);
    return texts;
}

}  // namespace cutting::host::report
