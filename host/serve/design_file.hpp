// A GemCad design sent as text, in place of a plug-in's stone:
//   {"design": "GemCad 5.0\r\ng 96 0\r\n...", "material": "sapphire" | "density": 3.9,
//    "tiers": ["P1:angle=41deg", "G1:distance=1.02"], "meet": false}
// or a binary design (.gem) as base64: {"designGem": "AAAA..."}. Either
// excludes "plugin", "cutting" and "edits", and the other. The design is
// read, its tiers edited as --tier edits them (re-met unless "meet" is
// false) and its solid built as the subcommands open a design file. Without
// "material" or "density" its material is the catalogue's whose n_D is
// within 0.005 of the design's index, else one of unknown density (a weight
// of null).
#pragma once

#include "designs/design_text.hpp"
#include "designs/facet_analysis.hpp"
#include "evaluate/material_choice.hpp"
#include "serve/design_request.hpp"
#include "serve/server_timing.hpp"

#include <nlohmann/json.hpp>

#include <optional>

namespace cutting::host::serve {

struct DesignFile {
    designs::OpenedDesign opened;
    MaterialChoice material;      // for the weight; unnamed, the catalogue's at the design's index, else of unknown density
    bool materialNamed = false;   // "material" or "density" was given
};

// Whether the body sends a design file ("design" or "designGem" present and
// not null).
bool SendsDesignFile(const nlohmann::json& body);

// Reads and opens the design; ApiError 400 for a member of the wrong type, a
// design sent with a plug-in's members, an unknown material, or a file the
// reader refuses (its one-line "line N: ..." message).
DesignFile ReadDesignFile(const nlohmann::json& body);

// The stone a request asks about: the design file it sends, or else the
// plug-in's stone it names. Reading either throws as its reader does.
struct RequestedStone {
    std::optional<DesignFile> file;
    std::optional<DesignRequest> plugin;
};
RequestedStone ReadRequestedStone(const nlohmann::json& body);

// The material light is traced in: the named one, else the design's own index.
MaterialChoice DesignFileLightMaterial(const DesignFile& file);

// The refractive index at 589.3 nm a .asc file or a diagram records: the
// named material's, else the design's own.
double DesignFileIndexAtD(const DesignFile& file);

// The design's own sheet: its tiers as the file names, orders and notes
// them, on its gear as written, with each tier's kind and meet points.
designs::FacetAnalysis DesignFileSheet(const DesignFile& file);

// The stone answer for a design:
//   {"design": {"title", "gear", "facets", "unit_mm", "refractive_index", "notes"},
//    "accepted": true, "verdict": "accepted", "parameters": [], "material": {...},
//    "measures": {...}, "mesh": {...}, "facet_table": {"gear", "symmetry", "mirror", "tiers": [...]}}
// with the design's sheet as `diagram --format json` gives it.
nlohmann::json DesignFileStoneJson(const DesignFile& file, ServerTiming& timing);

}  // namespace cutting::host::serve
