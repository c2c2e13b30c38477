/*
 * Sizes both guess tables by facet count, with every slot starting at −1, meaning no exit known
 * yet.
 */
#include "exit_guesses.hpp"

namespace cutting::host::optics {

ExitGuesses::ExitGuesses(std::size_t facetCount)
    : fine_(facetCount * kFineClasses, -1), coarse_(facetCount * kOctants, -1) {}

}  // namespace cutting::host::optics
