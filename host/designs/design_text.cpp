#include "design_text.hpp"

#include <algorithm>
#include <utility>

namespace cutting::host::designs {

OpenedDesign OpenDesignText(std::string_view text, std::string_view source, std::string_view fallbackTitle) {
    OpenedDesign opened;
    opened.design = ParseGemCad(text, source);
    opened.built = BuildDesignSolid(opened.design);
    opened.title = DesignTitle(opened.design);
    if (opened.title.empty()) opened.title = std::string(fallbackTitle);
    for (const FacetLine& line : opened.design.facets) opened.facets += std::max<std::size_t>(1, line.indices.size());
    return opened;
}

}  // namespace cutting::host::designs
