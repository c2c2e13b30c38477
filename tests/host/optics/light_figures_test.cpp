// The figures optics prints, held to the reference tracer and to physics:
// the trace is made at the material's own index, a tilt series traces each
// row at its own tilt, and without a head all the light is returned or leaks.
#include "light_commands.hpp"
#include "optics/optical_stone.hpp"
#include "reference_image.hpp"
#include "solid/materials.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace light_tests {
namespace {

namespace optics = cutting::host::optics;
namespace solid = cutting::host::solid;

constexpr int kSize = 40;
const std::string kTrace = " --size 40 --depth 10 ";

double IndexOf(const char* material) {
    return solid::RefractiveIndex(solid::FindMaterial(material)->index, solid::kSodiumD);
}

struct MaterialCase {
    const char* plugin;
    const char* options;
    double index;  // at 589.3 nm, as the material catalogue or --ri gives it
    optics::Tilt tilt;
};

TEST(Material, FiguresAreTheReferenceTracersAtTheMaterialsOwnIndex) {
    const MaterialCase cases[] = {
        {LIRENTO_PATH, "--material sapphire", IndexOf("sapphire"), {}},
        {LIRENTO_PATH, "--material cubic-zirconia --tilt 10 --tilt-axis y", IndexOf("cubic-zirconia"),
         {10.0, optics::TiltAxis::Y}},
        {TAVOLET_PATH, "--ri 1.9 --dispersion 0.03 --tilt 15", 1.9, {15.0, optics::TiltAxis::X}},
    };
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + " " + c.options);
        const nlohmann::json figures = OpticsJson(c.plugin, kTrace + c.options)["figures"];
        const reference::ImageShares expected = reference::TraceImageShares(
            optics::PrepareStone(DefaultSolid(c.plugin), c.tilt), kSize, c.index, optics::DomeSky(10.0, false), {10, 0.001});
        const std::pair<const char*, double> shares[] = {
            {"iso", expected.iso},       {"cos", expected.cos},   {"sc2", expected.sc2},
            {"leakage", expected.leak},  {"head", expected.head}, {"dropped", expected.dropped},
            {"uncounted", expected.uncounted},
        };
        for (const auto& [name, share] : shares) {
            EXPECT_NEAR(figures[name].get<double>(), 100.0 * share, 0.01) << name;
        }
    }
}

// Each row of a series is the stone at that row's tilt, as --tilt alone
// traces it; the rows differ as their tilts do.
TEST(TiltSeries, EveryRowIsTheStoneAtItsOwnTilt) {
    const nlohmann::json series = OpticsJson(kLirento, kTrace + "--tilts -20:20:20");
    ASSERT_EQ(series["rows"].size(), 5u);
    for (const nlohmann::json& row : series["rows"]) {
        const double degrees = row["tilt_deg"].get<double>();
        const std::string axis = row["tilt_axis"];
        SCOPED_TRACE(std::to_string(degrees) + " about " + axis);
        const nlohmann::json alone =
            OpticsJson(kLirento, kTrace + "--tilt " + std::to_string(degrees) + " --tilt-axis " + axis)["figures"];
        for (const char* name : {"iso", "cos", "sc2", "leakage", "head", "bow-tie"}) {
            EXPECT_NEAR(row["figures"][name].get<double>(), alone[name].get<double>(), 1e-9) << name;
        }
    }
    // Tilted 20° either way, the table's reflection misses the head.
    const nlohmann::json& rows = series["rows"];
    const auto level = std::find_if(rows.begin(), rows.end(), [](const nlohmann::json& row) {
        return row["tilt_deg"].get<double>() == 0.0;
    });
    ASSERT_NE(level, rows.end());
    const double levelHead = (*level)["figures"]["head"].get<double>();
    for (const nlohmann::json& row : rows) {
        if (row["tilt_deg"].get<double>() == 0.0) continue;
        EXPECT_GT(std::abs(row["figures"]["head"].get<double>() - levelHead), 0.5) << row.dump();
    }
}

// With no head the table's own reflection and everything else that leaves
// upwards is returned light: ISO and leakage make the whole, less what the
// weight limit left unfollowed.
TEST(Shares, WithoutAHeadTheLightIsReturnedOrLeaks) {
    for (const std::string& plugin : {kLirento, kTavolet}) {
        SCOPED_TRACE(plugin);
        const nlohmann::json f = OpticsJson(plugin, " --size 40 --depth 1000 --head 0")["figures"];
        EXPECT_EQ(f["head"].get<double>(), 0.0);
        EXPECT_EQ(f["uncounted"].get<double>(), 0.0);
        EXPECT_LT(f["dropped"].get<double>(), 0.5);
        EXPECT_GT(f["leakage"].get<double>(), 1.0);
        EXPECT_NEAR(f["iso"].get<double>() + f["leakage"].get<double>(), 100.0 - f["dropped"].get<double>(), 1e-9);
    }
}

// --no-fire skips only the spotlight traces and --no-symmetry only the
// mirrors: the brightness figures stay, fire reads "-" without its traces,
// and the whole image is traced without mirrors. (Converged by roulette,
// the mirror images draw their own numbers: no figure to compare at 40
// pixels, but the segments.)
TEST(Flags, NoFireAndNoSymmetryChangeOnlyWhatTheySay) {
    const char* brightness[] = {"iso", "cos", "sc2", "table-iso", "leakage", "head", "dropped", "uncounted", "bow-tie"};
    struct FlagCase {
        std::string trace;
        const char* flag;
        bool fire;
        bool allSegments;  // every pixel traced: more than three times the mirrored trace's segments
        double tolerance;  // of the brightness figures; < 0: not compared
    };
    const std::string converged = " --size 40 ";
    const FlagCase cases[] = {
        {kTrace, "--no-fire", false, false, 1e-12},
        {kTrace, "--no-symmetry", true, true, 0.01},  // the mirrored trace may differ at grazing pixels
        {kTrace, "--no-fire --no-symmetry", false, true, 0.01},
        {converged, "--no-fire", false, false, 1e-12},
        {converged, "--no-symmetry", true, true, -1.0},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.trace + c.flag);
        const nlohmann::json plain = OpticsJson(kLirento, c.trace);
        ASSERT_TRUE(plain["figures"]["fire"].is_number());
        const nlohmann::json flagged = OpticsJson(kLirento, c.trace + c.flag);
        if (c.tolerance >= 0.0) {
            for (const char* name : brightness) {
                EXPECT_NEAR(flagged["figures"][name].get<double>(), plain["figures"][name].get<double>(), c.tolerance)
                    << name;
            }
        }
        EXPECT_EQ(flagged["figures"]["fire"].is_number(), c.fire);
        const double segments = flagged["segments"].get<double>();
        if (c.allSegments) {
            EXPECT_GT(segments, 3.0 * plain["segments"].get<double>());
        } else {
            EXPECT_EQ(segments, plain["segments"].get<double>());
        }
    }
    // The table prints a dash where fire was not traced.
    const host_tests::CommandResult text = RunOptics(kLirento, kTrace + "--no-fire");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::size_t row = text.out.find("\n  0");
    ASSERT_NE(row, std::string::npos) << text.out;
    std::string line = text.out.substr(row + 1, text.out.find('\n', row + 1) - row - 1);
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_TRUE(line.ends_with(" -")) << line;
}

}  // namespace
}  // namespace light_tests
