#include "light_trace.hpp"

namespace cutting::host::optics {

namespace {

FaceUpImage TraceAt(const OpticalStone& stone, const LightRequest& request, double wavelengthUm, bool spots) {
    FaceUpSettings settings;
    settings.size = request.size;
    settings.index = solid::RefractiveIndex(request.index, wavelengthUm);
    settings.sky = DomeSky(request.headHalfAngleDeg, spots);
    settings.limits = request.limits;
    settings.threads = request.threads;
    settings.general = request.general;
    return TraceFaceUp(stone, settings);
}

}  // namespace

LightResult TraceLight(const solid::Solid& solid, const LightRequest& request) {
    const OpticalStone stone = PrepareStone(solid, request.tilt);
    LightResult result;
    result.convex = stone.convex;
    result.indexUsed = solid::RefractiveIndex(request.index, request.wavelengthUm);
    result.dome = TraceAt(stone, request, request.wavelengthUm, false);
    result.figures = FiguresOf(result.dome, stone);
    if (request.fire || request.colour) {
        result.red = TraceAt(stone, request, kRedUm, true);
        result.blue = TraceAt(stone, request, kBlueUm, true);
        result.figures.fire = FireOf(*result.red, *result.blue);
    }
    if (request.colour) result.green = TraceAt(stone, request, kGreenUm, true);
    return result;
}

}  // namespace cutting::host::optics
