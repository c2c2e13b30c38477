// A design file names its material by its refractive index alone. For light,
// that index holds unless the user names a material or an index: a catalogue
// material whose index at 589.3 nm is within 0.0015 of it lends its
// dispersion, so the design shows fire; any other index is taken as the same
// at every wavelength.
#pragma once

#include "evaluate/material_choice.hpp"

namespace cutting::host {

// `chosen` with its index (and name) replaced by the design's; unchanged for
// an index that is not a finite number above 1. The density stays.
MaterialChoice WithDesignIndex(MaterialChoice chosen, double designIndex);

}  // namespace cutting::host
