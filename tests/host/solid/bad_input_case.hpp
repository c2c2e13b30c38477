// A command line the workbench must refuse: one line on stderr, the right
// exit code, nothing on stdout and no file written. Shared by the tables
// of bad input of the workbench's commands.
#pragma once

#include "run_command.hpp"
#include "workbench_paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <string>

namespace host_tests {

struct BadInput {
    const char* what;
    const char* arguments;  // TAVOLET and OUT stand for the plug-in and a file in a scratch folder
    int exitCode;
    const char* message;
    friend void PrintTo(const BadInput& c, std::ostream* os) { *os << c.what; }
};

inline void ExpectRefused(const BadInput& c) {
    ScratchFolder scratch;
    std::string text = c.arguments;
    const std::map<std::string, std::string> names{{"TAVOLET", Quoted(kTavolet)}, {"OUT", Quoted(scratch / "out")}};
    for (const auto& [name, value] : names) {
        for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
    }
    const CommandResult r = RunCommand(Quoted(kCuttingHost) + " " + text);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(scratch.Empty());
}

// A test name from the case's description.
inline std::string BadInputName(const ::testing::TestParamInfo<BadInput>& info) {
    std::string name = info.param.what;
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

}  // namespace host_tests
