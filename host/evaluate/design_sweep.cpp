/*
 * Runs a two-axis sweep over a design's tiers. ParseDesignSweepAxis reads each axis by reusing
 * ParseTierEdit for FROM and TO. RunDesignSweep plans the meets once, then gives each cell its own
 * copy of the design. Each copy gets both edits with re-meeting, and the cell is built as a solid.
 * Worker threads take whole rows from a shared atomic counter. Each cell is written by one thread
 * only, and a failing cell just stays Rejected.
 */
#include "evaluate/design_sweep.hpp"

#include "core/errors.hpp"
#include "designs/design_error.hpp"
#include "designs/design_solid.hpp"
#include "designs/meet_points.hpp"
#include "evaluate/sweep_axis.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace cutting::host {

namespace {

using exporter::CellState;

constexpr std::string_view kTierWord = "tier ";

// Anything other than Angle is named "distance"; Index is the only such other field.
const char* FieldName(designs::TierEdit::Field field) {
    return field == designs::TierEdit::Field::Angle ? "angle" : "distance";
}

// The millimetres flag is copied directly, so the text is only for messages and is never parsed
// again.
designs::TierEdit EditAt(const DesignSweepAxis& axis, double value) {
    designs::TierEdit edit;
    edit.tier = axis.tier;
    edit.field = axis.field;
    edit.value = value;
    edit.millimetres = axis.millimetres;
    edit.text = fmt::format("{}:{}={}", axis.tier, FieldName(axis.field), value);
    return edit;
}

exporter::SweepMapAxis DescribeAxis(const DesignSweepAxis& axis) {
    exporter::SweepMapAxis out;
    out.key = axis.tier + ":" + FieldName(axis.field);
    out.name = fmt::format("tier {} {}", axis.tier, FieldName(axis.field));
    // A distance without mm is in the design's own unit, which has no symbol here.
    out.unit = axis.field == designs::TierEdit::Field::Angle ? "deg" : (axis.millimetres ? "mm" : "");
    for (int i = 0; i < axis.count; ++i) out.values.push_back(axis.ValueAt(i));
    return out;
}

// Reads the tier's first facet line only. The angle is taken as a magnitude to match the sweep
// values, because its sign marks the side of the girdle.
std::optional<double> CurrentValue(const designs::Design& design, const DesignSweepAxis& axis, double unitMm) {
    for (const designs::FacetLine& line : design.facets) {
        if (line.name != axis.tier) continue;
        if (axis.field == designs::TierEdit::Field::Angle) return std::fabs(line.angleDeg);
        return axis.millimetres ? line.distance * unitMm : line.distance;
    }
    return std::nullopt;
}

}  // namespace

// The last step returns `to` itself, so rounding cannot move the end point. For 39 to 43 with
// count 5, i = 1 gives 39 + 4·1/4 = 40.
double DesignSweepAxis::ValueAt(int i) const {
    if (count <= 1) return from;
    if (i == count - 1) return to;
    return from + (to - from) * static_cast<double>(i) / static_cast<double>(count - 1);
}

// substr clamps to the text's length, so text shorter than "tier " simply compares unequal.
bool IsTierAxis(std::string_view text) { return text.substr(0, kTierWord.size()) == kTierWord; }

// Splits from the right, because the FROM part holds its own colon. For "tier
// P1:angle=39deg:43deg:50", rest is "P1:angle=39deg:43deg:50". The last colon comes before "50",
// and the one before it comes before "43deg".
DesignSweepAxis ParseDesignSweepAxis(std::string_view text) {
    DesignSweepAxis axis;
    axis.text = std::string(text);
    std::string_view rest = text;
    if (IsTierAxis(rest)) rest.remove_prefix(kTierWord.size());
    const std::size_t last = rest.rfind(':');
    const std::size_t middle = last == std::string_view::npos ? last : rest.substr(0, last).rfind(':');
    if (middle == std::string_view::npos)
        throw InputError(fmt::format("cannot read the axis '{}': expected 'tier NAME:angle=FROM:TO:N'", text));
    const std::string_view countText = rest.substr(last + 1);
    int count = 0;
    const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
    if (error != std::errc() || end != countText.data() + countText.size() || count < 1 || count > kMaxSweepCount)
        throw InputError(fmt::format("the axis '{}': N must be a whole number from 1 to {}", text, kMaxSweepCount));
    axis.count = count;
    try {
        const designs::TierEdit from = designs::ParseTierEdit(rest.substr(0, middle));
        const std::string name = from.tier + ":" + FieldName(from.field) + "=";
        // TO is given the same tier and field prefix, so it is read with the same unit rules as
        // FROM.
        const designs::TierEdit to = designs::ParseTierEdit(name + std::string(rest.substr(middle + 1, last - middle - 1)));
        if (from.field == designs::TierEdit::Field::Index)
            throw InputError(fmt::format("the axis '{}': a sweep varies a tier's angle or distance", text));
        if (from.millimetres != to.millimetres)
            throw InputError(fmt::format("the axis '{}': FROM and TO must both be in mm, or neither", text));
        axis.tier = from.tier;
        axis.field = from.field;
        axis.from = from.value;
        axis.to = to.value;
        axis.millimetres = from.millimetres;
    } catch (const designs::DesignError& e) {
        throw InputError(fmt::format("the axis '{}': {}", text, e.what()));
    }
    return axis;
}

exporter::SweepMap RunDesignSweep(const designs::Design& design, const std::string& title, const DesignSweepAxis& x,
                                  const DesignSweepAxis& y, const std::optional<SweepShade>& shade, unsigned threads,
                                  const SweepProgress& progress) {
    designs::MeetPlan plan;
    double unitMm = 1.0;
    try {
        // The plan comes from the unedited design. It is computed once and shared read-only by
        // every worker, as ApplyTierEdits expects.
        plan = designs::PlanMeets(design);
        unitMm = design.unitMm ? *design.unitMm : designs::BuildDesignSolid(design).unitMm;
    } catch (const designs::DesignError& e) {
        throw InputError(e.what());
    }
    for (const DesignSweepAxis* axis : {&x, &y})
        if (!CurrentValue(design, *axis, unitMm))
            throw InputError(fmt::format("the axis '{}': the design has no tier '{}'", axis->text, axis->tier));
    // Two axes on the same field of the same tier would overwrite each other in every cell.
    if (x.tier == y.tier && x.field == y.field)
        throw InputError(fmt::format("--x and --y both sweep tier {}'s {}", x.tier, FieldName(x.field)));
    exporter::SweepMap map;
    map.title = title;
    map.x = DescribeAxis(x);
    map.y = DescribeAxis(y);
    map.currentX = CurrentValue(design, x, unitMm);
    map.currentY = CurrentValue(design, y, unitMm);

    const std::size_t columns = static_cast<std::size_t>(x.count), rows = static_cast<std::size_t>(y.count);
    const std::size_t total = columns * rows;
    // Cells start Rejected, and only a cell that builds without notes is changed, so every failure
    // path leaves Rejected.
    std::vector<CellState> cells(total, CellState::Rejected);
    std::vector<double> shades(total, std::numeric_limits<double>::quiet_NaN());
    std::atomic<std::size_t> nextRow{0};
    std::atomic<std::size_t> done{0};
    const auto work = [&] {
        // Each post-increment hands out a distinct row. A worker stops once the counter passes the
        // last row.
        for (std::size_t row = nextRow++; row < rows; row = nextRow++) {
            for (std::size_t column = 0; column < columns; ++column) {
                const std::size_t cell = row * columns + column;
                // A fresh copy per cell keeps one cell's edits and re-meets out of the next.
                designs::Design trial = design;
                const designs::TierEdit edits[] = {EditAt(x, x.ValueAt(static_cast<int>(column))),
                                                   EditAt(y, y.ValueAt(static_cast<int>(row)))};
                try {
                    designs::ApplyTierEdits(trial, edits, true, unitMm, &plan);
                    // Pins the unit that was resolved above, so the built solid uses the same
                    // scale as the mm edits.
                    trial.unitMm = unitMm;
                    const designs::DesignSolid built = designs::BuildDesignSolid(trial);
                    // Any note from the build rejects the cell. `continue` moves to the next
                    // column and leaves the cell unshaded.
                    if (!built.notes.empty()) continue;
                    cells[cell] = CellState::Accepted;
                    if (shade) shades[cell] = shade->read(built.solid);
                } catch (const std::exception&) {
                    // A tier that loses its meet point, or a solid that cannot be measured.
                }
            }
            // Counts per row, so progress advances in steps of one row.
            done += columns;
        }
    };
    // At least one worker, and never more workers than rows, since a worker takes a whole row.
    const std::size_t workers = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(rows, 1));
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < workers; ++t) pool.emplace_back(work);
    // The calling thread reports progress about every 100 ms while the workers run.
    while (progress && done.load() < total) {
        progress(done.load(), total);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (std::thread& thread : pool) thread.join();
    // The loop may end between polls, so the finished total is reported once after the join.
    if (progress) progress(total, total);
    map.cells = std::move(cells);
    if (shade) map.shade = exporter::SweepMapShade{shade->name, shade->unit, std::move(shades)};
    return map;
}

}  // namespace cutting::host
