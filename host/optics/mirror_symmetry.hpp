// Mirror symmetry of a prepared stone about the vertical planes x = 0 and
// y = 0 of the room's frame, found from its facet planes: the stone has a
// mirror when every facet's plane, mirrored, is the plane of a facet of the
// same kind (crown side, table) within 1e-9 of the stone's size.
//
// Only a convex stone is a candidate: its planes alone determine its shape.
#pragma once

#include "optical_stone.hpp"

namespace cutting::host::optics {

struct MirrorSymmetry {
    bool x = false;  // x → −x maps the stone onto itself
    bool y = false;  // y → −y maps the stone onto itself
};

MirrorSymmetry FindMirrorSymmetry(const OpticalStone& stone);

}  // namespace cutting::host::optics
