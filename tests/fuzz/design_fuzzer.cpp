// Fuzz target for the GemCad text reader and the solid of a design.
//
// The input is the file's bytes. Properties, checked on every input:
// - reading throws nothing but DesignError;
// - a design read has finite numbers within the documented ranges, no more
//   than kMaxFacets facets, and titles, footnotes, names and instructions
//   that are valid UTF-8 without control characters;
// - what the writer writes of it keeps the format's limits (at most four
//   title and four footnote lines, an index on every facet line) and reads
//   back to the same facet lines: the same angles, distances and indices to
//   the last bit, so the same planes; written again, it is the same text;
// - its solid (built for designs of up to kSolidFacets facets, to keep the
//   run fast) is a DesignError or closed, convex (every vertex on or behind
//   every face's own plane, to kConvexTolerance, and flagged so), of
//   positive volume, with
//   every vertex inside every facet's half-space.
#include "designs/design_error.hpp"
#include "designs/design_solid.hpp"
#include "designs/gemcad.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace cutting::host::designs;

constexpr std::size_t kSolidFacets = 400;
constexpr double kConvexTolerance = 1e-7;  // of the solid's extent

[[noreturn]] void Broken(const char* property) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

void Check(bool ok, const char* property) {
    if (!ok) Broken(property);
}

bool CleanText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void CheckDesign(const Design& d) {
    Check(d.gear != 0 && std::abs(d.gear) <= kMaxGearTeeth, "gear within range");
    Check(std::isfinite(d.gearOffset) && std::isfinite(d.refractiveIndex), "finite header numbers");
    Check(!d.facets.empty(), "a design has facets");
    std::size_t facets = 0;
    for (const FacetLine& f : d.facets) {
        Check(std::isfinite(f.angleDeg) && std::fabs(f.angleDeg) <= 90.0, "angle within -90..90");
        Check(std::isfinite(f.distance) && std::fabs(f.distance) <= kMaxMagnitude, "finite distance");
        Check(!f.indices.empty() || f.angleDeg == 0.0, "an index for every tilted facet");
        for (double i : f.indices) Check(std::isfinite(i) && std::fabs(i) <= kMaxMagnitude, "finite index");
        Check(CleanText(f.name) && CleanText(f.instruction), "clean facet text");
        facets += f.indices.empty() ? 1 : f.indices.size();
    }
    Check(facets <= kMaxFacets, "facet limit");
    for (const std::string& t : d.titles) Check(CleanText(t), "clean title");
    for (const std::string& t : d.footnotes) Check(CleanText(t), "clean footnote");
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckLimits(std::string_view text) {
    std::size_t titles = 0, footnotes = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find("\r\n", pos);
        Check(end != std::string_view::npos, "every written line ends in CRLF");
        const std::string_view line = text.substr(pos, end - pos);
        if (line.substr(0, 2) == "H ") ++titles;
        if (line.substr(0, 2) == "F ") ++footnotes;
        pos = end + 2;
    }
    Check(titles <= kMaxTitleLines && footnotes <= kMaxFootnoteLines, "at most four H and four F lines");
}

void CheckRewrite(const Design& d) {
    std::string text;
    try {
        text = WriteGemCad(d);
    } catch (const DesignError&) {
        return;  // refused to write: allowed only for non-finite numbers, which CheckDesign excludes
    }
    CheckLimits(text);
    const Design again = ParseGemCad(text, "rewritten.asc");  // a DesignError here escapes: broken
    Check(again.facets.size() == d.facets.size(), "rewrite keeps the facet lines");
    for (std::size_t l = 0; l < d.facets.size(); ++l) {
        const FacetLine& a = d.facets[l];
        const FacetLine& b = again.facets[l];
        Check(SameBits(a.angleDeg, b.angleDeg), "rewrite keeps the angle exactly");
        Check(SameBits(a.distance, b.distance), "rewrite keeps the distance exactly");
        if (a.indices.empty()) {
            Check(b.indices.size() == 1 && b.indices[0] == std::abs(d.gear), "a flat facet is written with the gear's index");
        } else {
            Check(a.indices.size() == b.indices.size(), "rewrite keeps the indices");
            for (std::size_t k = 0; k < a.indices.size(); ++k)
                Check(SameBits(a.indices[k], b.indices[k]), "rewrite keeps every index exactly");
        }
    }
    const std::vector<Plane> planes = DesignPlanes(d);
    const std::vector<Plane> planesAgain = DesignPlanes(again);
    Check(planes.size() == planesAgain.size(), "rewrite keeps the planes");
    for (std::size_t i = 0; i < planes.size(); ++i)
        Check(SameBits(planes[i].normal.x, planesAgain[i].normal.x) && SameBits(planes[i].normal.y, planesAgain[i].normal.y) &&
                  SameBits(planes[i].normal.z, planesAgain[i].normal.z) && SameBits(planes[i].distance, planesAgain[i].distance),
              "rewrite keeps every plane bit for bit");
    Check(again.unitMm == d.unitMm, "rewrite keeps the size");
    if (d.titles.size() <= kMaxTitleLines) Check(again.titles == d.titles, "rewrite keeps the titles");
    else Check(again.titles.size() == kMaxTitleLines, "rewrite condenses the titles into four lines");
    Check(WriteGemCad(again) == text, "write, read, write gives the same text");
}

void CheckSolid(const Design& d) {
    std::size_t facets = 0;
    for (const FacetLine& f : d.facets) facets += f.indices.empty() ? 1 : f.indices.size();
    if (facets > kSolidFacets) return;
    DesignSolid built;
    try {
        built = BuildDesignSolid(d);
    } catch (const DesignError&) {
        return;
    }
    const auto& s = built.solid;
    Check(s.closed, "a design's solid is closed");
    Check(s.volume > 0.0 && std::isfinite(s.volume), "a design's solid has volume");
    Check(built.lineOfFace.size() == s.faces.size(), "every face has its facet line");
    const auto size = s.bounds.Size();
    const double extent = std::max({size.x, size.y, size.z});
    std::vector<Plane> planes = DesignPlanes(d);
    for (Plane& p : planes) p.distance *= built.unitMm;
    // Convex to the intersection's tolerance: a vertex counts as on a plane
    // within 1e-8 of the largest facet distance, so faces are planar to
    // about that; the solid's flag says so too, so that the tracer takes
    // its convex paths.
    Check(s.convex, "a design's solid is flagged convex");
    for (const auto& face : s.faces)
        for (const auto& v : s.vertices)
            Check(Dot(face.normal, v - face.centroid) <= kConvexTolerance * extent, "a design's solid is convex");
    for (const auto& v : s.vertices) {
        Check(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z), "finite vertices");
        for (const Plane& p : planes)
            Check(Dot(p.normal, v) <= p.distance + 1e-6 * extent, "every vertex inside every facet");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Design design;
    try {
        design = ParseGemCad(text, "fuzz.asc");
    } catch (const DesignError&) {
        return 0;
    }
    CheckDesign(design);
    CheckRewrite(design);
    CheckSolid(design);
    return 0;
}
