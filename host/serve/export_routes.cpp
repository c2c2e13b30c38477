// POST /api/export: a design's file in one of the export formats, written to
// the response as a download, never to disk. A stone the plug-in rejects is
// refused (409) unless "force" is true, as on the command line.
#include "designs/design_solid.hpp"
#include "designs/diagram.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/design_error.hpp"
#include "designs/gemcad.hpp"
#include "evaluate/material_choice.hpp"
#include "evaluate/stone_solid.hpp"
#include "export/export_error.hpp"
#include "export/export_file.hpp"
#include "report/drawing_notes.hpp"
#include "report/stone_titles.hpp"
#include "solid/materials.hpp"
#include "serve/api_error.hpp"
#include "serve/design_request.hpp"
#include "serve/export_formats.hpp"
#include "serve/routes.hpp"

#include <cctype>
#include <string>

namespace cutting::host::serve {

namespace {

// "Lirento oval" -> "Lirento-oval": a file name any system takes.
std::string FileStem(const std::string& name) {
    std::string stem;
    for (const char c : name) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
        stem += plain ? c : '-';
    }
    return stem.empty() ? "stone" : stem;
}

constexpr int kDesignGear = 96;

// n at 589.3 nm of the design's material, diamond's for one given by density.
double IndexAtD(const MaterialChoice& material) {
    return solid::RefractiveIndex(material.index.value_or(solid::FindMaterial("diamond")->index), solid::kSodiumD);
}

// The stone as a GemCad design or a faceting diagram, as `export -o x.asc`
// and `diagram` write them.
std::string RenderFacetingFile(ExportKind kind, const Stone& stone, const solid::Solid& solid,
                               const MaterialChoice& material) {
    const designs::FacetAnalysis analysis = designs::AnalyseFacets(solid, kDesignGear);
    const std::vector<std::string> titles = report::StoneTitleLines(stone);
    if (kind == ExportKind::Design) {
        return designs::WriteGemCad(designs::DesignFromAnalysis(analysis, solid, IndexAtD(material), titles));
    }
    std::vector<std::string> subtitle(titles.begin() + 1, titles.end());
    if (subtitle.size() > 4) subtitle.resize(4);
    const designs::DiagramFigures figures =
        designs::MeasureFigures(solid, material.density, material.name, IndexAtD(material));
    return designs::RenderDiagram(solid, analysis, figures, stone.GetCutting().name, subtitle).svg;
}

}  // namespace

void AddExportRoutes(Router& router, const PluginShelf& shelf) {
    router.Add("POST", "/api/export", [&shelf](Exchange& exchange) {
        const nlohmann::json body = ParseJsonBody(exchange.request.body);
        const DesignRequest design = ReadDesignRequest(body);
        const std::optional<std::string> formatName = OptionalString(body, "format");
        if (!formatName) throw ApiError(kBadRequest, "'format' is missing");
        const ExportFormat& format = FindExportFormat(*formatName);
        const bool force = OptionalFlag(body, "force");
        const bool binary = OptionalFlag(body, "binary");

        Stone stone = OpenDesign(shelf, design);
        if (!stone.IsCorrect() && !force) {
            throw ApiError(kConflict, "the plug-in rejects this parameter set; nothing exported "
                                      "(set \"force\": true to export it anyway)");
        }
        const solid::Solid solid = BuildStoneSolid(stone);
        exchange.timing.Mark("solid");
        exporter::ExportOptions options;
        options.name = stone.GetCutting().name;
        options.binaryPly = binary;
        if (format.format == exporter::Format::Svg) options.notes = report::DrawingNotes(solid);
        std::string content;
        try {
            content = format.kind == ExportKind::Solid
                          ? exporter::RenderFile(format.format, solid, options)
                          : RenderFacetingFile(format.kind, stone, solid, DesignMaterial(design));
        } catch (const exporter::ExportError& error) {
            throw ApiError(kConflict, error.what());
        } catch (const designs::DesignError& error) {
            throw ApiError(kConflict, error.what());
        }
        exchange.timing.Mark("render");
        std::string fileName = FileStem(design.plugin + "-" + stone.GetCutting().name);
        if (format.fileSuffix.empty()) {
            fileName += '.';
            fileName += format.extension;
        } else {
            fileName += format.fileSuffix;
        }
        exchange.response.set_header("Content-Disposition", "attachment; filename=\"" + fileName + "\"");
        exchange.response.set_content(content, std::string(format.contentType));
    });
}

}  // namespace cutting::host::serve
