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
    static Slot SlotOf(std::int32_t from, Vec3 d);

    // The last exit remembered for the slot: of a close direction if there
    // is one, else of one in the same octant; −1 for none.
    std::int32_t Guess(Slot slot) const;
    void Remember(Slot slot, std::int32_t exit);

private:
    std::vector<std::int32_t> fine_;
    std::vector<std::int32_t> coarse_;
};

}  // namespace cutting::host::optics
