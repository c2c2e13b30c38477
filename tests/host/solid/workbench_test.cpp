// measure, export and sweep driven as a user does, on the built plug-ins:
// measures against the parameters they come from, sweep grids, and bad
// input refused with one line, exit code 2 (1 for a rejected stone) and no
// file written.
#include "bad_input_case.hpp"
#include "run_command.hpp"
#include "solid/landmarks.hpp"
#include "solid/solid.hpp"
#include "workbench_paths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace host_tests {
namespace {

namespace solid = cutting::host::solid;

// The program path is quoted so that paths with spaces survive the shell.
std::string Host(const std::string& arguments) { return Quoted(kCuttingHost) + " " + arguments; }

// A failed run is recorded, and an empty object comes back instead of a parse of the error output.
nlohmann::json JsonOf(const std::string& arguments) {
    const CommandResult r = RunCommand(Host(arguments));
    EXPECT_EQ(r.exitCode, 0) << arguments << "\n" << r.err;
    return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::object();
}

nlohmann::json Measures(const std::string& plugin, const std::string& settings) {
    // Only the "measures" member of the JSON output is returned.
    return JsonOf("measure " + Quoted(plugin) + " " + settings + " --json")["measures"];
}

// Raw parameter values by identifier, as the plug-in reports them.
std::map<int, double> RawParameters(const std::string& plugin, const std::string& settings) {
    // Keys are parameter identifiers. Parameters whose raw value is null are left out, so at() on
    // a missing id throws.
    std::map<int, double> raw;
    const nlohmann::json params = JsonOf("params " + Quoted(plugin) + " " + settings + " --json");
    for (const auto& p : params["parameters"]) {
        if (!p["raw"].is_null()) raw[p["id"].get<int>()] = p["raw"].get<double>();
    }
    return raw;
}

TEST(Measure, BoxWeightIsLengthTimesWidthTimesThicknessTimesDensity) {
    const nlohmann::json defaults = Measures(kTavolet, "");
    // Carats are volume in mm³ × density in g/cm³ / 200. The defaults give 6 × 6 × 0.21 × 3.52 /
    // 200 ≈ 0.1331 ct. Sapphire at 10 × 5 × 2 mm and density 4.00 gives exactly 2 ct.
    EXPECT_DOUBLE_EQ(defaults["carats"].get<double>(), 6.0 * 6.0 * 0.21 * 3.52 / 200.0);
    const nlohmann::json sapphire =
        Measures(kTavolet, "--set diameter=10 --set ratio=0.5 --set girdle=0.2 --material sapphire");
    EXPECT_DOUBLE_EQ(sapphire["carats"].get<double>(), 10.0 * 5.0 * 2.0 * 4.00 / 200.0);
    // --density overrides the material's density.
    const nlohmann::json dense = Measures(kTavolet, "--density 5");
    EXPECT_DOUBLE_EQ(dense["carats"].get<double>(), 6.0 * 6.0 * 0.21 * 5.0 / 200.0);
    EXPECT_TRUE(defaults["closed"].get<bool>());
    EXPECT_TRUE(defaults["convex"].get<bool>());
}

#ifdef LIRENTO_PATH
// This test file runs the oval tests only when LIRENTO_PATH is defined.
const std::string kLirento = LIRENTO_PATH;

// The vertices and polygon faces of an exported OBJ, as a solid.
solid::Solid ReadObj(const std::string& path) {
    std::ifstream in(path);
    std::vector<solid::FaceLoop> faces;
    std::vector<solid::Vec3> vertices;
    for (std::string line; std::getline(in, line);) {
        // The "v " or "f " prefix is dropped before parsing. min keeps substr in range for lines
        // shorter than two characters.
        std::istringstream fields(line.substr(std::min<std::size_t>(2, line.size())));
        if (line.starts_with("v ")) {
            solid::Vec3 v;
            fields >> v.x >> v.y >> v.z;
            vertices.push_back(v);
        } else if (line.starts_with("f ")) {
            solid::FaceLoop loop;
            // OBJ indices start at 1, while BuildSolid takes zero-based ones.
            for (std::uint32_t index; fields >> index;) loop.push_back(index - 1);
            faces.push_back(loop);
        }
    }
    return solid::BuildSolid(faces, vertices);
}

// Each parameter is a string of --set options, and the empty string means the plug-in's defaults.
class OvalSettings : public ::testing::TestWithParam<const char*> {};

// Faces 9 and 13 are the crown mains on +y and -y: their tangent lines are
// the girdle's at the ends of the diameter, so they make exactly the crown
// angle with the girdle plane whatever the ratio and squareness.
TEST_P(OvalSettings, CrownMainsOnTheDiameterAxisMakeTheCrownAngle) {
    ScratchFolder scratch;
    const std::string obj = scratch / "oval.obj";
    const CommandResult r = RunCommand(Host("export " + Quoted(kLirento) + " " + GetParam() + " -o " + Quoted(obj)));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const solid::Solid s = ReadObj(obj);
    // The oval must export as 121 faces, so that face numbers 9 and 13 pick out the same crown
    // mains in every setting.
    ASSERT_EQ(s.faces.size(), 121u);
    // Parameter 43 is an angle in radians, the same value that is turned into degrees further
    // down.
    const double crownAngle = RawParameters(kLirento, GetParam()).at(43);
    EXPECT_NEAR(solid::AngleToGirdlePlane(s.faces[9].normal), crownAngle, 1e-12);
    EXPECT_NEAR(solid::AngleToGirdlePlane(s.faces[13].normal), crownAngle, 1e-12);
    // The sign of y tells apart the main on the +y side and the one on the -y side.
    EXPECT_GT(s.faces[9].normal.y, 0.0);
    EXPECT_LT(s.faces[13].normal.y, 0.0);
}

// Percentages are of the width, the smaller girdle diameter: the diameter
// for a ratio of 1 or more, ratio × diameter below.
TEST_P(OvalSettings, ProportionsAgreeWithTheParameters) {
    const std::map<int, double> raw = RawParameters(kLirento, GetParam());
    const nlohmann::json m = Measures(kLirento, GetParam());
    const double diameter = raw.at(1), ratio = raw.at(10);
    // For example, diameter 6 and ratio 0.8 give width 4.8. pctOfWidth then turns a fraction f of
    // the diameter into 100 × f × 6 / 4.8 = 125 f per cent.
    const double width = diameter * std::min(1.0, ratio);
    const auto pctOfWidth = [&](double fraction) { return 100.0 * fraction * diameter / width; };
    const auto near = [](const nlohmann::json& measured, double expected, const char* what) {
        // The tolerance is relative, 1e-9 of the expected value, so millimetres and percentages
        // are checked equally tightly.
        EXPECT_NEAR(measured.get<double>(), expected, 1e-9 * std::abs(expected)) << what;
    };
    near(m["width_mm"], width, "width");
    near(m["length_mm"], diameter * std::max(1.0, ratio), "length");
    // The ratio is reported at least 1 either way: a ratio of 0.8 gives 1.25.
    near(m["length_to_width"], std::max(ratio, 1.0 / ratio), "length to width");
    near(m["depth_mm"], raw.at(4137), "depth in mm");
    near(m["total_depth_pct"], pctOfWidth(raw.at(4109)), "total depth");
    near(m["table_pct"], 100.0 * raw.at(7), "table");
    near(m["crown_height_pct"], pctOfWidth(raw.at(38)), "crown height");
    near(m["pavilion_depth_pct"], pctOfWidth(raw.at(48)), "pavilion depth");
    near(m["girdle_thickness_pct"], pctOfWidth(raw.at(37)), "girdle");
    EXPECT_TRUE(m["closed"].get<bool>());
    EXPECT_TRUE(m["convex"].get<bool>());
    EXPECT_LT(m["max_non_planarity_mm"].get<double>(), 1e-12);
    // The crown angle is only compared when the ratio is 1 or more.
    if (ratio >= 1.0) near(m["crown_angle_deg"], raw.at(43) * 180.0 / 3.14159265358979323846, "crown angle");
}

// Settings cover the defaults, long and wide ovals (ratio 1.4 and 0.8), changes to the girdle and
// angles, and squareness with a set diameter.
INSTANTIATE_TEST_SUITE_P(Lirento, OvalSettings,
                         ::testing::Values("", "--set crown-angle=35deg --set table=55% --set ratio=1.4",
                                           "--set ratio=0.8", "--set girdle=3% --set pavilion-angle=41deg",
                                           "--set square-deviation=0.3 --set diameter=8mm"));

TEST(Measure, DefaultOvalCrownAngleIsTheParameter) {
    const nlohmann::json m = Measures(kLirento, "");
    // 0.6981317007976 rad is 40 degrees.
    EXPECT_NEAR(m["crown_angle_deg"].get<double>(), 0.6981317007976 * 180.0 / 3.14159265358979323846, 1e-9);
}
#endif

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The x values -0.5, 0 and 0.5 are crossed with girdles 0, 0.05 and 0.1, shown as 0, 5 and 10 per
// cent. Only ratio 0.5 with a girdle above 0 is accepted, so 2 of 9 sets pass.
TEST(Sweep, BoxGridMarksWhereRatioAndGirdleArePositive) {
    ScratchFolder scratch;
    const std::string csv = scratch / "map.csv";
    const CommandResult r = RunCommand(Host("sweep " + Quoted(kTavolet) +
                                            " --x ratio=-0.5:0.5:3 --y girdle=0:0.1:3 --shade carats -o " + Quoted(csv)));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("2 of 9 parameter sets accepted"), std::string::npos) << r.out;
    std::ifstream in(csv);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> rows = Lines(text.str());
    // There is a header plus one row per cell, accepted or not. Rejected cells leave the last
    // column empty.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], "ratio,girdle_pct,accepted,carats");
    // x runs fastest; girdle shown in per cent. Accepted: ratio 0.5 with
    // girdle 5 % and 10 %: 6 × 3 × 0.3 and 6 × 3 × 0.6 mm of diamond.
    const std::vector<std::string> expected{"-0.5,0,0,", "0,0,0,", "0.5,0,0,", "-0.5,5,0,", "0,5,0,",
                                            "0.5,5,1,",  "-0.5,10,0,", "0,10,0,", "0.5,10,1,"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(rows[i + 1].starts_with(expected[i])) << rows[i + 1] << " vs " << expected[i];
    }
    // Row 6 (ratio 0.5, girdle 5 %): 6 × 3 × 0.3 = 5.4 mm³ × 3.52 / 200 ≈ 0.0950 ct. Row 9 doubles
    // the thickness to 10.8 mm³, or about 0.1901 ct.
    EXPECT_NEAR(std::stod(rows[6].substr(rows[6].rfind(',') + 1)), 5.4 * 3.52 / 200, 1e-12);
    EXPECT_NEAR(std::stod(rows[9].substr(rows[9].rfind(',') + 1)), 10.8 * 3.52 / 200, 1e-12);
}

// The 29 × 17 = 493 cells must give byte-identical drawings whether one thread or three evaluate
// them.
TEST(Sweep, ThreadCountDoesNotChangeTheMap) {
    ScratchFolder scratch;
    std::string maps[2];
    const char* threads[2] = {"1", "3"};
    for (int k = 0; k < 2; ++k) {
        const std::string path = scratch / (std::string("map") + threads[k] + ".svg");
        const CommandResult r = RunCommand(Host("sweep " + Quoted(kTavolet) + " --threads " + threads[k] +
                                                " --x ratio=-0.2:1.2:29 --y diameter=0:8mm:17 --shade carats -o " +
                                                Quoted(path)));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        maps[k] = text.str();
    }
    EXPECT_EQ(maps[0], maps[1]);
    // The drawing carries a marker for the current parameters.
    EXPECT_NE(maps[0].find("current parameters"), std::string::npos);
}

class BadInputs : public ::testing::TestWithParam<BadInput> {};

// Each case runs through ExpectRefused, with TAVOLET and OUT replaced by the plug-in and a file in
// a scratch folder.
TEST_P(BadInputs, OneLineOnStderrTheRightExitCodeAndNoFile) { ExpectRefused(GetParam()); }

// Malformed sweeps, measures and exports exit with 2, while a stone the plug-in rejects exits with
// 1. Each message fragment must appear in the single stderr line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputs,
    ::testing::Values(
        BadInput{"sweep with N = 0", "sweep TAVOLET --x ratio=0.5:1:0 --y girdle=0.01:0.1:3 -o OUT.svg", 2,
                 "N must be from 1"},
        BadInput{"sweep with N not a number", "sweep TAVOLET --x ratio=0.5:1:x --y girdle=0.01:0.1:3 -o OUT.csv", 2,
                 "'x' is not a whole number"},
        BadInput{"sweep range without N", "sweep TAVOLET --x ratio=0.5:1 --y girdle=0.01:0.1:3 -o OUT.svg", 2,
                 "FROM:TO:N"},
        BadInput{"sweep range without key", "sweep TAVOLET --x 0.5:1:3 --y girdle=0.01:0.1:3 -o OUT.svg", 2,
                 "KEY=FROM:TO:N"},
        BadInput{"sweep malformed value", "sweep TAVOLET --x ratio=0.5:1x:3 --y girdle=0.01:0.1:3 -o OUT.svg", 2,
                 "1x"},
        BadInput{"sweep to an unknown format", "sweep TAVOLET --x ratio=0.5:1:3 --y girdle=0.01:0.1:3 -o OUT.png", 2,
                 ".svg or .csv"},
        BadInput{"sweep by an unknown measure",
                 "sweep TAVOLET --x ratio=0.5:1:3 --y girdle=0.01:0.1:3 --shade weight -o OUT.svg", 2, "--shade"},
        BadInput{"measure an unknown material", "measure TAVOLET --material glass", 2, "unknown material 'glass'"},
        BadInput{"measure a negative density", "measure TAVOLET --density -1", 2, "positive"},
        BadInput{"export to an unknown format", "export TAVOLET -o OUT.gltf", 2, "cannot tell the format"},
        BadInput{"export a rejected stone", "export TAVOLET --set ratio=0 -o OUT.obj", 1, "rejects"},
        BadInput{"export from a missing plug-in", "export /nonexistent/Nothing.so -o OUT.obj", 2, "Nothing"},
        BadInput{"export with an unknown key", "export TAVOLET --set colour=1 -o OUT.obj", 2, "'colour'"},
        BadInput{"export with a malformed value", "export TAVOLET --set diameter=6xx -o OUT.stl", 2, "6xx"},
        BadInput{"export into a missing folder", "export TAVOLET -o OUT/stone.obj", 2, "cannot write"}),
    BadInputName);

}  // namespace
}  // namespace host_tests
