// The look view's tracer: the stone as a camera straight above sees it,
// under a lighting rig, in colour.
//
// Every pixel takes `samples` rays through jittered points of its square.
// Each ray is followed as one path: at every facet it is reflected or
// transmitted at random, with the probability of the Fresnel split of the
// light it carries, so a path keeps its full weight and no branch is
// dropped (a path that has not left after `maxSegments` segments counts as
// dark). The polarisation state is carried as a Stokes vector from facet to
// facet; `polarised = false` uses the unpolarised average (Rs + Rp)/2 at
// every facet instead.
//
// Wavelengths: the visible range is cut into kBands bands. A stone whose
// index does not change with wavelength carries all bands on one path.
// A dispersive stone traces four bands a sample, each on its own path at
// its own index; four samples in a row share their point and their random
// choices and take every band between them, so the paths of the bands part
// only where the index parts them (sample counts are best a multiple of
// four). Absorption weights every band by exp(−α(λ)·L) over the path's
// length L inside the stone.
//
// A stone with mirror symmetry under a rig that has it too is traced on its
// fundamental region and copied to the mirrored pixels.
#pragma once

#include "absorption.hpp"
#include "colour_matching.hpp"
#include "lighting.hpp"
#include "optics/optical_stone.hpp"
#include "solid/materials.hpp"

#include <cstdint>
#include <vector>

namespace cutting::host::look {

struct LookRequest {
    solid::IndexFormula index = solid::ConstantIndex(2.41726);
    bool dispersion = true;            // false: every band at the index at `wavelengthUm`
    double wavelengthUm = solid::kSodiumD;
    Absorption absorption;             // none by default
    Lighting lighting = Lighting::Builtin(Rig::Tent);
    int size = 256;
    int samples = 16;
    bool polarised = true;
    unsigned threads = 1;
    bool symmetry = true;
    int maxSegments = 1000;
    std::uint64_t seed = 0x10c0fe5eedULL;
};

struct LookImage {
    int size = 0;
    double halfFrame = 0.0;            // the image spans [-halfFrame, halfFrame] mm in x and y
    std::vector<Xyz> stone;            // light from the stone's samples, over all samples of the pixel
    std::vector<Xyz> background;       // light from the samples that miss the stone
    std::vector<double> coverage;      // share of the pixel's samples that meet the stone
    std::vector<double> window;        // share of them whose light comes from below the horizon
    std::vector<double> lost;          // share of them still inside after maxSegments
    double whiteLevel = 1.0;           // of the lighting
    bool mirrored = false;             // traced on the fundamental region

    std::size_t Index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column);
    }
    Xyz Colour(std::size_t i) const { return stone[i] + background[i]; }
};

// Throws std::invalid_argument for a size or sample count below 1.
LookImage TraceLook(const optics::OpticalStone& stone, const LookRequest& request);

// Whether n changes across the visible range.
bool IsDispersive(const solid::IndexFormula& index);

}  // namespace cutting::host::look
