// The files the server hands out as downloads, by the format names clients
// use ("obj", "glb", ...).
#pragma once

#include "export/export_file.hpp"

#include <span>
#include <string_view>

namespace cutting::host::serve {

struct ExportFormat {
    std::string_view extension;    // "obj", also the format's name in requests
    std::string_view name;         // "Wavefront OBJ"
    std::string_view contentType;  // "model/obj"; spelt so that the answer is sent uncompressed (see router.hpp)
    exporter::Format format;
};

std::span<const ExportFormat> ExportFormats();

// The format named `extension`; throws ApiError 400 listing the known ones.
const ExportFormat& FindExportFormat(std::string_view extension);

}  // namespace cutting::host::serve
