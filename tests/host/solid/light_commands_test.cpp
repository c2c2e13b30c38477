// optics and render driven as a user does: figures in JSON for both
// plug-ins and any material, tilt series, pictures of every view, and bad
// input refused with one line, exit code 2 and nothing written.
#include "bad_input_case.hpp"
#include "run_command.hpp"
#include "workbench_paths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace host_tests {
namespace {

// The program path is quoted so that paths with spaces survive the shell.
std::string Host(const std::string& arguments) { return Quoted(kCuttingHost) + " " + arguments; }

// Every run uses a 64-pixel trace and JSON output. On a non-zero exit it records the failure and
// returns an empty object instead of parsing the error output.
nlohmann::json Optics(const std::string& plugin, const std::string& arguments) {
    const CommandResult r = RunCommand(Host("optics " + Quoted(plugin) + " --size 64 --json " + arguments));
    EXPECT_EQ(r.exitCode, 0) << arguments << "\n" << r.err;
    return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::object();
}

// Width and height from a PNG file's header chunk.
std::pair<int, int> PngSize(const std::string& path) {
    // A PNG stores the width and height big-endian at bytes 16 and 20: an 8-byte signature, the
    // 4-byte chunk length and the "IHDR" chunk type come first. So 24 bytes are enough.
    std::ifstream in(path, std::ios::binary);
    std::string bytes(24, '\0');
    in.read(bytes.data(), 24);
    // Trimming to gcount makes a short or missing file fail the size check below, instead of
    // passing on the zero padding.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    EXPECT_GE(bytes.size(), 24u);
    // Bytes 1 to 3 of the PNG signature spell "PNG".
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    const auto be32 = [&](std::size_t at) {
        int v = 0;
        // Big-endian assembly: for example, the bytes 00 00 01 00 give 256.
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

TEST(Optics, FiguresOfBothPlugInsAreSharesThatAddUp) {
    // Every built plug-in must give consistent figures, not just the box.
    for (const PluginCase& plugin : BuiltPlugins()) {
        SCOPED_TRACE(plugin.name);
        const nlohmann::json json = Optics(plugin.path, "");
        const nlohmann::json& f = json["figures"];
        // Each of these figures is a percentage of the light that entered, so it lies from 0 to
        // 100.
        for (const char* name : {"iso", "cos", "sc2", "leakage", "head", "fire"}) {
            EXPECT_GE(f[name].get<double>(), 0.0) << name;
            EXPECT_LE(f[name].get<double>(), 100.0) << name;
        }
        // Converged by roulette, dropped is what the ended branches carried
        // less what the surviving ones gained, and what the safety cap on
        // segments stopped: near zero, of either sign.
        EXPECT_GT(f["dropped"].get<double>(), -0.1);
        EXPECT_LT(f["dropped"].get<double>(), 0.5);
        // cos is never above iso for the same stone.
        EXPECT_GE(f["iso"].get<double>(), f["cos"].get<double>());
        // The shares of where the light went close to 100 within rounding: iso, leakage, head,
        // dropped and uncounted.
        EXPECT_NEAR(f["iso"].get<double>() + f["leakage"].get<double>() + f["head"].get<double>() +
                        f["dropped"].get<double>() + f["uncounted"].get<double>(),
                    100.0, 1e-9);
        // With no material given, diamond's index 2.41726 is used.
        EXPECT_NEAR(json["refractive_index"].get<double>(), 2.41726, 1e-5);
    }
}

// The look figures come with --look (or its older name --look-fire) only:
// the box has no flash, and its pattern some contrast.
TEST(Optics, LookFiguresComeWhenAskedFor) {
    // The first built plug-in is taken to be the box.
    const PluginCase box = BuiltPlugins().front();
    for (const char* flag : {"", "--look-fire"}) {
        const nlohmann::json f = Optics(box.path, flag)["figures"];
        for (const char* name : {"look-fire", "look-scintillation", "look-flashes", "look-contrast"}) {
            // The look figures are numbers only when a flag was given. The empty string runs
            // without one.
            EXPECT_EQ(f[name].is_number(), *flag != '\0') << flag << " " << name;
        }
        if (*flag) {
            // The box gives zero look scintillation, yet its pattern still has some contrast.
            EXPECT_EQ(f["look-scintillation"].get<double>(), 0.0);
            EXPECT_GT(f["look-contrast"].get<double>(), 0.0);
        }
    }
}

TEST(Optics, MaterialsAndIndicesChangeTheTrace) {
    // A named material sets the index (sapphire 1.76808). An explicit --ri is taken exactly at the
    // wavelength given. A bare 686.7 is read as nanometres and lowers diamond's index from 2.41726
    // to 2.40728.
    const nlohmann::json sapphire = Optics(kTavolet, "--material sapphire");
    EXPECT_NEAR(sapphire["refractive_index"].get<double>(), 1.76808, 1e-5);
    const nlohmann::json custom = Optics(kTavolet, "--ri 1.9 --dispersion 0.03 --wavelength 589.3nm");
    EXPECT_NEAR(custom["refractive_index"].get<double>(), 1.9, 1e-9);
    const nlohmann::json red = Optics(kTavolet, "--wavelength 686.7");
    EXPECT_NEAR(red["refractive_index"].get<double>(), 2.40728, 1e-5);
}

TEST(Optics, TiltSeriesGivesOneRowPerTiltAndTheirMean) {
    // -20:20:10 gives the tilts -20, -10, 0, 10 and 20. The four non-zero ones are run about both
    // x and y, and 0 runs once, for 8 + 1 = 9 rows.
    const nlohmann::json json = Optics(kTavolet, "--tilts -20:20:10");
    ASSERT_EQ(json["rows"].size(), 9u);  // 0 once, ±10 and ±20 about x and y
    double sum = 0.0;
    for (const auto& row : json["rows"]) sum += row["figures"]["iso"].get<double>();
    // The top-level figures are the plain mean over the rows.
    EXPECT_NEAR(json["figures"]["iso"].get<double>(), sum / 9.0, 1e-9);
    // A single --tilt gives one row that names its axis.
    const nlohmann::json single = Optics(kTavolet, "--tilt 10deg --tilt-axis y");
    ASSERT_EQ(single["rows"].size(), 1u);
    EXPECT_EQ(single["rows"][0]["tilt_axis"], "y");
}

TEST(Render, EveryViewAndAContactSheetArePictures) {
    ScratchFolder scratch;
    for (const char* view : {"light", "colour", "angle", "leak"}) {
        const std::string out = scratch / (std::string(view) + ".png");
        const CommandResult r =
            RunCommand(Host("render " + Quoted(kTavolet) + " --size 64 --view " + view + " -o " + Quoted(out)));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto [width, height] = PngSize(out);
        EXPECT_GE(width, 64) << view;
        EXPECT_GT(height, 64) << view;  // the caption sits under the picture
    }
    const std::string sheet = scratch / "sheet.png";
    // The series -10:10:10 gives three tilts. The sheet sets the three pictures side by side, so
    // it is at least 3 × 32 pixels wide.
    const CommandResult r = RunCommand(
        Host("render " + Quoted(kTavolet) + " --size 32 --tilts -10:10:10 --tilt-axis x -o " + Quoted(sheet)));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GE(PngSize(sheet).first, 3 * 32);
}

TEST(Sweep, ShadingByLeakageOfASlabIsWhatItsTwoFacesLetThrough) {
    // Light falling straight onto a slab bounces between its two faces: the
    // part that leaves downwards is (1 - R)^2 (1 + R^2 + R^4 + ...) = (1 - R)/(1 + R),
    // whatever the slab's size, less the terms from R^4 on (0.06 points), which the
    // weight limit of 0.001 drops.
    ScratchFolder scratch;
    const std::string out = scratch / "map.csv";
    // The grid is 3 ratios by 2 girdles, so 6 cells, each on its own CSV row.
    const CommandResult r = RunCommand(Host("sweep " + Quoted(kTavolet) +
                                            " --x ratio=0.5:1:3 --y girdle=0.1:0.3:2 --shade leakage --optics-size 32 -o " +
                                            Quoted(out)));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    // The header's last column is named after the --shade figure.
    EXPECT_EQ(line.substr(line.rfind(',') + 1), "leakage");
    const double n = 2.41726;
    // Reflectance at normal incidence: for n = 2.41726, R = (1.41726 / 3.41726)² ≈ 0.1720. So (1 −
    // R)/(1 + R) ≈ 0.7065, or about 70.6 % in every cell, within 0.1 point.
    const double reflectance = (n - 1) * (n - 1) / ((n + 1) * (n + 1));
    int rows = 0;
    while (std::getline(in, line)) {
        ++rows;
        EXPECT_NEAR(std::stod(line.substr(line.rfind(',') + 1)), 100.0 * (1 - reflectance) / (1 + reflectance), 0.1)
            << line;
    }
    EXPECT_EQ(rows, 6);
}

#ifdef LIRENTO_PATH
// A map shaded by the look renderer's fire: the same oval fires less in
// quartz than in diamond, cell for cell (dispersion 0.013 against 0.044).
TEST(Sweep, ShadingByLookFireFollowsTheMaterialsDispersion) {
    ScratchFolder scratch;
    // Runs the same 2 × 2 sweep for the given material and returns each cell's last-column value
    // in row order.
    const auto shade = [&](const std::string& material) {
        const std::string out = scratch / (material + ".csv");
        const CommandResult r = RunCommand(Host("sweep " + Quoted(LIRENTO_PATH) +
                                                " --x crown-angle=33deg:37deg:2 --y table=54%:58%:2 --shade look-fire "
                                                "--optics-size 24 --material " + material + " -o " + Quoted(out)));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(out);
        std::string line;
        std::getline(in, line);
        // The CSV header spells the look-fire figure as "look fire", with a space.
        EXPECT_EQ(line.substr(line.rfind(',') + 1), "look fire");
        std::vector<double> cells;
        while (std::getline(in, line)) cells.push_back(std::stod(line.substr(line.rfind(',') + 1)));
        return cells;
    };
    const std::vector<double> quartz = shade("quartz");
    const std::vector<double> diamond = shade("diamond");
    ASSERT_EQ(quartz.size(), 4u);
    ASSERT_EQ(diamond.size(), 4u);
    for (std::size_t i = 0; i < quartz.size(); ++i) {
        EXPECT_GT(quartz[i], 0.0) << i;
        // Every quartz cell must still fire, and fire less than the diamond cell at the same
        // position.
        EXPECT_LT(quartz[i], diamond[i]) << i;
    }
}
#endif

class LightBadInputs : public ::testing::TestWithParam<BadInput> {};

// ExpectRefused replaces TAVOLET and OUT and checks the exit code, the single stderr line, the
// empty stdout and the empty scratch folder.
TEST_P(LightBadInputs, OneLineOnStderrTheRightExitCodeAndNoFile) { ExpectRefused(GetParam()); }

// Bad options exit with 2, while a stone the plug-in rejects (ratio=0) exits with 1. BadInputName
// turns each description into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LightBadInputs,
    ::testing::Values(
        BadInput{"unknown material", "optics TAVOLET --material glass", 2, "known materials: diamond"},
        BadInput{"index of 1", "optics TAVOLET --ri 1", 2, "not a refractive index above 1"},
        BadInput{"dispersion alone", "optics TAVOLET --dispersion 0.04", 2, "--dispersion needs --ri"},
        BadInput{"size too small", "optics TAVOLET --size 15", 2, "16...4096"},
        BadInput{"size too large", "render TAVOLET --size 4097 -o OUT.png", 2, "16...4096"},
        BadInput{"head too wide", "optics TAVOLET --head 90", 2, "0...89"},
        BadInput{"tilt too steep", "optics TAVOLET --tilt 89.5", 2, "-89...89"},
        BadInput{"series too steep", "optics TAVOLET --tilts -90:0:10", 2, "-89...89"},
        BadInput{"series without a step", "optics TAVOLET --tilts -30:30", 2, "FROM:TO:STEP"},
        BadInput{"unknown axis", "optics TAVOLET --tilt 10 --tilt-axis z", 2, "--tilt-axis"},
        BadInput{"depth of 0", "optics TAVOLET --depth 0", 2, "1...1000"},
        BadInput{"depth beyond the cap", "render TAVOLET --depth 1001 -o OUT.png", 2, "1...1000"},
        BadInput{"depth not a number", "optics TAVOLET --depth deep", 2, "--depth"},
        BadInput{"unknown view", "render TAVOLET --view sparkle -o OUT.png", 2, "light, colour, angle, leak"},
        BadInput{"unknown sky", "render TAVOLET --sky overcast -o OUT.png", 2, "iso, cos or sc2"},
        BadInput{"picture not png", "render TAVOLET -o OUT.jpg", 2, ".png"},
        BadInput{"rejected stone", "optics TAVOLET --set ratio=0", 1, "rejects"},
        BadInput{"rejected stone render", "render TAVOLET --set ratio=0 -o OUT.png", 1, "rejects"}),
    BadInputName);

}  // namespace
}  // namespace host_tests
