/*
 * Turns a solid's faces into the facet table a cutter reads. AnalyseFacets measures each face's
 * angle, azimuth, nearest gear index and cheater. It groups faces into tiers by side, angle and
 * distance, gives each tier a kind from what its first facet touches, sorts the tiers into cutting
 * order and names them. AddMeetCues then writes each tier's cue from the earlier tiers it shares a
 * vertex with, and the last step finds the rotational symmetry and mirror on the gear. One
 * solid::FaceContacts, built from the solid, answers every side and contact question.
 */
#include "facet_analysis.hpp"

#include "solid/face_contacts.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace cutting::host::designs {

namespace {

using solid::Vec3;

constexpr double kDegree = std::numbers::pi / 180.0;
using Side = solid::FaceSide;

// Kinds not listed, the crown kinds, get 'C'. The letter decides which counter numbers a tier's
// name.
char Letter(TierKind kind) {
    switch (kind) {
        case TierKind::PavilionMain:
        case TierKind::LowerGirdle:
        case TierKind::Pavilion:
        case TierKind::Culet: return 'P';
        case TierKind::Girdle: return 'G';
        case TierKind::Table: return 'T';
        default: return 'C';
    }
}

}  // namespace

std::string_view TierKindName(TierKind kind) {
    switch (kind) {
        case TierKind::PavilionMain: return "pavilion main";
        case TierKind::LowerGirdle: return "lower girdle";
        case TierKind::Pavilion: return "pavilion";
        case TierKind::Culet: return "culet";
        case TierKind::Girdle: return "girdle";
        case TierKind::CrownMain: return "crown main";
        case TierKind::Star: return "star";
        case TierKind::UpperGirdle: return "upper girdle";
        case TierKind::Crown: return "crown";
        case TierKind::Table: return "table";
    }
    // Reached only for a value outside the listed kinds.
    return "";
}

// Only these six gear sizes count as known.
bool IsKnownGear(int gear) {
    return gear == 64 || gear == 72 || gear == 77 || gear == 80 || gear == 96 || gear == 120;
}

// The angle is measured from vertical, and its sign bit (so also −0) points the normal downward.
// Azimuth turns from +y toward +x: angle 90 with azimuth 0 gives (0, 1, 0), and angle 41 with
// azimuth 90 gives (sin 41°, 0, cos 41°).
Vec3 FacetNormal(double angleDeg, double azimuthDeg) {
    const double tilt = std::fabs(angleDeg) * kDegree;
    const double azimuth = azimuthDeg * kDegree;
    const double horizontal = std::sin(tilt);
    const double vertical = std::signbit(angleDeg) ? -std::cos(tilt) : std::cos(tilt);
    return {horizontal * std::sin(azimuth), horizontal * std::cos(azimuth), vertical};
}

// Index 24 on gear 96 is 90°; fractional indices work too.
double AzimuthOfIndex(double index, int gear) {
    return 360.0 * index / static_cast<double>(gear);
}

// Expects the tiers already in cutting order and named, since each tier lists only the earlier
// tiers it meets, by name and in that order. The cue is "to the culet point" for a pavilion main
// that reaches a pointed culet, then "meet P1, P2", joined by "; ". When both are empty, a plain
// fallback is used.
void AddMeetCues(std::vector<Tier>& tiers, const solid::FaceContacts& contacts) {
    // Meet points: the tiers cut earlier that share a vertex with this one.
    for (std::size_t t = 0; t < tiers.size(); ++t) {
        Tier& tier = tiers[t];
        tier.meets.clear();
        for (std::size_t e = 0; e < t; ++e) {
            const Tier& earlier = tiers[e];
            const bool meets = std::any_of(tier.facets.begin(), tier.facets.end(), [&](const FacetInfo& a) {
                return std::any_of(earlier.facets.begin(), earlier.facets.end(),
                                   [&](const FacetInfo& b) { return contacts.SharesVertex(a.face, b.face); });
            });
            if (meets) tier.meets.push_back(earlier.name);
        }
        std::string cue;
        if (tier.kind == TierKind::PavilionMain && !contacts.HasCulet() &&
            std::any_of(tier.facets.begin(), tier.facets.end(), [&](const FacetInfo& f) { return contacts.TouchesCulet(f.face); }))
            cue = "to the culet point";
        if (!tier.meets.empty()) {
            if (!cue.empty()) cue += "; ";
            cue += "meet ";
            for (std::size_t i = 0; i < tier.meets.size(); ++i) cue += (i ? ", " : "") + tier.meets[i];
        }
        if (cue.empty()) cue = tier.kind == TierKind::Girdle ? "cut to size" : "cut to depth";
        tier.cue = cue;
    }
}

FacetAnalysis AnalyseFacets(const solid::Solid& s, int gear) {
    FacetAnalysis analysis;
    analysis.gear = gear;
    const Vec3 size = s.bounds.Size();
    // Tolerances scale with the stone's largest size. The 1e-300 floor keeps a zero-size solid
    // from giving a zero tolerance.
    const double extent = std::max({size.x, size.y, size.z, 1e-300});
    const double tolerance = 1e-6 * extent;
    const solid::FaceContacts contacts(s);

    // Every face as a facet.
    std::vector<FacetInfo> facets;
    for (std::size_t f = 0; f < s.faces.size(); ++f) {
        const solid::Face& face = s.faces[f];
        FacetInfo info;
        info.face = static_cast<int>(f);
        info.normal = face.normal;
        // Distance of the face's plane from the origin, measured along its normal.
        info.distanceMm = Dot(face.normal, face.centroid);
        info.angleDeg = solid::FaceAngleDeg(face.normal);
        const double horizontal = std::hypot(face.normal.x, face.normal.y);
        if (horizontal > 1e-15) {
            // atan2(x, y) measures clockwise from +y as seen from above, matching FacetNormal, and
            // the result is moved into [0, 360).
            double azimuth = std::atan2(face.normal.x, face.normal.y) / kDegree;
            if (azimuth < 0.0) azimuth += 360.0;
            info.azimuthDeg = azimuth;
            // The fractional index lies in (0, gear]: azimuth 0 gives gear, not 0.
            info.fractionalIndex = azimuth / 360.0 * gear;
            if (info.fractionalIndex <= 0.0) info.fractionalIndex += gear;
        } else {
            info.azimuthDeg = 0.0;
            // A level face has no azimuth and is put on index gear.
            info.fractionalIndex = gear;
        }
        // Takes the nearest tooth, writing 0 as gear, and keeps the remainder as the cheater
        // angle. On gear 96, 24.3 gives index 24 and +1.125°, and 95.6 gives index 96 and −1.5°.
        const double nearest = std::round(info.fractionalIndex);
        info.index = static_cast<int>(nearest) % gear;
        if (info.index <= 0) info.index += gear;
        info.cheaterDeg = (info.fractionalIndex - nearest) * 360.0 / gear;
        facets.push_back(info);
    }

    // Tiers: one side, one angle within 0.01°, one distance.
    struct Group {
        Side side;
        std::vector<FacetInfo> facets;
    };
    std::vector<Group> groups;
    // Each face joins the first group on its side whose first facet is within both tolerances.
    // Grouping therefore depends on face order and compares only against that first facet.
    for (const FacetInfo& facet : facets) {
        const Side side = contacts.Side(facet.face);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            const FacetInfo& first = g.facets.front();
            return g.side == side && std::fabs(first.angleDeg - facet.angleDeg) <= kTierAngleTolerance &&
                   std::fabs(first.distanceMm - facet.distanceMm) <= tolerance;
        });
        if (it == groups.end()) groups.push_back({side, {facet}});
        else it->facets.push_back(facet);
    }

    // Kinds, from what a tier's first facet touches.
    for (Group& g : groups) {
        // Sorted by fractional index, so the first facet, which sets the tier's angle, distance
        // and kind, has the lowest index.
        std::sort(g.facets.begin(), g.facets.end(),
                  [](const FacetInfo& a, const FacetInfo& b) { return a.fractionalIndex < b.fractionalIndex; });
        Tier tier;
        tier.angleDeg = g.facets.front().angleDeg;
        tier.distanceMm = g.facets.front().distanceMm;
        const int face = g.facets.front().face;
        if (g.side == Side::Girdle) {
            tier.kind = TierKind::Girdle;
        } else if (contacts.Flat(face)) {
            tier.kind = g.side == Side::Crown ? TierKind::Table : TierKind::Culet;
        } else if (g.side == Side::Crown) {
            const bool table = contacts.TouchesTable(face);
            const bool girdle = contacts.TouchesGirdle(face);
            tier.kind = table && girdle ? TierKind::CrownMain
                        : table         ? TierKind::Star
                        : girdle        ? TierKind::UpperGirdle
                                        : TierKind::Crown;
        } else {
            const bool culet = contacts.TouchesCulet(face);
            const bool girdle = contacts.TouchesGirdle(face);
            // A pavilion facet touching the culet is a main whether or not it reaches the girdle.
            tier.kind = culet && girdle ? TierKind::PavilionMain
                        : girdle        ? TierKind::LowerGirdle
                        : culet         ? TierKind::PavilionMain
                                        : TierKind::Pavilion;
        }
        tier.facets = std::move(g.facets);
        analysis.tiers.push_back(std::move(tier));
    }

    // Cutting order: by kind, then around the gear, then by angle.
    std::stable_sort(analysis.tiers.begin(), analysis.tiers.end(), [](const Tier& a, const Tier& b) {
        // Kinds compare in the enum's order; stable_sort keeps the grouping order for exact ties.
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.facets.front().fractionalIndex != b.facets.front().fractionalIndex)
            return a.facets.front().fractionalIndex < b.facets.front().fractionalIndex;
        return std::fabs(a.angleDeg) < std::fabs(b.angleDeg);
    });
    // Separate counters for P, G and C give names such as P1, P2, G1 and C1; the table is just T.
    int counts[3] = {0, 0, 0};
    for (Tier& tier : analysis.tiers) {
        const char letter = Letter(tier.kind);
        if (letter == 'T') tier.name = "T";
        else tier.name = std::string(1, letter) + std::to_string(++counts[letter == 'P' ? 0 : letter == 'G' ? 1 : 2]);
    }

    AddMeetCues(analysis.tiers, contacts);

    // Symmetry on the gear: the largest rotation and the mirror that map every
    // tier's indices onto themselves.
    const auto sameIndexSet = [&](const Tier& tier, auto map) {
        for (const FacetInfo& f : tier.facets) {
            // Level facets are skipped because their index does not turn.
            if (std::fabs(f.angleDeg) < kTierAngleTolerance) continue;
            // The mapped index is wrapped into (0, gear] like fractionalIndex, and a match also
            // counts across the wrap, so a value just above 0 matches 96 on gear 96.
            double mapped = std::fmod(map(f.fractionalIndex), static_cast<double>(gear));
            if (mapped <= 1e-9) mapped += gear;
            const bool found = std::any_of(tier.facets.begin(), tier.facets.end(), [&](const FacetInfo& o) {
                const double d = std::fabs(o.fractionalIndex - mapped);
                return d < 1e-6 || std::fabs(d - gear) < 1e-6;
            });
            if (!found) return false;
        }
        return true;
    };
    // Tries the divisors of the gear from the largest down. The first rotation by gear/k teeth
    // that maps every tier onto itself sets the symmetry, and k = 1, a full turn, always passes.
    // Eight facets at 3, 15, …, 87 on gear 96 pass with step 12 (k = 8) but fail at every larger
    // divisor.
    for (int k = gear; k >= 1; --k) {
        if (gear % k != 0) continue;
        const double step = static_cast<double>(gear) / k;
        if (std::all_of(analysis.tiers.begin(), analysis.tiers.end(),
                        [&](const Tier& t) { return sameIndexSet(t, [&](double i) { return i + step; }); })) {
            analysis.symmetry = k;
            break;
        }
    }
    // The mirror maps index i to 2·gear − i, which is −i on the gear, reflecting about the
    // azimuth-0 axis.
    analysis.mirror = std::all_of(analysis.tiers.begin(), analysis.tiers.end(),
                                  [&](const Tier& t) { return sameIndexSet(t, [&](double i) { return 2.0 * gear - i; }); });
    return analysis;
}

}  // namespace cutting::host::designs
