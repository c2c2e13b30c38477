#include "stone_solid_source.hpp"

#include "commands.hpp"
#include "core/errors.hpp"
#include "cutting_summary.hpp"
#include "designs/design_error.hpp"
#include "designs/design_text.hpp"
#include "evaluate/stone_solid.hpp"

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
    if (bytes > designs::kMaxDesignBytes)
        throw InputError(fmt::format("'{}' is too large for a design ({} bytes; at most {})", options.plugin, bytes,
                                     designs::kMaxDesignBytes));
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw InputError(fmt::format("cannot read the design '{}'", options.plugin));
    std::string text(static_cast<std::size_t>(bytes), '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(stream.gcount()));

    StoneSolid opened;
    try {
        designs::OpenedDesign design = designs::OpenDesignText(text, options.plugin, path.stem().string());
        for (const std::string& note : design.built.notes)
            fmt::print(stderr, "cutting-host: {}: note: {}\n", options.plugin, note);
        opened.solid = std::move(design.built.solid);
        opened.designLineOfFace = std::move(design.built.lineOfFace);
        opened.name = design.title;
        opened.headline = fmt::format("{} (GemCad design, {} facets on a {} gear) from {}", opened.name,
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
    opened.accepted = true;
    return opened;
}

}  // namespace

bool IsDesignFile(std::string_view stone) {
    if (stone.size() < 4) return false;
    const std::string_view ext = stone.substr(stone.size() - 4);
    return ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 'a' &&
           std::tolower(static_cast<unsigned char>(ext[2])) == 's' &&
           std::tolower(static_cast<unsigned char>(ext[3])) == 'c';
}

StoneSolid OpenStoneSolid(const StoneOptions& options, bool force, std::string_view refusal) {
    if (IsDesignFile(options.plugin)) return OpenDesign(options);
    Stone stone = OpenStone(options);
    StoneSolid opened;
    opened.accepted = stone.IsCorrect();
    if (!opened.accepted && !force) {
        fmt::print(stderr, "cutting-host: the plug-in rejects this parameter set; {}\n", refusal);
        throw Exit{kExitNegative};
    }
    opened.name = stone.GetCutting().name;
    opened.headline = CuttingHeadline(stone.GetPlugin(), stone.GetCutting());
    opened.identity = CuttingIdentityJson(stone.GetPlugin(), stone.GetCutting());
    opened.solid = BuildStoneSolid(stone);
    opened.stone = std::move(stone);
    return opened;
}

}  // namespace cutting::host::cli
