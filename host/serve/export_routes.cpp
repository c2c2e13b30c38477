// POST /api/export: a design's file in one of the export formats, written to
// the response as a download, never to disk; the design is a plug-in's stone
// or a design file. A stone the plug-in rejects is
// refused (409) unless "force" is true, as on the command line.
#include "designs/design_solid.hpp"
#include "designs/diagram.hpp"
#include "designs/facet_analysis.hpp"
#include "designs/gem_binary.hpp"
#include "designs/design_error.hpp"
#include "designs/gemcad.hpp"
#include "evaluate/material_choice.hpp"
#include "evaluate/stone_solid.hpp"
#include "export/export_error.hpp"
#include "export/export_file.hpp"
#include "report/plugin_stone_design.hpp"
#include "report/drawing_notes.hpp"
#include "report/stone_titles.hpp"
#include "solid/materials.hpp"
#include "serve/api_error.hpp"
#include "serve/design_file.hpp"
#include "serve/design_request.hpp"
#include "serve/export_formats.hpp"
#include "serve/routes.hpp"

#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// A design's title as a file name: its first words, up to 40 characters
// ("Tolkowsky round brilliant (1919): ..." -> "Tolkowsky-round-brilliant-1919").
std::string TitleStem(const std::string& title) {
    constexpr std::size_t kMaxLength = 40;
    std::string stem;
    for (const char c : FileStem(title)) {
        if (c == '-' && (stem.empty() || stem.back() == '-')) continue;
        stem += c;
    }
    if (stem.size() > kMaxLength) {
        const std::size_t cut = stem.rfind('-', kMaxLength);
        stem.resize(cut == std::string::npos || cut == 0 ? kMaxLength : cut);
    }
    while (!stem.empty() && stem.back() == '-') stem.pop_back();
    return stem.empty() ? "design" : stem;
}

constexpr int kDesignGear = 96;

// n at 589.3 nm of the design's material, diamond's for one given by density.
double IndexAtD(const MaterialChoice& material) {
    return solid::RefractiveIndex(material.index.value_or(solid::FindMaterial("diamond")->index), solid::kSodiumD);
}

// What is exported: a plug-in's stone or a design file, as a solid with its
// names, title lines and the material its design file records.
struct ExportSource {
    std::string name;                    // the cutting's name, or the design's title
    std::string fileStem;
    std::vector<std::string> titles;
    std::vector<std::string> footnotes;  // a design file's own
    solid::Solid solid;
    MaterialChoice material;
    double indexAtD = 0.0;
    int gear = kDesignGear;
    std::optional<Stone> stone;          // a plug-in's, whose design carries the --set line that rebuilds it
    std::optional<designs::Design> design;           // a design file's, written as it was read
    std::optional<designs::FacetAnalysis> sheet;     // and its own sheet
};

ExportSource PluginSource(const PluginShelf& shelf, const DesignRequest& design, bool force) {
    Stone stone = OpenDesign(shelf, design);
    if (!stone.IsCorrect() && !force) {
        throw ApiError(kConflict, "the plug-in rejects this parameter set; nothing exported "
                                  "(set \"force\": true to export it anyway)");
    }
    const MaterialChoice material = DesignMaterial(design);
    ExportSource source{stone.GetCutting().name, FileStem(design.plugin + "-" + stone.GetCutting().name),
                        report::StoneTitleLines(stone), {}, BuildStoneSolid(stone), material, IndexAtD(material),
                        kDesignGear, std::nullopt, std::nullopt, std::nullopt};
    source.stone.emplace(std::move(stone));
    return source;
}

ExportSource DesignFileSource(DesignFile file) {
    designs::OpenedDesign& opened = file.opened;
    const double index = DesignFileIndexAtD(file);
    designs::FacetAnalysis sheet = DesignFileSheet(file);
    const int gear = opened.design.gear;
    return {opened.title,          TitleStem(opened.title), opened.design.titles, opened.design.footnotes,
            std::move(opened.built.solid), file.material, index, gear, std::nullopt, std::move(opened.design),
            std::move(sheet)};
}

// The stone as a GemCad design or a faceting diagram, as `export -o x.asc`
// and `diagram` write them.
std::string RenderFacetingFile(ExportKind kind, const ExportSource& source) {
    const auto write = [kind](const designs::Design& design) {
        return kind == ExportKind::BinaryDesign ? designs::WriteGem(design) : designs::WriteGemCad(design);
    };
    if ((kind == ExportKind::Design || kind == ExportKind::BinaryDesign) && source.design) {
        designs::Design design = *source.design;  // the designer's own lines, names and notes
        design.refractiveIndex = source.indexAtD;
        return write(design);
    }
    const designs::FacetAnalysis analysis =
        source.sheet ? *source.sheet : designs::AnalyseFacets(source.solid, source.gear);
    if (kind == ExportKind::Design || kind == ExportKind::BinaryDesign) {
        if (source.stone) return write(report::PluginStoneDesign(*source.stone, source.solid, analysis, source.indexAtD));
        designs::Design design = designs::DesignFromAnalysis(analysis, source.solid, source.indexAtD, source.titles);
        if (!source.footnotes.empty()) design.footnotes = source.footnotes;
        return write(design);
    }
    std::vector<std::string> subtitle;  // the title lines after the first, at most 4
    for (std::size_t line = 1; line < source.titles.size() && subtitle.size() < 4; ++line) {
        subtitle.push_back(source.titles[line]);
    }
    const designs::DiagramFigures figures =
        designs::MeasureFigures(source.solid, source.material.density, source.material.name, source.indexAtD);
    return designs::RenderDiagram(source.solid, analysis, figures, source.name, subtitle).svg;
}

}  // namespace

void AddExportRoutes(Router& router, const PluginShelf& shelf) {
    router.Add("POST", "/api/export", [&shelf](Exchange& exchange) {
        const nlohmann::json body = ParseJsonBody(exchange.request.body);
        RequestedStone stone = ReadRequestedStone(body);
        const std::optional<std::string> formatName = OptionalString(body, "format");
        if (!formatName) throw ApiError(kBadRequest, "'format' is missing");
        const ExportFormat& format = FindExportFormat(*formatName);
        const bool force = OptionalFlag(body, "force");
        const bool binary = OptionalFlag(body, "binary");

        const ExportSource source =
            stone.file ? DesignFileSource(std::move(*stone.file)) : PluginSource(shelf, *stone.plugin, force);
        exchange.timing.Mark("solid");
        exporter::ExportOptions options;
        options.name = source.name;
        options.binaryPly = binary;
        if (format.format == exporter::Format::Svg) options.notes = report::DrawingNotes(source.solid, source.material);
        std::string content;
        try {
            content = format.kind == ExportKind::Solid ? exporter::RenderFile(format.format, source.solid, options)
                                                       : RenderFacetingFile(format.kind, source);
        } catch (const exporter::ExportError& error) {
            throw ApiError(kConflict, error.what());
        } catch (const designs::DesignError& error) {
            throw ApiError(kConflict, error.what());
        }
        exchange.timing.Mark("render");
        std::string fileName = source.fileStem;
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
