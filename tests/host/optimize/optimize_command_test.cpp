// `cutting-host optimize` as a user runs it: one-line errors with exit 2 for
// bad input, exit 1 for a rejected start or constraints that cannot be met,
// the JSON and the SVG report, and the --set line it prints read back by
// another subcommand.
#include "run_host.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The two plugin stones the build names: the oval has angles to vary by default, while the box has
// nothing to vary unless its girdle is named, as a test below checks.
const std::string kOval = LIRENTO_PATH;
const std::string kBox = TAVOLET_PATH;

// Appends options that keep each run small: one tilt of 0, 32-pixel optics and confirm sizes, two
// starts and --quiet. The list comes by value, so the caller's vector is untouched and these
// options always follow whatever the caller gave.
std::vector<std::string> Quick(std::vector<std::string> arguments) {
    for (const char* a : {"--tilts", "0", "--optics-size", "32", "--confirm-size", "32", "--starts", "2", "--quiet"}) {
        arguments.emplace_back(a);
    }
    return arguments;
}

// The --set line split into arguments (its words carry no quotes here).
std::vector<std::string> Words(const std::string& line) {
    // Splitting on whitespace turns "--set ratio=1.4" into the two words "--set" and "ratio=1.4",
    // as another subcommand takes them; this holds only while no value contains a space.
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Each case adds one bad option to a run on the oval. Every case must give exit 2, an error naming
// the valid choices or form, a single line on stderr and nothing on stdout.
TEST(OptimizeCommand, BadInputIsOneLineAndExitTwo) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--maximize", "sparkle"}, "valid: brightness, weight"},
        {{"--constraint", "weight=1.5ct"}, "FIGURE<=VALUE"},
        {{"--constraint", "sparkle>=2"}, "valid figures"},
        {{"--constraint", "weight>=1.5mm"}, "weight is in ct"},
        {{"--vary", "table=65%:50%"}, "not below the high bound"},
        {{"--vary", "sparkle"}, "crown-angle"},
        {{"-o", "report.png"}, ".svg"},
        {{"--maximize", "iso", "--minimize", "head"}, "excludes"},
    };
    for (const auto& [extra, message] : cases) {
        std::vector<std::string> arguments{"optimize", kOval};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // Quick appends its options after the bad one, so the bad option is caught even when valid
        // options follow it.
        const HostRun run = RunHost(Quick(arguments));
        EXPECT_EQ(run.exitCode, 2) << extra.front() << "\n" << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        // Exactly one '\n' means the whole error is one line ending in a newline, with no usage
        // text or second message.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// A square table of 0.5 as the start is refused: without --force the run ends with exit 1 and a
// hint naming --force. With --force it ends with exit 0 and says the search began at the nearest
// set.
TEST(OptimizeCommand, ARejectedStartIsANegativeVerdictUnlessForced) {
    const std::vector<std::string> arguments{"optimize", kOval, "--set", "square-table=0.5", "--maximize", "weight",
                                             "--vary", "square-table,table"};
    const HostRun rejected = RunHost(Quick(arguments));
    EXPECT_EQ(rejected.exitCode, 1) << rejected.err;
    EXPECT_NE(rejected.err.find("--force"), std::string::npos) << rejected.err;

    std::vector<std::string> forced = Quick(arguments);
    forced.emplace_back("--force");
    const HostRun run = RunHost(forced);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("the search began at the nearest set"), std::string::npos) << run.out;
}

// Varying only crown angle and table cannot reach 50 ct, so the run ends with exit 1. Stderr still
// gives a --set line for the least violating set and a line on the unmet constraint.
TEST(OptimizeCommand, ImpossibleConstraintsShowTheLeastViolatingSet) {
    const HostRun run = RunHost(Quick({"optimize", kOval, "--maximize", "weight", "--vary", "crown-angle,table",
                                       "--constraint", "weight>=50ct"}));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cannot all be met"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--set crown-angle="), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("weight>=50ct is"), std::string::npos) << run.err;
}

TEST(OptimizeCommand, JsonAndPictureCarryBeforeAndAfter) {
    // The SVG path is fixed, so it is removed first; a report left by an earlier run cannot then
    // pass the checks below.
    const std::filesystem::path svg = std::filesystem::temp_directory_path() / "optimize_command_test_report.svg";
    std::filesystem::remove(svg);
    const HostRun run = RunHost(Quick({"optimize", kOval, "--set", "ratio=1.4", "--vary", "crown-angle,table",
                                       "--constraint", "depth<=64%", "--json", "-o", svg.string()}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_TRUE(json["merit"]["before"].is_number()) << run.out;
    ASSERT_TRUE(json["merit"]["after"].is_number()) << run.out;
    EXPECT_GE(json["merit"]["after"].get<double>(), json["merit"]["before"].get<double>());
    // No --maximize was given, so the merit reported by name is brightness.
    EXPECT_EQ(json["merit"]["name"], "brightness");
    for (const char* key : {"crown-angle", "table"}) {
        EXPECT_TRUE(json["parameters"][key]["before"].is_number()) << key;
        EXPECT_TRUE(json["parameters"][key]["after"].is_number()) << key;
    }
    for (const char* figure : {"iso", "cos", "sc2", "leakage", "head", "bow-tie", "weight", "depth"}) {
        EXPECT_TRUE(json["figures"][figure]["before"].is_number()) << figure;
        EXPECT_TRUE(json["figures"][figure]["after"].is_number()) << figure;
    }
    // The 1e-6 slack lets a depth that sits on the 64% bound pass despite rounding.
    EXPECT_LE(json["figures"]["depth"]["after"].get<double>(), 64.0 + 1e-6);
    EXPECT_EQ(json["constraints"][0]["met"], true);

    // The printed --set line, given to measure, gives the reported weight.
    const std::string line = json["set"];
    // rfind(prefix, 0) == 0 is a prefix test: the line starts with the user's own --set ratio=1.4
    // and then the search's crown angle.
    ASSERT_EQ(line.rfind("--set ratio=1.4 --set crown-angle=", 0), 0u) << line;
    std::vector<std::string> measure{"measure", kOval, "--json"};
    // The words of the printed line are appended to measure's arguments unchanged, so measure
    // rebuilds the optimised stone from the line alone.
    for (const std::string& word : Words(line)) measure.push_back(word);
    const HostRun measured = RunHost(measure);
    ASSERT_EQ(measured.exitCode, 0) << measured.err;
    // Measuring the printed set must give the weight optimize reported to within a few ulps, so
    // the printed values must be exact enough to rebuild the same stone.
    EXPECT_DOUBLE_EQ(nlohmann::json::parse(measured.out)["measures"]["carats"].get<double>(),
                     json["figures"]["weight"]["after"].get<double>());

    std::ostringstream text;
    {
        std::ifstream in(svg);  // closed before the file is removed: Windows keeps an open file
        text << in.rdbuf();
    }
    const std::string picture = text.str();
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    std::size_t images = 0;
    // Each "data:image/png;base64," marks one embedded image; searching again from at + 1 moves
    // past the match just counted. Exactly two images are expected.
    for (std::size_t at = picture.find("data:image/png;base64,"); at != std::string::npos;
         at = picture.find("data:image/png;base64,", at + 1)) {
        ++images;
    }
    EXPECT_EQ(images, 2u);
    std::filesystem::remove(svg);
}

// The girdle and the culet are the designer's: a search that is not told to
// change them keeps them, even when a thicker girdle would serve its merit.
TEST(OptimizeCommand, TheDefaultSearchKeepsTheDesignersGirdleAndCulet) {
    // Weight is maximised with the girdle and the culet x offset set. Only pavilion-angle must
    // appear among the varied parameters; girdle and both culet offsets must not.
    const HostRun run = RunHost(Quick({"optimize", kOval, "--set", "girdle=2.5%", "--set", "culet-offset-x=1%",
                                       "--maximize", "weight", "--evaluations", "12", "--json"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_TRUE(json["parameters"].contains("pavilion-angle")) << run.out;
    for (const char* kept : {"girdle", "culet-offset-x", "culet-offset-y"}) {
        EXPECT_FALSE(json["parameters"].contains(kept)) << kept << " was varied";
    }
    const std::string line = json["set"];
    // The user's two --set options come first, in their order, before any value the search sets.
    EXPECT_EQ(line.rfind("--set girdle=2.5% --set culet-offset-x=1% --set ", 0), 0u) << line;
    // A second "girdle=" after the first would mean the search set the girdle again.
    EXPECT_EQ(line.find("girdle=", line.find("girdle=") + 1), std::string::npos) << "girdle set twice: " << line;
}

TEST(OptimizeCommand, TheBoxHasNothingToVaryByDefaultButItsGirdleWhenNamed) {
    // With no --vary the box has nothing to search: exit 2 and an error pointing to --vary. Naming
    // girdle makes the run succeed and print a girdle setting.
    const HostRun refused = RunHost(Quick({"optimize", kBox}));
    EXPECT_EQ(refused.exitCode, 2) << refused.err;
    EXPECT_NE(refused.err.find("--vary"), std::string::npos) << refused.err;
    const HostRun run = RunHost(Quick({"optimize", kBox, "--vary", "girdle"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("--set girdle="), std::string::npos) << run.out;
    // Help needs no stone file and exits 0.
    const HostRun help = RunHost({"optimize", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--constraint"), std::string::npos);
}

// A design retargeted for another material keeps the designer's sheet in
// either format, and the binary file reads back as the text one.
TEST(OptimizeCommand, ADesignIsRetargetedAndWrittenInEitherFormat) {
    const std::string fixture = std::string(DESIGN_FIXTURES) + "/tolkowsky.asc";
    // A fresh folder, removed before and after, holds the written designs so that no earlier run's
    // files are read.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "optimize_command_test_design";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto read = [](const std::filesystem::path& path) {
        // Read in binary so the CRLF line endings checked below are seen as written.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // Retargets the fixture for sapphire with a small search over P1. The output name's extension
    // picks the file format, as the .asc and .gem runs show.
    const auto retarget = [&](const std::string& name) {
        return RunHost({"optimize", fixture, "--retarget", "sapphire", "--vary", "P1", "--tilts", "0", "--starts", "1",
                        "--evaluations", "8", "--optics-size", "24", "--confirm-size", "32", "--quiet", "-o",
                        (folder / name).string()});
    };
    const HostRun optimised = retarget("sapphire.asc");
    ASSERT_EQ(optimised.exitCode, 0) << optimised.err;
    EXPECT_NE(optimised.out.find("Result: --tier P1:angle="), std::string::npos) << optimised.out;
    const std::string text = read(folder / "sapphire.asc");
    // Kept in the text file: the index line with its CRLF ending, the designer's note on P2, and
    // the host's footnote.
    for (const char* kept : {"I 1.768076\r\n", "n P2 G Meet P1 and the girdle", "cutting-host: re-angled for the brightness"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;

    const HostRun binary = retarget("sapphire.gem");
    ASSERT_EQ(binary.exitCode, 0) << binary.err;
    // The .gem file must not begin with "GemCad"; export then turns it back into text for
    // comparison.
    EXPECT_NE(read(folder / "sapphire.gem").rfind("GemCad", 0), 0u);
    const HostRun back = RunHost({"export", (folder / "sapphire.gem").string(), "-o", (folder / "back.asc").string()});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    const std::string backText = read(folder / "back.asc");
    for (const char* kept : {"I 1.768076\r\n", "n P2 G Meet P1 and the girdle", "cutting-host: re-angled for the brightness"})
        EXPECT_NE(backText.find(kept), std::string::npos) << kept << "\n" << backText;
    // The first facet line, the re-angled pavilion main, reads back alike.
    const auto firstFacet = [](const std::string& t) {
        // Facet lines begin with "a "; the +1 skips the newline before it, and the line is cut at
        // its '\r'.
        const std::size_t start = t.find("\na ") + 1;
        return t.substr(start, t.find('\r', start) - start);
    };
    // Equal first facet lines show that the re-angled P1 survives the binary round trip unchanged.
    EXPECT_EQ(firstFacet(backText), firstFacet(text));
    std::filesystem::remove_all(folder);
}

}  // namespace
