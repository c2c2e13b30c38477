// The text of a design fixture under tests/host/designs/fixtures.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace designs_tests {

inline std::string FixturePath(const std::string& name) { return std::string(DESIGN_FIXTURES) + "/" + name; }

inline std::string FixtureText(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace designs_tests
