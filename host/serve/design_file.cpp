/*
 * Turns a request body into an opened design file and answers it as a stone. ReadDesignFile checks
 * the members, decodes a base64 .gem, gathers the material and the tier edits, counts the facets
 * before the solid is built and opens the design. The other functions read the resulting
 * DesignFile to pick the material light is traced in, the index to record, the design's sheet and
 * the JSON stone answer, marking the measures and facets steps on the timing.
 */
#include "serve/design_file.hpp"

#include "designs/design_error.hpp"
#include "designs/design_sheet.hpp"
#include "evaluate/design_index.hpp"
#include "report/facet_tiers_json.hpp"
#include "report/measures_json.hpp"
#include "serve/api_error.hpp"
#include "serve/design_request.hpp"
#include "serve/stone_report.hpp"
#include "serve/work_bound.hpp"
#include "solid/materials.hpp"
#include "solid/proportions.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace cutting::host::serve {

namespace {

// A member counts as sent only when it is present and not null, so {"design": null} is treated as
// absent.
bool Sends(const nlohmann::json& body, const char* member) {
    const auto it = body.find(member);
    return it != body.end() && !it->is_null();
}

// Standard base64 (RFC 4648); blanks and line breaks are skipped, padding
// is optional. Empty for text that is not base64.
std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    bool padding = false;
    for (const char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
        // Once an '=' is seen, any further data character is refused below, so padding may only
        // come at the end; how many '=' there are is not checked.
        if (c == '=') {
            padding = true;
            continue;
        }
        int value = -1;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        if (value < 0 || padding) return std::nullopt;
        // Each character adds 6 bits, and every fourth one yields three bytes. For "TWFu": T=19,
        // W=22, F=5, u=46 give bits 0x4D616E, which is the output "Man".
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // One leftover character carries only 6 bits, too few for a byte, so it fails. Two give 12
    // bits, whose top 8 make one byte (hence >> 4). Three give 18 bits, which make two bytes (>>
    // 10 and >> 2), and the low bits are dropped.
    if (count == 1) return std::nullopt;
    if (count == 2) out += static_cast<char>((bits >> 4) & 0xFF);
    if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return out;
}

}  // namespace

bool SendsDesignFile(const nlohmann::json& body) { return Sends(body, "design") || Sends(body, "designGem"); }

DesignFile ReadDesignFile(const nlohmann::json& body) {
    // Both members at once are refused first, so the later reads never have to choose between
    // them.
    if (Sends(body, "design") && Sends(body, "designGem"))
        throw ApiError(kBadRequest, "'design' and 'designGem' cannot come together: send the file in one of them");
    const bool binary = Sends(body, "designGem");
    std::optional<std::string> text = OptionalString(body, binary ? "designGem" : "design");
    if (!text) throw ApiError(kBadRequest, "'design' is missing");
    if (binary) {
        // Base64 takes 4 characters per 3 bytes, so this bound (the limit's encoded size plus one
        // group) refuses an oversized .gem before it is decoded; the decoded size is checked again
        // below.
        if (text->size() > designs::kMaxDesignBytes / 3 * 4 + 4) throw ApiError(kBadRequest, "the design is too large");
        text = DecodeBase64(*text);
        if (!text) throw ApiError(kBadRequest, "'designGem' must be the file's bytes in base64");
    }
    // The design takes the place of the plug-in members, so any of plugin, cutting or edits that
    // is present and not null is refused.
    for (const char* member : {"plugin", "cutting", "edits"}) {
        if (const auto it = body.find(member); it != body.end() && !it->is_null()) {
            throw ApiError(kBadRequest, std::string(binary ? "'designGem'" : "'design'") +
                                            " replaces 'plugin', 'cutting' and 'edits': '" + member +
                                            "' cannot come with it");
        }
    }
    // The check comes after decoding, so a binary design is bounded by its byte count and not only
    // by its text length.
    if (text->size() > designs::kMaxDesignBytes) throw ApiError(kBadRequest, "the design is too large");
    // Only the material members are put into a DesignRequest, so DesignMaterial resolves a name or
    // a density the same way it does for any request.
    DesignRequest materialOnly;
    materialOnly.material = OptionalString(body, "material");
    if (const auto it = body.find("density"); it != body.end() && !it->is_null()) {
        if (!it->is_number()) throw ApiError(kBadRequest, "'density' must be a number of g/cm3");
        materialOnly.density = it->get<double>();
    }
    DesignFile file;
    file.material = DesignMaterial(materialOnly);
    // Records whether the client chose the material; when neither member was sent, the choice is
    // replaced below, once the design's index is known.
    file.materialNamed = materialOnly.material || materialOnly.density;
    designs::DesignEdits edits;
    if (const auto it = body.find("tiers"); it != body.end() && !it->is_null()) {
        if (!it->is_array()) throw ApiError(kBadRequest, "'tiers' must be a list of \"NAME:angle=DEG\" strings");
        const nlohmann::json& list = *it;
        // Each entry must be a string; the entries are kept in order and handed unparsed to the
        // design opener.
        for (std::size_t i = 0; i < list.size(); ++i) {
            const nlohmann::json& edit = list[i];
            if (!edit.is_string()) throw ApiError(kBadRequest, "'tiers' must be a list of \"NAME:angle=DEG\" strings");
            edits.tiers.push_back(edit.get<std::string>());
        }
    }
    // Re-meeting is the default: only "meet": false turns it off.
    edits.meet = !body.contains("meet") || body.at("meet").is_null() || OptionalFlag(body, "meet");
    try {
        // A design of more facets than the server takes is refused before its solid is built.
        std::size_t facets = 0;
        // The text is parsed once just to count facets: each facet line counts its indices, and a
        // line with none still counts as one, so indices {0, 24, 48} count 3. The count is checked
        // before the costlier open builds the solid.
        const designs::Design parsed = binary ? designs::ReadDesignBytes(*text, "") : designs::ParseGemCad(*text, "");
        for (const designs::FacetLine& line : parsed.facets) facets += std::max<std::size_t>(1, line.indices.size());
        CheckFacetCount(facets);
        file.opened = binary ? designs::OpenDesignBytes(*text, "", "design", edits)
                             : designs::OpenDesignText(*text, "", "design", edits);
    } catch (const designs::DesignError& error) {
        throw ApiError(kBadRequest, error.what());
    }
    // Unnamed, the material is the design's own: the catalogue's at its index, else of unknown density.
    if (!file.materialNamed) file.material = DesignFileMaterial(std::nullopt, std::nullopt, file.opened.design.refractiveIndex);
    return file;
}

RequestedStone ReadRequestedStone(const nlohmann::json& body) {
    RequestedStone stone;
    // A design member takes precedence: when one is sent, the body is never read as a plug-in
    // request, and ReadDesignFile refuses the plug-in members.
    if (SendsDesignFile(body)) {
        stone.file = ReadDesignFile(body);
    } else {
        stone.plugin = ReadDesignRequest(body);
    }
    return stone;
}

MaterialChoice DesignFileLightMaterial(const DesignFile& file) {
    // A named material is used as chosen; otherwise the design's refractive index is applied to
    // the fallback material.
    if (file.materialNamed) return file.material;
    return WithDesignIndex(file.material, file.opened.design.refractiveIndex);
}

double DesignFileIndexAtD(const DesignFile& file) {
    // The design's index is kept when the material was not named, or when the named material has
    // no index; otherwise the material's index is evaluated at the sodium D wavelength.
    if (!file.materialNamed || !file.material.index) return file.opened.design.refractiveIndex;
    return solid::RefractiveIndex(*file.material.index, solid::kSodiumD);
}

designs::FacetAnalysis DesignFileSheet(const DesignFile& file) {
    // The built solid's lineOfFace ties each face to the file's facet line, so the sheet can
    // follow the file's own tiers.
    return designs::DesignSheet(file.opened.design, file.opened.built.solid, file.opened.built.lineOfFace);
}

nlohmann::json DesignFileStoneJson(const DesignFile& file, ServerTiming& timing) {
    const designs::OpenedDesign& opened = file.opened;
    const solid::Solid& solid = opened.built.solid;
    // For a design, accepted, verdict and an empty parameters list are written as constants, and
    // the material is reported as chosen or as it fell back.
    nlohmann::json json{{"design",
                         {{"title", opened.title},
                          {"gear", opened.design.gear},
                          {"gear_offset", opened.design.gearOffset},
                          {"facets", opened.facets},
                          {"unit_mm", opened.built.unitMm},
                          {"refractive_index", opened.design.refractiveIndex},
                          {"notes", opened.built.notes}}},
                        {"accepted", true},
                        {"verdict", "accepted"},
                        {"parameters", nlohmann::json::array()},
                        {"material", {{"name", file.material.name}, {"density_g_per_cm3", file.material.density}}}};
    // Measures use the chosen material's density. The timing marks follow the measures and then
    // the mesh together with the facet table, so the two steps are timed apart.
    json["measures"] = report::MeasuresJson(solid::MeasureProportions(solid, file.material.density), file.material);
    timing.Mark("measures");
    json["mesh"] = MeshJson(solid);
    json["facet_table"] = report::FacetTiersJson(DesignFileSheet(file));
    timing.Mark("facets");
    return json;
}

}  // namespace cutting::host::serve
