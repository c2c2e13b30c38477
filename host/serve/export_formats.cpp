/*
 * Holds the fixed table of download formats and looks one up by the extension a client names.
 * ExportFormats hands out the table in its declared order. That same order is used when an unknown
 * name is answered with the list of known ones.
 */
#include "serve/export_formats.hpp"

#include "serve/api_error.hpp"

#include <array>
#include <string>

namespace cutting::host::serve {

namespace {
// std::array deduces its size from the initializers, so adding an entry needs no count change.
constexpr std::array kFormats{
    ExportFormat{"obj", "Wavefront OBJ", "model/obj", exporter::Format::Obj},
    ExportFormat{"stl", "binary STL", "model/stl", exporter::Format::Stl},
    ExportFormat{"ply", "PLY", "application/x-ply", exporter::Format::Ply},
    ExportFormat{"glb", "glTF binary", "model/gltf-binary", exporter::Format::Glb},
    ExportFormat{"svg", "SVG drawing", "image/svg+xml; charset=utf-8", exporter::Format::Svg},
    ExportFormat{"asc", "GemCad design", "text/plain; charset=utf-8", exporter::Format::Svg, ExportKind::Design},
    ExportFormat{"gem", "GemCad binary design", "application/octet-stream", exporter::Format::Svg,
                 ExportKind::BinaryDesign},
    ExportFormat{"diagram", "faceting diagram", "image/svg+xml; charset=utf-8", exporter::Format::Svg,
                 ExportKind::Diagram, "-diagram.svg"},
};
}  // namespace

std::span<const ExportFormat> ExportFormats() { return kFormats; }

// The match is exact and case-sensitive, so "OBJ" is unknown.
const ExportFormat& FindExportFormat(std::string_view extension) {
    std::string known;
    for (const ExportFormat& format : kFormats) {
        if (format.extension == extension) return format;
        // The list only matters when nothing matches, and by then it holds every extension. An
        // unknown "xyz" gets "use one of obj, stl, ply, glb, svg, asc, gem, diagram".
        known += (known.empty() ? "" : ", ") + std::string(format.extension);
    }
    throw ApiError(kBadRequest, "unknown format '" + std::string(extension) + "': use one of " + known);
}

}  // namespace cutting::host::serve
