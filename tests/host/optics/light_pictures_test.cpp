// The pictures render draws, held to the figures they show: the light
// view's mean radiance over the outline is the brightness figure, the angle
// view's colours are the trace's shares of the elevation bands, the head and
// the leakage, and the four views of one stone are four different pictures.
#include "light_commands.hpp"
#include "optics/optical_stone.hpp"
#include "reference_image.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>

namespace light_tests {
namespace {

namespace optics = cutting::host::optics;

// kSize must match the --size in kTrace, because the picture is cropped to kSize and the reference
// tracer traces a kSize image.
constexpr int kSize = 48;
const std::string kTrace = " --size 48 --depth 10 ";

struct LightViewCase {
    const char* plugin;
    const char* options;
    const char* figure;  // the brightness the view shows
};

// Every pixel inside the outline must be grey. Their decoded radiances are averaged and scaled to
// a percentage. The tolerance is kLevelError scaled the same way.
TEST(LightView, MeanRadianceOverTheOutlineIsTheBrightnessFigure) {
    const LightViewCase cases[] = {
        {LIRENTO_PATH, "", "iso"},
        {LIRENTO_PATH, "--tilt 20 --tilt-axis y", "iso"},
        {LIRENTO_PATH, "--sky sc2", "sc2"},
        {TAVOLET_PATH, "--tilt 15 --sky cos", "cos"},
    };
    for (const LightViewCase& c : cases) {
        SCOPED_TRACE(std::string(c.plugin) + " " + c.options);
        const std::string options = kTrace + c.options;
        // optics has no --sky: it reports all three.
        const std::string opticsOptions = options.substr(0, options.find("--sky"));
        const nlohmann::json json = OpticsJson(c.plugin, opticsOptions);
        const test_support::RgbPixels picture = RenderPicture(c.plugin, "--view light" + options, kSize);
        double sum = 0.0;
        std::size_t inside = 0;
        for (const test_support::RgbPixel& p : picture.pixels) {
            if (!InsideOutline(p)) continue;
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "not a grey";
            sum += Radiance(p[0]);
            ++inside;
        }
        // Equal counts mean the picture's outline is the same set of pixels as the one the figure
        // was averaged over.
        ASSERT_EQ(inside, json["figures"]["outline_pixels"].get<std::size_t>());
        EXPECT_NEAR(100.0 * sum / static_cast<double>(inside), json["figures"][c.figure].get<double>(),
                    100.0 * kLevelError);
    }
}

// Green below 45° of elevation, red 45–75°, blue above 75° and the head,
// black what leaked (and what was not followed or not counted).
TEST(AngleView, ColourSharesAreTheTracesSharesOfTheBandsHeadAndLeakage) {
    const std::pair<const char*, optics::Tilt> cases[] = {
        {LIRENTO_PATH, {}},
        {LIRENTO_PATH, {25.0, optics::TiltAxis::X}},
        {TAVOLET_PATH, {20.0, optics::TiltAxis::Y}},
    };
    for (const auto& [plugin, tilt] : cases) {
        SCOPED_TRACE(std::string(plugin) + " tilt " + std::to_string(tilt.degrees));
        // The tilt is written back out as command options, so render, optics and the reference
        // tracer all see the same tilt.
        const std::string tiltOptions = " --tilt " + std::to_string(tilt.degrees) + " --tilt-axis " +
                                        (tilt.axis == optics::TiltAxis::X ? "x" : "y");
        const test_support::RgbPixels picture = RenderPicture(plugin, "--view angle" + kTrace + tiltOptions, kSize);
        const nlohmann::json json = OpticsJson(plugin, kTrace + tiltOptions);
        const nlohmann::json& figures = json["figures"];
        // The reference trace uses the index that optics reports it used, so both traces are made
        // at the same index.
        const reference::ImageShares shares =
            reference::TraceImageShares(optics::PrepareStone(DefaultSolid(plugin), tilt), kSize,
                                        json["refractive_index"].get<double>(), optics::DomeSky(10.0, false), {10, 0.001});
        std::array<double, 3> rgb{};
        std::size_t inside = 0;
        for (const test_support::RgbPixel& p : picture.pixels) {
            if (!InsideOutline(p)) continue;
            for (std::size_t i = 0; i < 3; ++i) rgb[i] += Radiance(p[i]);
            ++inside;
        }
        ASSERT_EQ(inside, shares.inside);
        for (double& channel : rgb) channel /= static_cast<double>(inside);
        EXPECT_NEAR(rgb[1], shares.low, kLevelError) << "green";
        EXPECT_NEAR(rgb[0], shares.mid, kLevelError) << "red";
        // Blue carries both the band above 75° and the head.
        EXPECT_NEAR(rgb[2], shares.high + shares.head, kLevelError) << "blue";
        // Black is whatever the three channels leave. Each channel may be off by kLevelError, so
        // their sum may be off by up to three times that. Scaled to percent, this gives 300 ×
        // kLevelError.
        const double black = 1.0 - rgb[0] - rgb[1] - rgb[2];
        EXPECT_NEAR(100.0 * black,
                    figures["leakage"].get<double>() + figures["dropped"].get<double>() +
                        figures["uncounted"].get<double>(),
                    300.0 * kLevelError)
            << "black";
    }
}

// Each of the six pairs must differ in more than a tenth of the pixels inside the first picture's
// outline. With 1000 such pixels, at least 101 must differ, since the tenth is an integer
// division.
TEST(Views, TheFourViewsOfOneStoneAreFourPictures) {
    const char* views[] = {"light", "colour", "angle", "leak"};
    std::array<test_support::RgbPixels, 4> pictures;
    for (std::size_t i = 0; i < 4; ++i) {
        pictures[i] = RenderPicture(kLirento, std::string("--view ") + views[i] + kTrace, kSize);
    }
    for (std::size_t a = 0; a < 4; ++a) {
        for (std::size_t b = a + 1; b < 4; ++b) {
            std::size_t inside = 0, differ = 0;
            for (std::size_t i = 0; i < pictures[a].pixels.size(); ++i) {
                if (!InsideOutline(pictures[a].pixels[i])) continue;
                ++inside;
                if (pictures[a].pixels[i] != pictures[b].pixels[i]) ++differ;
            }
            EXPECT_GT(differ, inside / 10) << views[a] << " and " << views[b] << " differ in " << differ << " of "
                                           << inside << " pixels";
        }
    }
}

}  // namespace
}  // namespace light_tests
