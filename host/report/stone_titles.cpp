#include "report/stone_titles.hpp"

#include "core/units.hpp"

#include <fmt/format.h>

namespace cutting::host::report {

std::vector<std::string> StoneTitleLines(const Stone& s) {
    std::vector<std::string> lines{s.GetCutting().name};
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

}  // namespace cutting::host::report
