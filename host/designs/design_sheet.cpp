/*
 * Builds a design's cutting sheet by running the facet analysis on its solid and regrouping the
 * resulting facets under the design's own facet lines. Each face's derived tier and FacetInfo are
 * indexed by face number, and faces are grouped by the line that produced them. Every face is then
 * matched to one written index by nearest normal, so a tier lists its facets in written order with
 * the written numbers, or sorted by index when regeared. Unnamed lines are then named from the
 * derived tier, and meet cues are added last from the solid's face contacts.
 */
#include "design_sheet.hpp"

#include "solid/face_contacts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace cutting::host::designs {

namespace {

// The kind of a line that cuts nothing, from its angle alone.
TierKind KindOfAngle(double angleDeg) {
    // Angles within kTierAngleTolerance of plus or minus 90 degrees count as girdle, whatever
    // their sign.
    if (std::fabs(angleDeg) >= 90.0 - kTierAngleTolerance) return TierKind::Girdle;
    // Only signbit tells -0.0 from 0.0: a line written at -0 is the culet, and one at 0 is the
    // table.
    if (angleDeg == 0.0) return std::signbit(angleDeg) ? TierKind::Culet : TierKind::Table;
    return angleDeg < 0.0 ? TierKind::Pavilion : TierKind::Crown;
}

// The position in `indices` of the written index whose plane a face lies
// on: the nearest normal among those not yet taken.
std::size_t WrittenPosition(const FacetLine& line, int gear, const solid::Vec3& normal, std::vector<bool>& taken) {
    std::size_t best = 0;
    // This starts below any possible cosine, so the first untaken index is always accepted and
    // then beaten only by a closer normal.
    double bestDot = -2.0;
    for (std::size_t k = 0; k < line.indices.size(); ++k) {
        if (taken[k]) continue;
        const double dot = Dot(normal, FacetNormal(line.angleDeg, AzimuthOfIndex(line.indices[k], gear)));
        if (dot > bestDot) bestDot = dot, best = k;
    }
    // With no written indices, nothing is marked and 0 is returned; the caller then uses the
    // gear's own count in place of an index.
    if (!line.indices.empty()) taken[best] = true;
    return best;
}

// A facet's index on another gear: its tooth in (0, teeth] when it lies
// within rounding of one, else its fractional index.
double IndexOnGear(double fractionalIndex, int teeth) {
    // Examples on 96 teeth: 96.0 gives fmod 0 and becomes 96, -3.0 becomes 93, and 12.5 stays
    // 12.5.
    const double nearest = std::round(fractionalIndex);
    if (std::fabs(fractionalIndex - nearest) > 1e-9) return fractionalIndex;
    double tooth = std::fmod(nearest, static_cast<double>(teeth));
    if (tooth <= 0.0) tooth += teeth;
    return tooth;
}

}  // namespace

FacetAnalysis DesignSheet(const Design& design, const solid::Solid& solid, const std::vector<int>& lineOfFace,
                          std::optional<int> regear) {
    // With no regear, the tooth count is the magnitude of the design's gear, because a negative
    // gear only reverses the counting direction.
    const int teeth = regear.value_or(std::abs(design.gear));
    const FacetAnalysis derived = AnalyseFacets(solid, teeth);
    // These are face-indexed lookups into `derived`, which must outlive the loops below that read
    // through these pointers.
    std::vector<const Tier*> derivedTier(solid.faces.size(), nullptr);
    std::vector<const FacetInfo*> derivedFacet(solid.faces.size(), nullptr);
    for (const Tier& tier : derived.tiers) {
        for (const FacetInfo& f : tier.facets) {
            derivedTier[static_cast<std::size_t>(f.face)] = &tier;
            derivedFacet[static_cast<std::size_t>(f.face)] = &f;
        }
    }

    FacetAnalysis sheet;
    sheet.gear = regear ? *regear : design.gear;
    sheet.gearOffset = regear ? 0.0 : design.gearOffset;
    sheet.designerTiers = true;
    sheet.symmetry = derived.symmetry;
    sheet.mirror = derived.mirror;
    std::vector<std::vector<std::size_t>> facesOfLine(design.facets.size());
    // Faces past the end of either lineOfFace or solid.faces are ignored.
    for (std::size_t f = 0; f < lineOfFace.size() && f < solid.faces.size(); ++f)
        facesOfLine[static_cast<std::size_t>(lineOfFace[f])].push_back(f);

    for (std::size_t l = 0; l < design.facets.size(); ++l) {
        const FacetLine& line = design.facets[l];
        Tier tier;
        tier.name = line.name;
        tier.note = line.instruction;
        tier.line = line.line > 0 ? line.line : static_cast<int>(l) + 1;
        tier.angleDeg = line.angleDeg;
        tier.distance = line.distance;
        tier.indices = line.indices;
        // Distance and kind come from the line's first face; a line whose facets cut nothing gets
        // 0 mm and a kind taken from its angle alone.
        tier.distanceMm = facesOfLine[l].empty() ? 0.0 : derivedFacet[facesOfLine[l].front()]->distanceMm;
        tier.kind = facesOfLine[l].empty() ? KindOfAngle(line.angleDeg) : derivedTier[facesOfLine[l].front()]->kind;
        std::vector<bool> taken(line.indices.size(), false);
        std::vector<std::pair<std::size_t, FacetInfo>> placed;
        for (std::size_t face : facesOfLine[l]) {
            FacetInfo info = *derivedFacet[face];
            // The signed design gear is used here, so azimuths are computed the same way as when
            // the planes were built.
            const std::size_t k = WrittenPosition(line, design.gear, info.normal, taken);
            if (regear) {
                info.fractionalIndex = IndexOnGear(info.fractionalIndex, teeth);
            } else {
                // The index as the file writes it: its number, its own sign.
                const double written = line.indices.empty() ? static_cast<double>(std::abs(design.gear)) : line.indices[k];
                const double nearest = std::round(written);
                info.fractionalIndex = written;
                info.index = static_cast<int>(nearest);
                // The cheater is the offset from the nearest tooth: written 12.5 on gear 96 rounds
                // to 13, giving (12.5 - 13) * 360 / 96 = -1.875 degrees.
                info.cheaterDeg = (written - nearest) * 360.0 / static_cast<double>(std::abs(design.gear));
            }
            placed.emplace_back(k, info);
        }
        // In the order the line writes them; on another gear, around it.
        std::stable_sort(placed.begin(), placed.end(), [&](const auto& a, const auto& b) {
            // A stable sort, so facets with equal keys keep the face order.
            return regear ? a.second.fractionalIndex < b.second.fractionalIndex : a.first < b.first;
        });
        for (auto& entry : placed) tier.facets.push_back(entry.second);
        if (regear) {
            // On a new gear the written numbers no longer apply, so the indices become each
            // facet's index on that gear in sorted order.
            tier.indices.clear();
            for (const FacetInfo& f : tier.facets) tier.indices.push_back(f.fractionalIndex);
        }
        sheet.tiers.push_back(std::move(tier));
    }

    // Names for the lines the designer left unnamed.
    for (std::size_t l = 0; l < sheet.tiers.size(); ++l) {
        Tier& tier = sheet.tiers[l];
        if (!tier.name.empty()) continue;
        tier.named = false;
        std::string name = facesOfLine[l].empty() ? std::string() : derivedTier[facesOfLine[l].front()]->name;
        // The check covers every tier, including those named earlier in this loop, so two unnamed
        // lines cannot end up with the same derived name.
        const bool taken = std::any_of(sheet.tiers.begin(), sheet.tiers.end(), [&](const Tier& t) { return t.name == name; });
        tier.name = name.empty() || taken ? fmt::format("line {}", tier.line) : name;
    }

    // Cues are added only after all names are settled, so that they can name the tiers.
    AddMeetCues(sheet.tiers, solid::FaceContacts(solid));
    return sheet;
}

}  // namespace cutting::host::designs
