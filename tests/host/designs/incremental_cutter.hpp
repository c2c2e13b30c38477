// A design file rebuilt as the field's readers rebuild it: a block cut by
// the file's facet planes one at a time, in the file's order, deciding
// every side with a small absolute tolerance and checking the solid after
// every cut. It shares nothing with the workbench's own intersection but
// the planes' normals, so a meet that misses by more than the tolerance
// shows as extra vertices here, as it does for such a reader.
#pragma once

#include "designs/gemcad.hpp"

#include <cstddef>
#include <string>

namespace designs_tests {

struct CutResult {
    std::size_t vertices = 0;
    std::size_t faces = 0;
    std::string failure;  // empty when every cut left a sound solid; else which cut broke what
};

// `tolerance` in the design's unit; `scale` multiplies every distance
// first, as a reader of a file written at another size would see it.
CutResult CutIncrementally(const cutting::host::designs::Design& design, double tolerance, double scale = 1.0);

}  // namespace designs_tests
