// The general path, the one stones that are not convex take, against the
// plain reference tracer on two such stones where light that leaves comes
// back in: the dented cube, and a bar with a V-groove along its top.
#include "../solid/fixtures.hpp"
#include "grooved_bar.hpp"
#include "optics/face_up_image.hpp"
#include "optics/optical_stone.hpp"
#include "reference_tracer.hpp"
#include "same_light.hpp"

#include <gtest/gtest.h>

#include <string>

namespace optics = cutting::host::optics;

namespace {

solid::Solid DentedCube() {
    const fixtures::Mesh dented = fixtures::DentedCube();
    return solid::BuildSolid(dented.faces, dented.vertices);
}

TEST(GeneralPath, EqualsThePlainTracerOnStonesThatAreNotConvex) {
    const std::pair<const char*, solid::Solid> stones[] = {{"dented cube", DentedCube()},
                                                           {"grooved bar", fixtures::GroovedBar()}};
    // Slightly tilted at least: untilted, pixel centres fall on the cube's
    // diagonal edges, where either facet may take the ray.
    const optics::Tilt tilts[] = {{2.0, optics::TiltAxis::X}, {10.0, optics::TiltAxis::X}, {-25.0, optics::TiltAxis::Y}};
    for (const auto& [name, body] : stones) {
        for (const optics::Tilt& tilt : tilts) {
            SCOPED_TRACE(std::string(name) + " tilted " + std::to_string(tilt.degrees));
            const optics::OpticalStone stone = optics::PrepareStone(body, tilt);
            ASSERT_FALSE(stone.convex);
            optics::FaceUpSettings settings;
            settings.size = 32;
            settings.sky = optics::DomeSky(10.0, false);
            settings.limits = {12, 0.001};
            const optics::FaceUpImage general = optics::TraceFaceUp(stone, settings);
            for (int row = 0; row < general.size; ++row) {
                for (int column = 0; column < general.size; ++column) {
                    SCOPED_TRACE(testing::Message() << "pixel " << column << ", " << row);
                    fixtures::ExpectSameLight(general.At(column, row),
                                              reference::TracePixel(stone, general.X(column), general.Y(row),
                                                                    settings.index, settings.sky, settings.limits));
                }
            }
        }
    }
}

}  // namespace
