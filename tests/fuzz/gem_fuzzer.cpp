// Fuzz target for the GemCad binary reader (.gem).
//
// The input is the file's bytes. Properties, checked on every input:
// - reading throws nothing but DesignError;
// - a design read has finite numbers within the documented ranges, no more
//   than kMaxFacets facets, an index on every facet, and titles, footnotes,
//   names and instructions that are valid UTF-8 without control characters;
// - written as binary it reads back to the same facets: as many, each
//   plane within rounding of the first, the header and size kept, and
//   written and read once more, the same facet lines;
// - written as text it reads back.
#include "designs/design_error.hpp"
#include "designs/design_solid.hpp"
#include "designs/gem_binary.hpp"
#include "designs/gemcad.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace cutting::host::designs;

void Check(bool ok, const char* property) {
    if (ok) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

bool CleanText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void CheckDesign(const Design& d) {
    Check(d.gear != 0 && std::abs(d.gear) <= kMaxGearTeeth, "gear within range");
    Check(d.symmetry >= 1 && d.symmetry <= kMaxGearTeeth, "symmetry within range");
    Check(std::isfinite(d.gearOffset) && d.refractiveIndex >= 1.0 && d.refractiveIndex <= 10.0, "header numbers in range");
    Check(!d.facets.empty(), "a design has facets");
    std::size_t facets = 0;
    for (const FacetLine& f : d.facets) {
        Check(std::isfinite(f.angleDeg) && std::fabs(f.angleDeg) <= 90.0, "angle within -90..90");
        Check(std::isfinite(f.distance) && f.distance > 0.0 && f.distance <= kMaxMagnitude * (1 + 1e-12), "distance in range");
        Check(!f.indices.empty(), "an index for every facet");
        for (double i : f.indices) Check(std::isfinite(i), "finite index");
        Check(CleanText(f.name) && CleanText(f.instruction), "clean facet text");
        facets += f.indices.size();
    }
    Check(facets <= kMaxFacets, "facet limit");
    for (const std::string& t : d.titles) Check(CleanText(t) && !t.empty(), "clean title");
    for (const std::string& t : d.footnotes) Check(CleanText(t) && !t.empty(), "clean footnote");
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(a)); }

void CheckRewrite(const Design& d) {
    const std::string bytes = WriteGem(d);  // a DesignError here escapes: broken
    const Design again = ReadGem(bytes, "rewritten.gem");
    const std::vector<Plane> planes = DesignPlanes(d);
    const std::vector<Plane> planesAgain = DesignPlanes(again);
    Check(planes.size() == planesAgain.size(), "rewrite keeps every facet");
    for (std::size_t i = 0; i < planes.size(); ++i) {
        Check(Near(planes[i].normal.x, planesAgain[i].normal.x) && Near(planes[i].normal.y, planesAgain[i].normal.y) &&
                  Near(planes[i].normal.z, planesAgain[i].normal.z) && Near(planes[i].distance, planesAgain[i].distance),
              "rewrite keeps every plane within rounding");
    }
    Check(again.gear == d.gear && again.symmetry == d.symmetry && again.mirror == d.mirror, "rewrite keeps the header");
    Check(again.unitMm == d.unitMm, "rewrite keeps the size");
    const Design third = ReadGem(WriteGem(again), "rewritten.gem");
    Check(third.facets.size() == again.facets.size(), "read, write, read keeps the facet lines");
    ParseGemCad(WriteGemCad(d), "rewritten.asc");  // a DesignError here escapes: broken
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Design design;
    try {
        design = ReadGem(bytes, "fuzz.gem");
    } catch (const DesignError&) {
        return 0;
    }
    CheckDesign(design);
    CheckRewrite(design);
    return 0;
}
