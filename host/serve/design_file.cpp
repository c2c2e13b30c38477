#include "serve/design_file.hpp"

#include "designs/design_error.hpp"
#include "designs/design_sheet.hpp"
#include "evaluate/design_index.hpp"
#include "report/facet_tiers_json.hpp"
#include "report/measures_json.hpp"
#include "serve/api_error.hpp"
#include "serve/design_request.hpp"
#include "serve/stone_report.hpp"
#include "solid/materials.hpp"
#include "solid/proportions.hpp"

#include <string>
#include <utility>

namespace cutting::host::serve {

bool SendsDesignFile(const nlohmann::json& body) {
    const auto it = body.find("design");
    return it != body.end() && !it->is_null();
}

DesignFile ReadDesignFile(const nlohmann::json& body) {
    const std::optional<std::string> text = OptionalString(body, "design");
    if (!text) throw ApiError(kBadRequest, "'design' is missing");
    for (const char* member : {"plugin", "cutting", "edits"}) {
        if (const auto it = body.find(member); it != body.end() && !it->is_null()) {
            throw ApiError(kBadRequest, std::string("'design' replaces 'plugin', 'cutting' and 'edits': '") + member +
                                            "' cannot come with it");
        }
    }
    if (text->size() > designs::kMaxDesignBytes) throw ApiError(kBadRequest, "the design is too large");
    DesignRequest materialOnly;
    materialOnly.material = OptionalString(body, "material");
    if (const auto it = body.find("density"); it != body.end() && !it->is_null()) {
        if (!it->is_number()) throw ApiError(kBadRequest, "'density' must be a number of g/cm3");
        materialOnly.density = it->get<double>();
    }
    DesignFile file;
    file.material = DesignMaterial(materialOnly);
    file.materialNamed = materialOnly.material || materialOnly.density;
    designs::DesignEdits edits;
    if (const auto it = body.find("tiers"); it != body.end() && !it->is_null()) {
        if (!it->is_array()) throw ApiError(kBadRequest, "'tiers' must be a list of \"NAME:angle=DEG\" strings");
        const nlohmann::json& list = *it;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const nlohmann::json& edit = list[i];
            if (!edit.is_string()) throw ApiError(kBadRequest, "'tiers' must be a list of \"NAME:angle=DEG\" strings");
            edits.tiers.push_back(edit.get<std::string>());
        }
    }
    // Re-meeting is the default: only "meet": false turns it off.
    edits.meet = !body.contains("meet") || body.at("meet").is_null() || OptionalFlag(body, "meet");
    try {
        file.opened = designs::OpenDesignText(*text, "", "design", edits);
    } catch (const designs::DesignError& error) {
        throw ApiError(kBadRequest, error.what());
    }
    return file;
}

MaterialChoice DesignFileLightMaterial(const DesignFile& file) {
    if (file.materialNamed) return file.material;
    return WithDesignIndex(file.material, file.opened.design.refractiveIndex);
}

double DesignFileIndexAtD(const DesignFile& file) {
    if (!file.materialNamed || !file.material.index) return file.opened.design.refractiveIndex;
    return solid::RefractiveIndex(*file.material.index, solid::kSodiumD);
}

designs::FacetAnalysis DesignFileSheet(const DesignFile& file) {
    return designs::DesignSheet(file.opened.design, file.opened.built.solid, file.opened.built.lineOfFace);
}

nlohmann::json DesignFileStoneJson(const DesignFile& file, ServerTiming& timing) {
    const designs::OpenedDesign& opened = file.opened;
    const solid::Solid& solid = opened.built.solid;
    nlohmann::json json{{"design",
                         {{"title", opened.title},
                          {"gear", opened.design.gear},
                          {"gear_offset", opened.design.gearOffset},
                          {"facets", opened.facets},
                          {"unit_mm", opened.built.unitMm},
                          {"refractive_index", opened.design.refractiveIndex}}},
                        {"accepted", true},
                        {"verdict", "accepted"},
                        {"parameters", nlohmann::json::array()},
                        {"material", {{"name", file.material.name}, {"density_g_per_cm3", file.material.density}}}};
    json["measures"] = report::MeasuresJson(solid::MeasureProportions(solid, file.material.density), file.material);
    timing.Mark("measures");
    json["mesh"] = MeshJson(solid);
    json["facet_table"] = report::FacetTiersJson(DesignFileSheet(file));
    timing.Mark("facets");
    return json;
}

}  // namespace cutting::host::serve
