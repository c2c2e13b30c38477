/*
 * Builds the JSON answers for a stone. StoneJson always fills the cutting, verdict, parameters and
 * material. Only for an accepted stone does it build the solid, once, and derive both measures and
 * mesh from it, marking a timing phase after each step.
 */
#include "serve/stone_report.hpp"

#include "core/guid.hpp"
#include "evaluate/stone_solid.hpp"
#include "report/measures_json.hpp"
#include "report/parameters_json.hpp"
#include "solid/proportions.hpp"

namespace cutting::host::serve {

nlohmann::json MeshJson(const solid::Solid& solid) {
    nlohmann::json vertices = nlohmann::json::array();
    // Vertices keep the solid's order, so the face indices refer into this array.
    for (const solid::Vec3& v : solid.vertices) vertices.push_back({v.x, v.y, v.z});
    nlohmann::json faces = nlohmann::json::array();
    for (const solid::Face& face : solid.faces) faces.push_back(face.loop);
    return {{"vertices", std::move(vertices)}, {"faces", std::move(faces)}};
}

nlohmann::json CuttingJson(const Cutting& cutting) {
    return {{"id", cutting.id}, {"name", cutting.name}, {"guid", FormatGuid(cutting.guid)}};
}

nlohmann::json StoneJson(const DesignRequest& design, Stone& stone, const MaterialChoice& material,
                         ServerTiming& timing) {
    nlohmann::json json{{"plugin", design.plugin}, {"cutting", CuttingJson(stone.GetCutting())},
                        {"edits", design.edits}};
    const bool accepted = stone.IsCorrect();
    json["accepted"] = accepted;
    json["verdict"] = accepted ? "accepted" : "rejected";
    json["parameters"] = report::ParametersJson(stone);
    json["material"] = {{"name", material.name}, {"density_g_per_cm3", material.density}};
    timing.Mark("verdict");
    // Set to null first, so a rejected stone's answer still has both members.
    json["measures"] = nullptr;
    json["mesh"] = nullptr;
    if (accepted) {
        const solid::Solid solid = BuildStoneSolid(stone);
        timing.Mark("solid");
        json["measures"] = report::MeasuresJson(solid::MeasureProportions(solid, material.density), material);
        timing.Mark("measures");
        // The mesh gets no mark here; its time falls into the caller's next phase.
        json["mesh"] = MeshJson(solid);
    }
    return json;
}

}  // namespace cutting::host::serve
