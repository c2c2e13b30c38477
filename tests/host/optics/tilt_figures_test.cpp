// A stone's figures over a tilt series: against tracing every tilt one by
// one, for stones with both mirrors, one and none, and under the
// spotlights, which have no mirrors.
#include "optics/light_trace.hpp"
#include "optics/trace_cancel.hpp"
#include "plugin_stones.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace optics = cutting::host::optics;
namespace solid = cutting::host::solid;

namespace {

void ExpectSameFigures(const optics::LightFigures& a, const optics::LightFigures& b) {
    // A mirror image is traced through mirrored pixel centres and facets,
    // equal to the last few bits: the figures to a millionth of a point.
    constexpr double kClose = 1e-6;
    EXPECT_NEAR(a.iso, b.iso, kClose);
    EXPECT_NEAR(a.cos, b.cos, kClose);
    EXPECT_NEAR(a.sc2, b.sc2, kClose);
    ASSERT_EQ(a.tableIso.has_value(), b.tableIso.has_value());
    if (a.tableIso) {
        EXPECT_NEAR(*a.tableIso, *b.tableIso, kClose);
    }
    EXPECT_NEAR(a.leakage, b.leakage, kClose);
    EXPECT_NEAR(a.head, b.head, kClose);
    EXPECT_NEAR(a.bowTie, b.bowTie, kClose);
    ASSERT_EQ(a.fire.has_value(), b.fire.has_value());
    if (a.fire) {
        EXPECT_NEAR(*a.fire, *b.fire, kClose);
    }
}

TEST(TiltFigures, MirroredTiltsGiveTheFiguresOfTracingEveryTilt) {
    struct Case {
        std::vector<std::string> edits;
        bool fire;
        bool fewerRows;  // some tilts are the mirror images of others under this sky
    };
    const Case cases[] = {
        {{}, false, true},                                            // both mirrors
        {{"culet-offset-x=4%"}, false, true},                         // y → −y only: the tilts about x pair
        {{"culet-offset-x=4%", "culet-offset-y=-3%"}, false, false},  // no mirror
        {{}, true, false},                                            // the spotlights have no mirrors
    };
    std::vector<optics::Tilt> tilts{{}};
    for (const optics::TiltAxis axis : {optics::TiltAxis::X, optics::TiltAxis::Y}) {
        for (const double degrees : {-20.0, -10.0, 10.0, 20.0}) tilts.push_back({degrees, axis});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edits.size() << " edits, fire " << c.fire);
        const solid::Solid stone = fixtures::PluginStone(LIRENTO_PATH, c.edits);
        optics::LightRequest request;
        request.size = 40;
        request.fire = c.fire;
        request.views = false;

        const long long rowsBefore = optics::RowsTraced();
        const std::vector<optics::LightFigures> series = optics::TraceTilts(stone, request, tilts);
        const long long rowsOfSeries = optics::RowsTraced() - rowsBefore;
        ASSERT_EQ(series.size(), tilts.size());
        for (std::size_t i = 0; i < tilts.size(); ++i) {
            SCOPED_TRACE(testing::Message() << tilts[i].degrees << " deg about " << (tilts[i].axis == optics::TiltAxis::X ? "x" : "y"));
            request.tilt = tilts[i];
            ExpectSameFigures(series[i], optics::TraceLight(stone, request).figures);
        }
        const long long rowsOfEveryTilt = optics::RowsTraced() - rowsBefore - rowsOfSeries;
        if (c.fewerRows) {
            EXPECT_LT(rowsOfSeries, rowsOfEveryTilt);
        } else {
            EXPECT_EQ(rowsOfSeries, rowsOfEveryTilt);
        }
    }
}

}  // namespace
