#include "design_text.hpp"

#include "design_error.hpp"
#include "gem_binary.hpp"
#include "tier_edit.hpp"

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

OpenedDesign Opened(Design design, std::string_view fallbackTitle, const DesignEdits& edits) {
    OpenedDesign opened;
    opened.design = std::move(design);
    EditDesign(opened.design, edits);
    opened.built = BuildDesignSolid(opened.design);
    opened.title = DesignTitle(opened.design);
    if (opened.title.empty()) opened.title = std::string(fallbackTitle);
    for (const FacetLine& line : opened.design.facets) opened.facets += std::max<std::size_t>(1, line.indices.size());
    return opened;
}

}  // namespace

void EditDesign(Design& design, const DesignEdits& edits) {
    if (edits.tiers.empty()) return;
    std::vector<TierEdit> parsed;
    for (const std::string& edit : edits.tiers) parsed.push_back(ParseTierEdit(edit));
    const double unitMm = design.unitMm ? *design.unitMm : BuildDesignSolid(design).unitMm;
    ApplyTierEdits(design, parsed, edits.meet, unitMm);
    design.unitMm = unitMm;
    std::string changed;
    for (const TierEdit& edit : parsed) changed += (changed.empty() ? "" : ", ") + edit.text;
    design.footnotes.push_back("cutting-host: edited " + changed +
                               (edits.meet ? "; the later tiers re-met" : "; the other tiers as they were"));
}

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

OpenedDesign OpenDesignBytes(std::string_view bytes, std::string_view source, std::string_view fallbackTitle,
                             const DesignEdits& edits) {
    return Opened(ReadDesignBytes(bytes, source), fallbackTitle, edits);
}

OpenedDesign OpenDesignText(std::string_view text, std::string_view source, std::string_view fallbackTitle,
                            const DesignEdits& edits) {
    return Opened(ParseGemCad(text, source), fallbackTitle, edits);
}

}  // namespace cutting::host::designs
