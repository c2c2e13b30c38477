// Where the last ray that set out from a facet in a similar direction left
// a convex stone: a guess at the exit of the next such ray, for deep
// segments where the neighbouring pixel's path no longer helps. The tracer
// checks every guess on the facet's own edges before it takes it.
#pragma once

#include "optical_stone.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cutting::host::optics {

class ExitGuesses {
public:
    explicit ExitGuesses(std::size_t facetCount);

    // A facet and a direction's places in the tables: among directions
    // close to it (a bin of each component), and among those in its octant.
    struct Slot {
        std::size_t fine = 0;
        std::size_t coarse = 0;
    };
    static Slot SlotOf(std::int32_t from, Vec3 d) {
        const std::size_t x = Bin(d.x), y = Bin(d.y), z = Bin(d.z);
        const auto facet = static_cast<std::size_t>(from);
        return {facet * kFineClasses + (x * 4 + y) * 4 + z, facet * kOctants + (x / 2) * 4 + (y / 2) * 2 + z / 2};
    }

    // The last exit remembered for the slot: of a close direction if there
    // is one, else of one in the same octant; −1 for none.
    std::int32_t Guess(Slot slot) const {
        const std::int32_t fine = fine_[slot.fine];
        return fine >= 0 ? fine : coarse_[slot.coarse];
    }
    void Remember(Slot slot, std::int32_t exit) {
        fine_[slot.fine] = exit;
        coarse_[slot.coarse] = exit;
    }

    // Each component of a unit direction falls into one of four bins of
    // [−1, 1], two on each side of zero, so a fine class lies in one octant.
    static constexpr std::size_t kFineClasses = 4 * 4 * 4;
    static constexpr std::size_t kOctants = 8;

private:
    static std::size_t Bin(double c) {
        return static_cast<std::size_t>(c >= -0.5) + static_cast<std::size_t>(c >= 0.0) +
               static_cast<std::size_t>(c >= 0.5);
    }

    std::vector<std::int32_t> fine_;
    std::vector<std::int32_t> coarse_;
};

}  // namespace cutting::host::optics
