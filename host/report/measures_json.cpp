/*
 * Copies a solid's proportions and the chosen material into one flat JSON object, writing absent
 * optional measures as null through a local helper.
 */
#include "report/measures_json.hpp"

#include <optional>

namespace cutting::host::report {

namespace {
// An empty optional becomes JSON null rather than being left out, so the key is still present in
// the object.
nlohmann::json OrNull(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}
}  // namespace

// The table and the crown and pavilion angles go through OrNull; the material's name and density
// are written as the choice holds them.
nlohmann::json MeasuresJson(const solid::Proportions& p, const MaterialChoice& material) {
    return {
        {"length_mm", p.lengthMm},
        {"width_mm", p.widthMm},
        {"depth_mm", p.depthMm},
        {"length_to_width", p.lengthToWidth},
        {"total_depth_pct", p.totalDepthPct},
        {"table_pct", OrNull(p.tablePct)},
        {"crown_height_pct", p.crownHeightPct},
        {"pavilion_depth_pct", p.pavilionDepthPct},
        {"girdle_thickness_pct", p.girdleThicknessPct},
        {"crown_angle_deg", OrNull(p.crownAngleDeg)},
        {"pavilion_angle_deg", OrNull(p.pavilionAngleDeg)},
        {"volume_mm3", p.volumeMm3},
        {"surface_area_mm2", p.surfaceAreaMm2},
        {"material", material.name},
        {"density_g_per_cm3", material.density},
        {"carats", p.carats},
        {"max_non_planarity_mm", p.maxNonPlanarityMm},
        {"closed", p.closed},
        {"convex", p.convex},
    };
}

}  // namespace cutting::host::report
