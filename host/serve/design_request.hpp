// The design a request names, as JSON:
//   {"plugin": "Lirento", "cutting": 1, "edits": ["table=58%", "crown-angle=34deg"],
//    "material": "sapphire" | "density": 3.9}
// "cutting" (default: the first listed), "edits", "material" and "density"
// may be left out. The edits are applied in order, as --set applies them.
#pragma once

#include "core/stone.hpp"
#include "evaluate/material_choice.hpp"
#include "serve/plugin_shelf.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::serve {

struct DesignRequest {
    std::string plugin;
    int cutting = 0;
    std::vector<std::string> edits;
    std::optional<std::string> material;
    std::optional<double> density;
};

// The body as a JSON object; throws ApiError 400 for anything else.
nlohmann::json ParseJsonBody(std::string_view body);

// Throws ApiError 400 naming a member of the wrong type or a missing plug-in.
DesignRequest ReadDesignRequest(const nlohmann::json& body);

// The optional member `name` as a string / a bool; ApiError 400 for another type.
std::optional<std::string> OptionalString(const nlohmann::json& body, const char* name);
bool OptionalFlag(const nlohmann::json& body, const char* name);

// The request's stone, edits applied; ApiError 404 for an unknown plug-in
// or cutting, 400 for an edit that cannot be read or that the plug-in refuses.
Stone OpenDesign(const PluginShelf& shelf, const DesignRequest& design);

// The material the design asks for (diamond when none); ApiError 400 for an unknown one.
MaterialChoice DesignMaterial(const DesignRequest& design);

}  // namespace cutting::host::serve
