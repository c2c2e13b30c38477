// One path of the look tracer: a ray from the camera followed through a
// stone, choosing at every facet between reflection and transmission with
// the probability of the Fresnel split of the (polarised) light it carries.
#pragma once

#include "optics/optical_stone.hpp"

#include <cstdint>

namespace cutting::host::look {

using solid::Vec3;

// splitmix64: a fast, portable stream of uniform numbers.
struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
};

struct PathEnd {
    bool met = false;          // the ray met the stone
    bool lost = false;         // still inside after the segment limit, or a degenerate ray
    Vec3 direction;            // the direction it finally leaves in
    double insideLength = 0.0; // mm travelled inside the stone
    int segments = 0;          // internal segments
    std::uint64_t route = 0;   // the facets met, in order, hashed: one light path's name
};

// The path of the ray that starts above the stone at `origin` heading along
// unit `direction`, inside a stone of index n.
PathEnd TracePath(const optics::OpticalStone& stone, Vec3 origin, Vec3 direction, double n, bool polarised,
                  int maxSegments, Random& random);

}  // namespace cutting::host::look
