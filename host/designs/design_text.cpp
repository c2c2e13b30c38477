#include "design_text.hpp"

#include "design_error.hpp"
#include "gem_binary.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace cutting::host::designs {

namespace {

bool EndsWithAsc(std::string_view source) {
    if (source.size() < 4) return false;
    std::string ext(source.substr(source.size() - 4));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".asc";
}

OpenedDesign Opened(Design design, std::string_view fallbackTitle) {
    OpenedDesign opened;
    opened.design = std::move(design);
    opened.built = BuildDesignSolid(opened.design);
    opened.title = DesignTitle(opened.design);
    if (opened.title.empty()) opened.title = std::string(fallbackTitle);
    for (const FacetLine& line : opened.design.facets) opened.facets += std::max<std::size_t>(1, line.indices.size());
    return opened;
}

}  // namespace

DesignFormat DesignFormatOf(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    while (!bytes.empty() && (bytes.front() == ' ' || bytes.front() == '\t' || bytes.front() == '\r' || bytes.front() == '\n'))
        bytes.remove_prefix(1);
    constexpr std::string_view kWord = "gemcad";
    if (bytes.size() < kWord.size()) return DesignFormat::Binary;
    for (std::size_t i = 0; i < kWord.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(bytes[i])) != kWord[i]) return DesignFormat::Binary;
    return DesignFormat::Text;
}

bool IsDesignContent(std::string_view bytes) {
    if (DesignFormatOf(bytes) == DesignFormat::Text) return true;
    try {
        ReadGem(bytes, "");
        return true;
    } catch (const DesignError&) {
        return false;
    }
}

Design ReadDesignBytes(std::string_view bytes, std::string_view source) {
    if (DesignFormatOf(bytes) == DesignFormat::Text || EndsWithAsc(source)) return ParseGemCad(bytes, source);
    return ReadGem(bytes, source);
}

OpenedDesign OpenDesignBytes(std::string_view bytes, std::string_view source, std::string_view fallbackTitle) {
    return Opened(ReadDesignBytes(bytes, source), fallbackTitle);
}

OpenedDesign OpenDesignText(std::string_view text, std::string_view source, std::string_view fallbackTitle) {
    return Opened(ParseGemCad(text, source), fallbackTitle);
}

}  // namespace cutting::host::designs
