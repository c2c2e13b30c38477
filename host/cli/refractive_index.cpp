/*
 * Looks up a fixed table of sodium-D refractive indices by name. It compares lengths first, then
 * each character of the input, lowered, against the all-lowercase table names, so "Diamond"
 * matches. Unknown names, including an empty one, give nullopt.
 */
#include "refractive_index.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace cutting::host::cli {

std::optional<double> RefractiveIndexAtD(std::string_view materialName) {
    static constexpr std::array<std::pair<std::string_view, double>, 10> kIndices{{
        {"diamond", 2.41726},
        {"sapphire", 1.76808},
        {"ruby", 1.76808},
        {"quartz", 1.54421},
        {"cubic-zirconia", 2.15847},
        {"moissanite", 2.64744},
        {"spinel", 1.718},
        {"topaz", 1.619},
        {"beryl", 1.577},
        {"emerald", 1.577},
    }};
    for (const auto& [name, index] : kIndices) {
        if (name.size() == materialName.size() &&
            std::equal(name.begin(), name.end(), materialName.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            return index;
    }
    return std::nullopt;
}

}  // namespace cutting::host::cli
