#include "stone_design.hpp"

#include "core/errors.hpp"
#include "core/units.hpp"
#include "designs/design_solid.hpp"
#include "solid/materials.hpp"

#include <fmt/format.h>

namespace cutting::host::cli {

void AddGearOption(CLI::App& command, int& gear) {
    command.add_option("--gear", gear, "index gear teeth: 64, 72, 77, 80, 96 (default) or 120")
        ->check(CLI::IsMember({64, 72, 77, 80, 96, 120}));
}

std::vector<std::string> StoneTitleLines(const StoneSolid& stone) {
    if (stone.design) return stone.design->titles;
    std::vector<std::string> lines{stone.name};
    if (!stone.stone) return lines;
    const Stone& s = *stone.stone;
    lines.push_back(fmt::format("cutting {} of {}, written by cutting-host", s.GetCutting().id,
                                s.GetPlugin().Path().filename().string()));
    const auto values = s.GetAll();
    std::string line;
    for (std::size_t i = 0; i < s.GetCutting().parameters.size(); ++i) {
        if (!values[i]) continue;
        const ParameterInfo& p = s.GetCutting().parameters[i];
        const std::string item = fmt::format("{} {}", p.name, FormatInUserUnit(*values[i], p.unit));
        if (!line.empty() && line.size() + item.size() + 2 > 72) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : "; ") + item;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

double ChooseRefractiveIndex(const StoneSolid& stone, const std::optional<std::string>& material) {
    if (!material && stone.design) return stone.design->refractiveIndex;
    const std::string name = material.value_or("diamond");
    const std::optional<solid::Material> known = solid::FindMaterial(name);
    if (!known) throw InputError(fmt::format("no refractive index known for the material '{}'", name));
    return solid::RefractiveIndex(known->index, solid::kSodiumD);
}

designs::Design StoneDesign(const StoneSolid& stone, const designs::FacetAnalysis& analysis, double refractiveIndex) {
    designs::Design design = designs::DesignFromAnalysis(analysis, stone.solid, refractiveIndex, StoneTitleLines(stone));
    if (stone.design) design.footnotes = stone.design->footnotes;
    return design;
}

}  // namespace cutting::host::cli
