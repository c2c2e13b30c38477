#include "exit_guesses.hpp"

#include <algorithm>

namespace cutting::host::optics {

namespace {

// Each component of a unit direction falls into one of four bins of
// [−1, 1]; two bins on each side of zero, so a fine class lies in one octant.
constexpr std::size_t kBins = 4;
constexpr std::size_t kFineClasses = kBins * kBins * kBins;
constexpr std::size_t kOctants = 8;

std::size_t Bin(double c) {
    const double scaled = (c + 1.0) * (0.5 * kBins);
    return scaled <= 0.0 ? 0 : std::min(kBins - 1, static_cast<std::size_t>(scaled));
}

}  // namespace

ExitGuesses::ExitGuesses(std::size_t facetCount)
    : fine_(facetCount * kFineClasses, -1), coarse_(facetCount * kOctants, -1) {}

ExitGuesses::Slot ExitGuesses::SlotOf(std::int32_t from, Vec3 d) {
    const std::size_t x = Bin(d.x), y = Bin(d.y), z = Bin(d.z);
    const std::size_t half = kBins / 2;
    const auto facet = static_cast<std::size_t>(from);
    return {facet * kFineClasses + (x * kBins + y) * kBins + z,
            facet * kOctants + (x / half) * 4 + (y / half) * 2 + z / half};
}

std::int32_t ExitGuesses::Guess(Slot slot) const {
    const std::int32_t fine = fine_[slot.fine];
    return fine >= 0 ? fine : coarse_[slot.coarse];
}

void ExitGuesses::Remember(Slot slot, std::int32_t exit) {
    fine_[slot.fine] = exit;
    coarse_[slot.coarse] = exit;
}

}  // namespace cutting::host::optics
