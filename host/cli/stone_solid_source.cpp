/*
 * Opens the PLUGIN argument as either a GemCad design or a plug-in stone and produces one
 * StoneSolid for the solid-based commands. OpenStoneSolid first asks IsDesignFile, which decides
 * by extension or, failing that, by the file's bytes. Designs go through OpenDesign; plug-ins go
 * through OpenStone and the plug-in's acceptance check. A plug-in stone with --tier edits is then
 * rewritten as a design by EditStoneTiers, after which it is handled like an opened design. Design
 * reader errors become InputError prefixed with the file name.
 */
#include "stone_solid_source.hpp"

#include "commands.hpp"
#include "core/errors.hpp"
#include "cutting_summary.hpp"
#include "designs/design_error.hpp"
#include "designs/design_text.hpp"
#include "designs/facet_analysis.hpp"
#include "evaluate/stone_solid.hpp"
#include "report/plugin_stone_design.hpp"
#include "solid/materials.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

namespace cutting::host::cli {

namespace {

StoneSolid OpenDesign(const StoneOptions& options) {
    // A design has no parameters or cuttings to choose, so --set and any non-zero --cutting are
    // refused rather than ignored.
    if (!options.settings.empty())
        throw InputError(fmt::format("--set does not apply to a design file: '{}' is a GemCad design, not a plug-in",
                                     options.plugin));
    if (options.cutting != 0)
        throw InputError(fmt::format("--cutting does not apply to a design file: '{}' is a GemCad design",
                                     options.plugin));
    const std::filesystem::path path(options.plugin);
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error) throw InputError(fmt::format("cannot read the design '{}': {}", options.plugin, error.message()));
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (bytes > designs::kMaxDesignBytes)
        throw InputError(fmt::format("'{}' is too large for a design ({} bytes; at most {})", options.plugin, bytes,
                                     designs::kMaxDesignBytes));
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw InputError(fmt::format("cannot read the design '{}'", options.plugin));
    std::string text(static_cast<std::size_t>(bytes), '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Trimmed to what was actually read, in case the file shrank after its size was taken.
    text.resize(static_cast<std::size_t>(stream.gcount()));

    StoneSolid opened;
    try {
        designs::OpenedDesign design =
            designs::OpenDesignBytes(text, options.plugin, path.stem().string(), {options.tiers, !options.noMeet});
        // Builder notes are warnings: they are printed to stderr without stopping the command.
        for (const std::string& note : design.built.notes)
            fmt::print(stderr, "cutting-host: {}: note: {}\n", options.plugin, note);
        opened.solid = std::move(design.built.solid);
        opened.designLineOfFace = std::move(design.built.lineOfFace);
        opened.name = design.title;
        const bool binary = designs::DesignFormatOf(text) == designs::DesignFormat::Binary;
        opened.headline = fmt::format("{} (GemCad {} design, {} facets on a {} gear) from {}", opened.name,
                                      binary ? "binary" : "text",
                                      design.facets, design.design.gear, options.plugin);
        opened.identity = {{"design",
                            {{"path", options.plugin},
                             {"title", opened.name},
                             {"gear", design.design.gear},
                             {"facets", design.facets},
                             {"unit_mm", design.built.unitMm},
                             {"refractive_index", design.design.refractiveIndex}}}};
        opened.design = std::move(design.design);
    } catch (const designs::DesignError& e) {
        const std::string what = e.what();
        // Reader messages already start with the file's name.
        if (what.rfind(options.plugin, 0) == 0) throw InputError(what);
        throw InputError(fmt::format("{}: {}", options.plugin, what));
    }
    // A design is always accepted, since there is no plug-in to reject its parameters.
    opened.accepted = true;
    return opened;
}

// A plug-in stone with --tier edits becomes the design written from it,
// edited: its tiers are named as export names them.
void EditStoneTiers(StoneSolid& opened, const StoneOptions& options) {
    // Needs opened.stone and opened.solid to be set, as OpenStoneSolid does before calling.
    if (options.tiers.empty()) return;
    // Tier edits on a plug-in stone are written at diamond's sodium-D index on the default gear,
    // whatever --material or --gear the command takes.
    const double index = solid::RefractiveIndex(solid::FindMaterial("diamond")->index, solid::kSodiumD);
    try {
        designs::Design design = report::PluginStoneDesign(
            *opened.stone, opened.solid, designs::AnalyseFacets(opened.solid, designs::kDefaultGear), index);
        designs::EditDesign(design, {options.tiers, !options.noMeet});
        designs::DesignSolid built = designs::BuildDesignSolid(design);
        for (const std::string& note : built.notes) fmt::print(stderr, "cutting-host: {}: note: {}\n", opened.name, note);
        opened.solid = std::move(built.solid);
        opened.design = std::move(design);
    } catch (const designs::DesignError& e) {
        throw InputError(fmt::format("{}: {}", opened.name, e.what()));
    }
    opened.headline += ", tiers edited";
    opened.identity["tiers"] = options.tiers;
    // Dropping the plug-in stone makes later steps treat the result as a design: StoneFacetTable
    // and StoneTitleLines then read opened.design.
    opened.stone.reset();
}

}  // namespace

bool IsDesignPath(std::string_view path) {
    // Requires a dot and exactly three extension characters, matched case-insensitively: "cut.ASC"
    // passes and "cut.gemx" does not.
    if (path.size() < 4 || path[path.size() - 4] != '.') return false;
    std::string ext(path.substr(path.size() - 3));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "asc" || ext == "gem";
}

bool IsDesignFile(std::string_view stone) {
    if (IsDesignPath(stone)) return true;
    // Any other file is a design when its bytes are one; a plug-in's never are.
    const std::filesystem::path path(stone);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    // Files under 8 bytes or over the design limit are not inspected. Only the first four bytes
    // are read before shared libraries are ruled out.
    if (error || bytes < 8 || bytes > designs::kMaxDesignBytes) return false;
    std::ifstream stream(path, std::ios::binary);
    std::string content(4, '\0');
    stream.read(content.data(), 4);
    if (content.rfind("\x7F" "ELF", 0) == 0 || content.rfind("MZ", 0) == 0) return false;  // a shared library
    content.resize(static_cast<std::size_t>(bytes));
    stream.read(content.data() + 4, static_cast<std::streamsize>(content.size() - 4));
    content.resize(4 + static_cast<std::size_t>(stream.gcount()));
    return designs::IsDesignContent(content);
}

StoneSolid OpenStoneSolid(const StoneOptions& options, bool force, std::string_view refusal) {
    // Designs skip the acceptance check, so `force` and `refusal` apply only to plug-ins.
    if (IsDesignFile(options.plugin)) return OpenDesign(options);
    Stone stone = OpenStone(options);
    StoneSolid opened;
    opened.accepted = stone.IsCorrect();
    // A rejected parameter set ends the command with exit code 1 unless forced. When forced, the
    // command continues with accepted left false.
    if (!opened.accepted && !force) {
        fmt::print(stderr, "cutting-host: the plug-in rejects this parameter set; {}\n", refusal);
        throw Exit{kExitNegative};
    }
    opened.name = stone.GetCutting().name;
    opened.headline = CuttingHeadline(stone.GetPlugin(), stone.GetCutting());
    opened.identity = CuttingIdentityJson(stone.GetPlugin(), stone.GetCutting());
    // The solid is built before the stone is moved into the result, since BuildStoneSolid reads
    // the stone.
    opened.solid = BuildStoneSolid(stone);
    opened.stone = std::move(stone);
    EditStoneTiers(opened, options);
    return opened;
}

}  // namespace cutting::host::cli
