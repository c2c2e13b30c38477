// The files the server hands out as downloads, by the format names clients
// use ("obj", "glb", ...).
#pragma once

#include "export/export_file.hpp"

#include <span>
#include <string_view>

namespace cutting::host::serve {

// What a download holds: the solid in a mesh or drawing format, the stone as
// a GemCad faceting design (text or binary), or its printable faceting diagram.
enum class ExportKind { Solid, Design, BinaryDesign, Diagram };

struct ExportFormat {
    std::string_view extension;    // "obj", also the format's name in requests
    std::string_view name;         // "Wavefront OBJ"
    std::string_view contentType;  // "model/obj"; spelt so that the answer is sent uncompressed (see router.hpp)
    exporter::Format format;       // for ExportKind::Solid
    ExportKind kind = ExportKind::Solid;
    std::string_view fileSuffix = {};  // after the stem, when not "." + extension
};

std::span<const ExportFormat> ExportFormats();

// The format named `extension`; throws ApiError 400 listing the known ones.
const ExportFormat& FindExportFormat(std::string_view extension);

}  // namespace cutting::host::serve
