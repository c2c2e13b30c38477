// export .asc, diagram and .asc input driven as a user does, on the built
// plug-ins: round trips to the same solid, the diagram read by xmllint,
// the facet table's formats, and bad files refused with exit code 2 and
// nothing written.
#include "run_command.hpp"
#include "workbench_paths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace host_tests {
namespace {

// Runs the built cutting-host program as a child process through RunHost and checks exit codes,
// stdout, stderr and the files written into scratch folders. The round trips export a plug-in
// stone to a GemCad .asc, export that file to OBJ beside the plug-in's own OBJ, and compare the
// meshes and the measures. The Lirento tests, the diagram ones included, exist only when
// LIRENTO_PATH is defined. The design-input tests read fixtures from DESIGN_FIXTURES: measuring,
// drawing, rewriting, binary copies, materials taken from the refractive index, tier edits,
// sweeps, and bad files refused with exit code 2.
const std::string kFixtures = DESIGN_FIXTURES;

// Only the program's path is quoted here; arguments go in as given, so callers quote every path
// inside them, and a stone string may carry its own --set options.
std::string Host(const std::string& arguments) { return Quoted(kCuttingHost) + " " + arguments; }

CommandResult RunHost(const std::string& arguments) { return RunCommand(Host(arguments)); }

// Binary mode keeps the '\r' of CRLF line ends, which the searches for "\r\n" in written files
// rely on; a file that cannot be opened gives an empty string, not an error.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds just what the round trip compares: the vertex positions, and for each face only its corner
// count, sorted so that files listing faces in different orders still compare equal.
struct Mesh {
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::size_t> corners;  // of each face, sorted
};

// Lines starting with "v" add three coordinates; "f" lines are only counted word by word, so each
// face adds its corner count whatever index form it uses; all other lines are skipped.
Mesh ReadObj(const std::string& path) {
    Mesh mesh;
    std::istringstream in(Read(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            std::array<double, 3> v{};
            words >> v[0] >> v[1] >> v[2];
            mesh.vertices.push_back(v);
        } else if (kind == "f") {
            std::size_t n = 0;
            std::string corner;
            while (words >> corner) ++n;
            mesh.corners.push_back(n);
        }
    }
    std::sort(mesh.corners.begin(), mesh.corners.end());
    return mesh;
}

// Runs measure with --json and returns its "measures" object; a non-zero exit records a failure
// and returns an empty object instead of parsing the error text.
nlohmann::json Measures(const std::string& stone) {
    const CommandResult r = RunHost("measure " + stone + " --json");
    EXPECT_EQ(r.exitCode, 0) << stone << "\n" << r.err;
    return r.exitCode == 0 ? nlohmann::json::parse(r.out)["measures"] : nlohmann::json::object();
}

// Returned so callers can print the error against the stone's size; the bound checked inside the
// round trip is 1e-9 of that size.
struct RoundTrip {
    double worstVertexError = 0.0;  // mm
    double size = 0.0;              // mm, the largest extent
};

// Exports the stone to .asc, reads it back and compares the two solids.
RoundTrip ExpectSameSolidThroughAsc(const std::string& stone, const ScratchFolder& folder) {
    RoundTrip trip;
    const std::string asc = folder / "design.asc";
    // The stone string goes in unquoted, since it may be a quoted path followed by --set options;
    // the design is written to design.asc in the scratch folder.
    const CommandResult exported = RunHost("export " + stone + " -o " + Quoted(asc));
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    // The plug-in's own solid as OBJ is the reference; exporting design.asc to OBJ then reads the
    // file back through the design reader.
    EXPECT_EQ(RunHost("export " + stone + " -o " + Quoted(folder / "plugin.obj")).exitCode, 0);
    const CommandResult back = RunHost("export " + Quoted(asc) + " -o " + Quoted(folder / "design.obj"));
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.err, "");  // nothing degenerate
    const Mesh a = ReadObj(folder / "plugin.obj");
    const Mesh b = ReadObj(folder / "design.obj");
    EXPECT_EQ(a.vertices.size(), b.vertices.size());
    // Equal sorted corner counts mean as many faces with the same mix of triangles, quadrilaterals
    // and so on, though not which vertices they join.
    EXPECT_EQ(a.corners, b.corners);
    // The size is the largest axis extent of the plug-in's vertices; a stone 7 mm long, 5 mm wide
    // and 3 mm deep gives 7 mm.
    for (int k = 0; k < 3; ++k) {
        double lo = 1e300, hi = -1e300;
        for (const auto& v : a.vertices) lo = std::min(lo, v[k]), hi = std::max(hi, v[k]);
        trip.size = std::max(trip.size, hi - lo);
    }
    // Brute force: each plug-in vertex's distance to the nearest vertex read back; the worst must
    // stay under 1e-9 of the size, which is under 7e-9 mm for a 7 mm stone.
    for (const auto& p : a.vertices) {
        double best = 1e300;
        for (const auto& q : b.vertices) best = std::min(best, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
        trip.worstVertexError = std::max(trip.worstVertexError, best);
    }
    EXPECT_LT(trip.worstVertexError, 1e-9 * trip.size) << stone;
    const std::string text = Read(asc);
    {
        // std::getline leaves the '\r' on each line, which the prefix checks for "H " and "F " do
        // not mind; at most four of each is the format's limit.
        std::istringstream lines(text);
        std::string line;
        int titles = 0, footnotes = 0;
        while (std::getline(lines, line)) {
            titles += line.rfind("H ", 0) == 0;
            footnotes += line.rfind("F ", 0) == 0;
        }
        EXPECT_LE(titles, 4);
        EXPECT_LE(footnotes, 4);
    }
    const nlohmann::json m1 = Measures(stone);
    const nlohmann::json m2 = Measures(Quoted(asc));
    // The measures of the plug-in and of its exported design must agree to 1e-9 of each value, so
    // the file keeps volume, weight, area and extents.
    for (const char* key : {"volume_mm3", "carats", "surface_area_mm2", "length_mm", "width_mm", "depth_mm"})
        EXPECT_NEAR(m1[key].get<double>(), m2[key].get<double>(), 1e-9 * std::fabs(m1[key].get<double>())) << key;
    EXPECT_TRUE(m2["closed"].get<bool>());
    EXPECT_TRUE(m2["convex"].get<bool>());
    return trip;
}

TEST(DesignRoundTrip, TavoletReadsBackToTheSameSolid) {
    ScratchFolder folder;
    const RoundTrip trip = ExpectSameSolidThroughAsc(Quoted(kTavolet), folder);
    std::printf("Tavolet: largest vertex error %.3g mm of %.3g mm\n", trip.worstVertexError, trip.size);
}

#ifdef LIRENTO_PATH
const std::string kLirento = LIRENTO_PATH;

TEST(DesignRoundTrip, LirentoDefaultsReadBackToTheSameSolid) {
    ScratchFolder folder;
    const RoundTrip trip = ExpectSameSolidThroughAsc(Quoted(kLirento), folder);
    std::printf("Lirento defaults: largest vertex error %.3g mm of %.3g mm\n", trip.worstVertexError, trip.size);
}

// The generator is seeded so every run draws the same sets; check exiting 0 accepts a set, and the
// loop ends after six accepted or sixty tried, the final EXPECT failing if fewer than six passed.
TEST(DesignRoundTrip, RandomAcceptedLirentoSetsReadBackToTheSameSolid) {
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int tried = 0;
    int accepted = 0;
    double worst = 0.0;
    while (accepted < 6 && tried < 60) {
        ++tried;
        // Ranges drawn: ratio 1.0 to 1.6, table 50 to 65%, crown 28 to 40deg, pavilion 38 to
        // 43deg, girdle 1 to 5%, square deviation 0 to 0.4, lower facets 70 to 85%.
        const std::string settings =
            "--set ratio=" + std::to_string(1.0 + 0.6 * u(random)) + " --set table=" + std::to_string(50 + 15 * u(random)) +
            "% --set crown-angle=" + std::to_string(28 + 12 * u(random)) + "deg --set pavilion-angle=" +
            std::to_string(38 + 5 * u(random)) + "deg --set girdle=" + std::to_string(1 + 4 * u(random)) +
            "% --set square-deviation=" + std::to_string(0.4 * u(random)) +
            " --set lower-facets-depth=" + std::to_string(70 + 15 * u(random)) + "%";
        if (RunHost("check " + Quoted(kLirento) + " " + settings).exitCode != 0) continue;
        ++accepted;
        SCOPED_TRACE(settings);
        ScratchFolder folder;
        const RoundTrip trip = ExpectSameSolidThroughAsc(Quoted(kLirento) + " " + settings, folder);
        // Kept as a fraction of the size so that stones of different sizes compare; each stone's
        // own check already bounds it by 1e-9.
        worst = std::max(worst, trip.worstVertexError / trip.size);
        std::printf("  %s: %.3g mm of %.3g mm\n", settings.c_str(), trip.worstVertexError, trip.size);
    }
    EXPECT_EQ(accepted, 6);
    std::printf("Lirento, %d random accepted sets: largest vertex error %.3g of the size\n", accepted, worst);
}

// Every text box the diagram declares, as x y w h.
std::vector<std::array<double, 4>> TextBoxes(const std::string& svg) {
    std::vector<std::array<double, 4>> boxes;
    // A box counts only when all four numbers are plain runs of digits, '-' and '.'; a box written
    // in any other number form is not matched.
    const std::regex box("data-box=\"([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), box); it != std::sregex_iterator(); ++it)
        boxes.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return boxes;
}

TEST(Diagram, LirentoDiagramIsValidSvgWithDisjointLabels) {
    ScratchFolder folder;
    const std::string svg = folder / "lirento-diagram.svg";
    const CommandResult r = RunHost("diagram " + Quoted(kLirento) + " -o " + Quoted(svg));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Validity is checked only where xmllint is installed; the box and figure checks run
    // regardless.
    if (HaveProgram("xmllint")) {
        const CommandResult lint = RunCommand("xmllint --noout " + Quoted(svg));
        EXPECT_EQ(lint.exitCode, 0) << lint.err;
    }
    const std::string text = Read(svg);
    const auto boxes = TextBoxes(text);
    // At least 41 boxes and over 100 lines are required, so a nearly empty drawing fails.
    ASSERT_GT(boxes.size(), 40u);
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 100);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const auto& a = boxes[i];
        // Every box stays within x 10 to 200 and y 10 to 269, with 1e-3 slack for rounding in the
        // written numbers.
        EXPECT_GE(a[0], 10.0 - 1e-3);
        EXPECT_LE(a[0] + a[2], 200.0 + 1e-3);
        EXPECT_GE(a[1], 10.0 - 1e-3);
        EXPECT_LE(a[1] + a[3], 269.0 + 1e-3);
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const auto& b = boxes[j];
            // Boxes overlap when both their x ranges and their y ranges overlap by more than 1e-3;
            // boxes at x 10..50 and x 50..90 only share an edge and pass.
            const bool overlap = a[0] < b[0] + b[2] - 1e-3 && b[0] < a[0] + a[2] - 1e-3 && a[1] < b[1] + b[3] - 1e-3 &&
                                 b[1] < a[1] + a[3] - 1e-3;
            EXPECT_FALSE(overlap) << i << " and " << j;
        }
    }
    for (const char* figure : {"L/W", "T/W", "P/W", "C/W", "H/W", "Vol/W\u00b3", "ct in diamond"})
        EXPECT_NE(text.find(figure), std::string::npos) << figure;
}

TEST(Diagram, TheFacetTableInTextJsonAndCsv) {
    const CommandResult text = RunHost("diagram " + Quoted(kLirento) + " --format text");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("P1    pavilion main"), std::string::npos) << text.out;
    // With --gear 80 the table is stated in 80 teeth; the facets over all tiers must number 121.
    const CommandResult json = RunHost("diagram " + Quoted(kLirento) + " --format json --gear 80");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["gear"], 80);
    std::size_t facets = 0;
    for (const auto& tier : j["tiers"]) facets += tier["facets"].size();
    EXPECT_EQ(facets, 121u);
    // The table's angles and azimuths recompute the facets' planes.
    const double degree = 3.14159265358979323846 / 180.0;
    for (const auto& tier : j["tiers"]) {
        for (const auto& f : tier["facets"]) {
            const double angle = f["angle_deg"].get<double>() * degree;
            const double azimuth = f["azimuth_deg"].get<double>() * degree;
            // The normal's horizontal part is sin|angle| along (sin azimuth, cos azimuth), with
            // azimuth measured from +y towards +x, and its vertical part is cos angle, negated for
            // negative angles; angle 90 at azimuth 0 gives (0, 1, 0).
            const double vertical = std::signbit(f["angle_deg"].get<double>()) ? -std::cos(angle) : std::cos(angle);
            const double n[3] = {std::sin(std::fabs(angle)) * std::sin(azimuth), std::sin(std::fabs(angle)) * std::cos(azimuth),
                                 vertical};
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], f["normal"][k].get<double>(), 1e-12);
            // At 80 teeth a tooth is 4.5 degrees; remainder compares modulo 360, so index 20
            // matches azimuth 90, and index 80, which is 360 degrees, matches azimuth 0.
            const double fromIndex = f["fractional_index"].get<double>() * 360.0 / 80.0;
            EXPECT_NEAR(std::remainder(fromIndex - f["azimuth_deg"].get<double>(), 360.0), 0.0, 1e-9);
        }
    }
    EXPECT_EQ(j["tiers"].back()["name"], "T");
    EXPECT_EQ(j["tiers"].front()["name"], "P1");
    const CommandResult csv = RunHost("diagram " + Quoted(kLirento) + " --format csv");
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    // 122 lines: the header and one row for each of the 121 facets, with the header's first
    // columns fixed below.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 122);
    EXPECT_EQ(csv.out.rfind("tier,kind,angle_deg,index,fractional_index,cheater_deg", 0), 0u);
}
#endif

TEST(DesignInput, ThePublishedBrilliantIsMeasuredAndDrawn) {
    const std::string fixture = Quoted(kFixtures + "/tolkowsky.asc");
    const nlohmann::json m = Measures(fixture);
    EXPECT_NEAR(m["crown_height_pct"].get<double>(), 16.2, 0.05);
    EXPECT_NEAR(m["pavilion_depth_pct"].get<double>(), 43.1, 0.05);
    EXPECT_NEAR(m["crown_angle_deg"].get<double>(), 34.5, 1e-6);
    EXPECT_NEAR(m["pavilion_angle_deg"].get<double>(), 40.75, 1e-6);
    ScratchFolder folder;
    const CommandResult drawn = RunHost("diagram " + fixture + " -o " + Quoted(folder / "t.svg"));
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    // A design written again keeps its titles and refractive index.
    const CommandResult again = RunHost("export " + fixture + " -o " + Quoted(folder / "again.asc"));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const std::string text = Read(folder / "again.asc");
    EXPECT_NE(text.find("H Tolkowsky round brilliant (1919)"), std::string::npos);
    EXPECT_NE(text.find("I 2.417\r\n"), std::string::npos);
    EXPECT_NE(text.find("y 8 y"), std::string::npos);
    const CommandResult sapphire = RunHost("export " + fixture + " --material sapphire -o " + Quoted(folder / "s.asc"));
    ASSERT_EQ(sapphire.exitCode, 0);
    // Sapphire's ordinary index at 589.3 nm from the material catalogue (1.76808 in gem tables).
    EXPECT_NE(Read(folder / "s.asc").find("I 1.768076\r\n"), std::string::npos);
}

TEST(DesignInput, ThePublishedBrilliantIsTracedAsTheDiamondItsIndexNames) {
    // The design says n = 2.417 and nothing else: traced as diamond, with its
    // dispersion, so it shows fire; a named material still wins.
    const std::string fixture = Quoted(kFixtures + "/tolkowsky.asc");
    const CommandResult r = RunHost("optics " + fixture + " --size 64 --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json light = nlohmann::json::parse(r.out);
    // The material name need only begin with "diamond"; fire above zero shows that dispersion was
    // traced.
    EXPECT_EQ(light["material"].get<std::string>().rfind("diamond", 0), 0u) << light["material"];
    EXPECT_GT(light["figures"]["fire"].get<double>(), 0.0);
    const CommandResult quartz = RunHost("optics " + fixture + " --size 64 --material quartz --json");
    ASSERT_EQ(quartz.exitCode, 0) << quartz.err;
    // A named material overrides the file's 2.417: quartz is traced at its index 1.54421, to 1e-5.
    EXPECT_NEAR(nlohmann::json::parse(quartz.out)["refractive_index"].get<double>(), 1.54421, 1e-5);
}

// The designer's sheet as `diagram --format json` gives it.
nlohmann::json Sheet(const std::string& design) {
    const CommandResult r = RunHost("diagram " + design + " --format json");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::object();
}

// What a cutter reads of a tier: its name, place, kind, angle, distance,
// indices as written, the meet points and the designer's note.
nlohmann::json CutterView(const nlohmann::json& sheet) {
    nlohmann::json tiers = nlohmann::json::array();
    for (const auto& tier : sheet["tiers"]) {
        nlohmann::json indices = nlohmann::json::array();
        // Only each facet's fractional index is kept, so other per-facet fields, the normals among
        // them, may differ between two sheets.
        for (const auto& f : tier["facets"]) indices.push_back(f["fractional_index"]);
        tiers.push_back({tier["name"], tier["kind"], tier["angle_deg"], tier["distance_mm"], indices, tier["cue"],
                         tier["note"]});
    }
    // Gear, offset and these tier fields are compared; each tier's line number and the sheet's
    // names field are left out.
    return {{"gear", sheet["gear"]}, {"gear_offset", sheet["gear_offset"]}, {"tiers", tiers}};
}

TEST(DesignInput, TheDesignersSheetSurvivesDiagramAndExport) {
    const std::string fixture = Quoted(kFixtures + "/reversed-gear.asc");
    const nlohmann::json sheet = Sheet(fixture);
    EXPECT_EQ(sheet["names"], "designer");
    EXPECT_EQ(sheet["gear"], -96);
    EXPECT_EQ(sheet["gear_offset"], 48.0);
    struct Expected {
        const char* name;
        int line;
        const char* kind;
        std::vector<double> indices;
        const char* note;
    };
    // 3 to 93 in steps of 6: the sixteen indices shared by the lower girdle, girdle and upper
    // girdle tiers.
    const std::vector<double> odd{3, 9, 15, 21, 27, 33, 39, 45, 51, 57, 63, 69, 75, 81, 87, 93};
    const std::vector<Expected> expected{
        {"1", 7, "pavilion main", {-96, -12, -24, -36, -48, -60, -72, -84}, "Cut to the culet point"},
        {"2", 8, "lower girdle", odd, "Meet 1 at the girdle line"},
        {"G1", 10, "girdle", odd, "Fix girdle width."},
        {"A", 11, "crown main", {96, 12, 24, 36, 48, 60, 72, 84}, "Meet A-girdle"},
        {"B", 12, "upper girdle", odd, ""},
        {"C", 13, "star", {6, 18, 30, 42, 54, 66, 78, 90}, "(Star: optional)"},
        {"T", 14, "table", {96}, "Meet A and C"},
    };
    ASSERT_EQ(sheet["tiers"].size(), expected.size()) << sheet.dump(1);
    for (std::size_t t = 0; t < expected.size(); ++t) {
        const auto& tier = sheet["tiers"][t];
        SCOPED_TRACE(expected[t].name);
        EXPECT_EQ(tier["name"], expected[t].name);
        EXPECT_EQ(tier["line"], expected[t].line);
        EXPECT_EQ(tier["kind"], expected[t].kind);
        EXPECT_EQ(tier["note"], expected[t].note);
        std::vector<double> indices;
        for (const auto& f : tier["facets"]) indices.push_back(f["fractional_index"].get<double>());
        EXPECT_EQ(indices, expected[t].indices);
    }
    // The derived meet points stand beside the notes, in the designer's names.
    EXPECT_EQ(sheet["tiers"][1]["cue"], "meet 1");
    EXPECT_EQ(sheet["tiers"][6]["cue"], "meet A, C");

    const CommandResult text = RunHost("diagram " + fixture + " --format text");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // The text form keeps the negative gear and says how it counts; "gear 96" must not appear
    // anywhere.
    EXPECT_NE(text.out.find("gear -96 offset 48.0 (counting counterclockwise)"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("gear 96"), std::string::npos) << text.out;
    for (const Expected& e : expected) {
        if (*e.note) {
            EXPECT_NE(text.out.find(e.note), std::string::npos) << e.note;
        }
        // Each tier's name starts a line, indented by two spaces and followed by a space.
        EXPECT_NE(text.out.find("\n  " + std::string(e.name) + " "), std::string::npos) << e.name << "\n" << text.out;
    }

    ScratchFolder folder;
    const CommandResult exported = RunHost("export " + fixture + " -o " + Quoted(folder / "again.asc"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::string again = Read(folder / "again.asc");
    // The exported file keeps the gear line as g -96 48.0 and the index line as I 1.540, each
    // between CRLFs.
    EXPECT_NE(again.find("\r\ng -96 48.0\r\n"), std::string::npos) << again;
    EXPECT_NE(again.find("\r\nI 1.540\r\n"), std::string::npos) << again;
    EXPECT_EQ(CutterView(Sheet(Quoted(folder / "again.asc"))), CutterView(sheet));

    const CommandResult svg = RunHost("diagram " + fixture + " -o " + Quoted(folder / "sheet.svg"));
    ASSERT_EQ(svg.exitCode, 0) << svg.err;
    const std::string drawing = Read(folder / "sheet.svg");
    EXPECT_NE(drawing.find("gear -96 offset 48.0"), std::string::npos);
    EXPECT_NE(drawing.find("Fix girdle width."), std::string::npos);
}

TEST(DesignInput, BadFilesAreRefusedAndNothingIsWritten) {
    ScratchFolder folder;
    // Writes in binary so the text reaches the file byte for byte, then returns the path.
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    };
    struct Case {
        std::string file;
        std::string message;
    };
    // Each case pairs a file with text its stderr must contain. flat.asc expects the empty string,
    // which find always matches, so for it only the exit code, the single line and the missing
    // outputs are checked. missing.asc is never written.
    const std::vector<Case> cases{
        {write("notgemcad.asc", "solid x\n"), "not a GemCad text design"},
        {write("badline.asc", "GemCad 5.0\ng 96 0\na 41 x 3\n"), "badline.asc:3: expected a distance"},
        {write("open.asc", "GemCad 5.0\na 90 1 96 24 48 72\na 41 1.2 96 24 48 72\na 0 0.5 96\n"),
         "open towards -z"},
        {write("flat.asc", "GemCad 5.0\na 90 1 96 24 48 72\na 0 0 96\na -0 0 96\n"), ""},
        {folder / "missing.asc", "cannot read the design"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // measure, export and diagram must each refuse with code 2 and exactly one line on stderr.
        for (const std::string& command : {"measure " + Quoted(c.file), "export " + Quoted(c.file) + " -o " + Quoted(folder / "out.obj"),
                                           "diagram " + Quoted(c.file) + " -o " + Quoted(folder / "out.svg")}) {
            const CommandResult r = RunHost(command);
            EXPECT_EQ(r.exitCode, 2) << command << "\n" << r.out << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        // Checked after all three commands: a refused export or diagram leaves no out.obj or
        // out.svg behind.
        EXPECT_FALSE(std::filesystem::exists(folder / "out.obj"));
        EXPECT_FALSE(std::filesystem::exists(folder / "out.svg"));
    }
    // A design file takes no --set and is refused with code 2.
    const CommandResult set = RunHost("measure " + Quoted(kFixtures + "/tolkowsky.asc") + " --set table=50%");
    EXPECT_EQ(set.exitCode, 2);
    EXPECT_NE(set.err.find("--set does not apply to a design file"), std::string::npos) << set.err;
}

TEST(DesignInput, BinaryDesignsOpenWhereverTextOnesDo) {
    ScratchFolder folder;
    const std::string text = Quoted(kFixtures + "/tolkowsky.asc");
    const std::string gem = folder / "tolkowsky.gem";
    // Exporting to tolkowsky.gem must report a GemCad binary design on stdout.
    const CommandResult exported = RunHost("export " + text + " -o " + Quoted(gem));
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.out.find("GemCad binary design"), std::string::npos) << exported.out;
    // The same bytes under a name that says nothing: a design, never a plug-in.
    const std::string bare = folder / "tolkowsky-design";
    // Copied, not moved, so both files are measured below.
    std::filesystem::copy_file(gem, bare);
    const nlohmann::json fromText = Measures(text);
    for (const std::string& file : {gem, bare}) {
        SCOPED_TRACE(file);
        const nlohmann::json fromBinary = Measures(Quoted(file));
        for (const char* key : {"volume_mm3", "carats", "crown_angle_deg", "pavilion_angle_deg", "table_pct"})
            EXPECT_NEAR(fromBinary[key].get<double>(), fromText[key].get<double>(), 1e-8 * fromText[key].get<double>())
                << key;  // the export writes the facets analysed in the solid; the file's meets have 8 decimals
        const CommandResult drawn = RunHost("diagram " + Quoted(file) + " --format text");
        EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    }
    // The binary file, exported to text again, still carries the fixture's title line.
    const CommandResult again = RunHost("export " + Quoted(gem) + " -o " + Quoted(folder / "again.asc"));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(Read(folder / "again.asc").find("H Tolkowsky round brilliant (1919)"), std::string::npos);
}

TEST(DesignInput, ADesignIsWeighedInTheMaterialItsIndexNames) {
    ScratchFolder folder;
    const std::string tolkowsky = Read(kFixtures + "/tolkowsky.asc");
    const auto withIndex = [&](const std::string& index) {
        const std::string file = folder / ("n" + index + ".asc");
        // Only an "I 2.417" that starts a line is replaced, with the dot escaped in the pattern;
        // each index gets its own file, such as n1.544.asc.
        std::ofstream(file, std::ios::binary) << std::regex_replace(tolkowsky, std::regex("\nI 2\\.417"), "\nI " + index);
        return Quoted(file);
    };
    const double diamondCarats = Measures(Quoted(kFixtures + "/tolkowsky.asc"))["carats"].get<double>();
    struct Case {
        std::string index;
        std::string options;
        std::string material;  // as measure --json names it; empty: density unknown
        double density;        // g/cm3
    };
    const std::vector<Case> cases{
        {"1.544", "", "quartz", 2.65},       // n_D 1.5443
        {"1.548", "", "quartz", 2.65},       // within 0.005
        {"1.77", "", "sapphire", 4.00},      // corundum: the catalogue's first
        {"1.90", "", "", 0.0},               // nothing within 0.005
        {"1.90", "--density 3.1", "density 3.1", 3.1},
        {"1.90", "--material diamond", "diamond", 3.52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index + " " + c.options);
        const CommandResult r = RunHost("measure " + withIndex(c.index) + " " + c.options + " --json");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const nlohmann::json m = nlohmann::json::parse(r.out)["measures"];
        // An empty material means no density: carats are null in the JSON, and the text output
        // says density unknown and never mentions diamond.
        if (c.material.empty()) {
            EXPECT_TRUE(m["carats"].is_null()) << m.dump();
            const CommandResult text = RunHost("measure " + withIndex(c.index));
            EXPECT_NE(text.out.find("density unknown"), std::string::npos) << text.out;
            EXPECT_EQ(text.out.find("diamond"), std::string::npos) << text.out;
            continue;
        }
        // Quartz, for example, must weigh 2.65/3.52, about 0.753, of the diamond carats, to within
        // 1e-9 of those carats.
        EXPECT_EQ(m["material"], c.material);
        // The same solid: the weight scales with the density.
        EXPECT_NEAR(m["carats"].get<double>(), diamondCarats * c.density / 3.52, 1e-9 * diamondCarats);
    }
}

TEST(DesignInput, TierEditsReMeetAndAreRefusedByName) {
    const std::string fixture = Quoted(kFixtures + "/tolkowsky.asc");
    // A bare 33 is read as degrees, the same as 33deg.
    const nlohmann::json steeper = Measures(fixture + " --tier P1:angle=41deg --tier C1:angle=33");
    EXPECT_NEAR(steeper["pavilion_angle_deg"].get<double>(), 41.0, 1e-6);
    EXPECT_NEAR(steeper["crown_angle_deg"].get<double>(), 33.0, 1e-6);
    // The edited design written keeps its tiers and says what changed.
    ScratchFolder folder;
    // The written file must record the edit in a line that names C1 and says the other tiers are
    // unchanged.
    const CommandResult written =
        RunHost("export " + fixture + " --tier C1:angle=33deg --no-meet -o " + Quoted(folder / "edited.asc"));
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_NE(Read(folder / "edited.asc").find("cutting-host: edited C1:angle=33deg; the other tiers as they were"),
              std::string::npos);
    // Each bad edit is refused with code 2 and one stderr line: an unknown tier lists the design's
    // tiers, a non-number is quoted back, and moving P2's indices leaves G1 with no meet point.
    for (const auto& [edit, message] : std::vector<std::pair<std::string, std::string>>{
             {"Q:angle=41", "names no tier of the design (its tiers: P1, P2, G1, C1, C2, C3, T)"},
             {"P1:angle=abc", "'abc' is not a number"},
             {"P2:index=2,8,14,20,26,32,38,44,50,56,62,68,74,80,86,92", "tier 'G1' (line 9) has lost its meet point"}}) {
        const CommandResult r = RunHost("measure " + fixture + " --tier " + Quoted(edit));
        EXPECT_EQ(r.exitCode, 2) << edit;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(DesignInput, ADesignsTiersAreSwept) {
    const std::string fixture = Quoted(kFixtures + "/tolkowsky.asc");
    ScratchFolder folder;
    // A 3 by 3 grid, angles 39 to 43 and 30 to 38 with three steps each, gives the 9 parameter
    // sets the output counts.
    const CommandResult swept = RunHost("sweep " + fixture + " --x 'tier P1:angle=39deg:43deg:3' --y 'tier C1:angle=30:38:3' -o " +
                                        Quoted(folder / "map.csv"));
    ASSERT_EQ(swept.exitCode, 0) << swept.err;
    EXPECT_NE(swept.out.find("of 9 parameter sets accepted"), std::string::npos) << swept.out;
}

}  // namespace
}  // namespace host_tests
