/*
 * Turns a JSON request body into a DesignRequest, then into a stone and a material choice.
 * ParseJsonBody runs first and guarantees an object. ReadDesignRequest then reads each member with
 * a type check. OpenDesign and DesignMaterial consume the result and rethrow the core's InputError
 * as an ApiError with kBadRequest, so the client sees the core's own message.
 */
#include "serve/design_request.hpp"

#include "core/errors.hpp"
#include "core/stone_setup.hpp"
#include "serve/api_error.hpp"

namespace cutting::host::serve {

namespace {
// Every type mismatch ends here, so each message quotes the member. For example, name "cutting"
// with expected "a whole number" gives: 'cutting' must be a whole number.
[[noreturn]] void WrongType(const char* name, const char* expected) {
    throw ApiError(kBadRequest, std::string("'") + name + "' must be " + expected);
}
}  // namespace

nlohmann::json ParseJsonBody(std::string_view body) {
    // With allow_exceptions set to false, malformed text yields a discarded value instead of
    // throwing nlohmann's parse_error. That lets the next line turn it into a 400.
    nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded()) throw ApiError(kBadRequest, "the body is not well-formed JSON");
    if (!json.is_object()) throw ApiError(kBadRequest, "the body must be a JSON object");
    return json;
}

std::optional<std::string> OptionalString(const nlohmann::json& body, const char* name) {
    const auto it = body.find(name);
    // A member that is absent and one sent as null are treated alike.
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) WrongType(name, "a string");
    return it->get<std::string>();
}

bool OptionalFlag(const nlohmann::json& body, const char* name) {
    const auto it = body.find(name);
    // Absent or null reads as false, so a flag only turns on when the client sends true.
    if (it == body.end() || it->is_null()) return false;
    if (!it->is_boolean()) WrongType(name, "true or false");
    return it->get<bool>();
}

DesignRequest ReadDesignRequest(const nlohmann::json& body) {
    DesignRequest design;
    const std::optional<std::string> plugin = OptionalString(body, "plugin");
    // When 'plugin' is absent but a 'design' member is present, the client gets the more specific
    // message.
    if (!plugin) {
        if (body.contains("design")) throw ApiError(kBadRequest, "a design file cannot be sent here: name a plug-in's stone");
        throw ApiError(kBadRequest, "'plugin' is missing");
    }
    design.plugin = *plugin;
    // Any non-null 'tiers' is refused, even though DesignRequest has no field for it.
    if (const auto it = body.find("tiers"); it != body.end() && !it->is_null())
        throw ApiError(kBadRequest, "'tiers' edits a design file: send the stone as 'design' (a plug-in's stone takes 'edits')");
    if (const auto it = body.find("cutting"); it != body.end() && !it->is_null()) {
        // is_number_integer rejects 1.0 and "1", so only a JSON integer selects a cutting.
        if (!it->is_number_integer()) WrongType("cutting", "a whole number");
        design.cutting = it->get<int>();
    }
    if (const auto it = body.find("edits"); it != body.end() && !it->is_null()) {
        if (!it->is_array()) WrongType("edits", "a list of \"KEY=VALUE\" strings");
        // The edits keep the client's order. One non-string element rejects the whole request, not
        // just that entry.
        for (const nlohmann::json& edit : *it) {
            if (!edit.is_string()) WrongType("edits", "a list of \"KEY=VALUE\" strings");
            design.edits.push_back(edit.get<std::string>());
        }
    }
    design.material = OptionalString(body, "material");
    if (const auto it = body.find("density"); it != body.end() && !it->is_null()) {
        // is_number also accepts integers, so 4 is read as 4.0.
        if (!it->is_number()) WrongType("density", "a number of g/cm3");
        design.density = it->get<double>();
    }
    return design;
}

Stone OpenDesign(const PluginShelf& shelf, const DesignRequest& design) {
    const ShelvedPlugin& shelved = shelf.Find(design.plugin);
    const Cutting& cutting = FindCutting(shelved, design.cutting);
    try {
        // Only InputError is translated here; any other exception from the shelf or the stone
        // passes through unchanged.
        return MakeEditedStone(shelved.plugin, cutting, design.edits);
    } catch (const InputError& error) {
        throw ApiError(kBadRequest, error.what());
    }
}

MaterialChoice DesignMaterial(const DesignRequest& design) {
    // Sending both is refused before ChooseMaterial sees either value.
    if (design.material && design.density) throw ApiError(kBadRequest, "give 'material' or 'density', not both");
    try {
        return ChooseMaterial(design.material, design.density);
    } catch (const InputError& error) {
        throw ApiError(kBadRequest, error.what());
    }
}

}  // namespace cutting::host::serve
