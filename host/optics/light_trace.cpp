/*
 * Runs the traces behind one stone's light figures. TraceLight prepares the tilted stone, scans it
 * under the dome into running sums (and view planes when asked), then, unless cancelled, scans
 * under the spotlights for fire and colour. The blue scan compares against floats the red scan
 * kept, so red must run first. TraceTilts repeats TraceLight for each tilt, copying the figures of
 * an earlier mirror-partner tilt instead of tracing it.
 */
#include "light_trace.hpp"

#include "figure_sums.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace cutting::host::optics {

namespace {

// The index is evaluated at wavelengthUm, and spots picks the spotlight sky over the dome sky;
// every other setting comes straight from the request.
FaceUpSettings SettingsAt(const LightRequest& request, double wavelengthUm, bool spots) {
    FaceUpSettings settings;
    settings.size = request.size;
    settings.index = solid::RefractiveIndex(request.index, wavelengthUm);
    settings.sky = DomeSky(request.headHalfAngleDeg, spots);
    settings.limits = request.limits;
    settings.threads = request.threads;
    settings.general = request.general;
    settings.symmetry = request.symmetry;
    settings.cancel = request.cancel;
    return settings;
}

// Hands every pixel to each of two sinks.
class BothSinks : public PixelSink {
public:
    BothSinks(PixelSink& first, PixelSink& second) : first_(first), second_(second) {}
    void Take(int column, int row, const PixelLight& light) override {
        first_.Take(column, row, light);
        second_.Take(column, row, light);
    }

private:
    PixelSink& first_;
    PixelSink& second_;
};

// The dome trace: the figures, and the views' planes when asked for.
void TraceDome(const OpticalStone& stone, const LightRequest& request, LightResult& result) {
    const FaceUpSettings settings = SettingsAt(request, request.wavelengthUm, false);
    FigureSums sums(stone, request.size, stone.halfFrame);
    if (request.views) {
        // The planes are built inside the result, and BothSinks feeds them and the figure sums
        // from a single scan.
        result.views.emplace(request.size);
        DomeViewSink views(*result.views);
        BothSinks both(sums, views);
        result.segments = ScanFaceUp(stone, settings, both);
    } else {
        result.segments = ScanFaceUp(stone, settings, sums);
    }
    result.figures = sums.Figures();
    // Mirrors are reported only when the scan was allowed to use symmetry.
    result.mirrors = settings.symmetry ? FindMirrorSymmetry(stone) : MirrorSymmetry{};
}

// The spotlight traces: fire from 650 and 475 nm, and the colour view's
// planes when asked for.
void TraceSpots(const OpticalStone& stone, const LightRequest& request, LightResult& result) {
    // Colour planes need views to exist; asked for colour without views, only fire is traced and
    // green is skipped.
    const bool colour = request.colour && result.views;
    std::vector<float> red;
    // Red keeps its radiance as floats (and levels with colour); blueSink adds |blue − red| per
    // row, so `red` must be filled before the blue scan.
    SpotSink redSink(request.size, colour ? &result.views->red : nullptr, &red, nullptr);
    ScanFaceUp(stone, SettingsAt(request, kRedUm, true), redSink);
    SpotSink blueSink(request.size, colour ? &result.views->blue : nullptr, nullptr, &red);
    ScanFaceUp(stone, SettingsAt(request, kBlueUm, true), blueSink);
    result.figures.fire = blueSink.MeanDifference();
    if (colour) {
        SpotSink greenSink(request.size, &result.views->green, nullptr, nullptr);
        ScanFaceUp(stone, SettingsAt(request, kGreenUm, true), greenSink);
    }
}

}  // namespace

LightResult TraceLight(const solid::Solid& solid, const LightRequest& request) {
    const OpticalStone stone = PrepareStone(solid, request.tilt);
    LightResult result;
    result.size = request.size;
    result.convex = stone.convex;
    result.indexUsed = solid::RefractiveIndex(request.index, request.wavelengthUm);
    TraceDome(stone, request, result);
    if ((request.fire || request.colour) && !Cancelled(request.cancel)) TraceSpots(stone, request, result);
    return result;
}

std::vector<LightFigures> TraceTilts(const solid::Solid& solid, LightRequest request, std::span<const Tilt> tilts) {
    // The shortcut applies only to dome-only traces with symmetry on and some nonzero tilt; the
    // mirrors are found once, on the untilted stone.
    const bool mirrorable = request.symmetry && !request.fire && !request.colour &&
                            std::any_of(tilts.begin(), tilts.end(), [](const Tilt& t) { return t.degrees != 0.0; });
    const MirrorSymmetry mirrors = mirrorable ? FindMirrorSymmetry(PrepareStone(solid, Tilt{})) : MirrorSymmetry{};
    std::vector<LightFigures> rows;
    for (std::size_t i = 0; i < tilts.size() && !Cancelled(request.cancel); ++i) {
        const Tilt& tilt = tilts[i];
        // A tilt about x pairs with its −θ twin through the y → −y mirror, a tilt about y through
        // x → −x.
        const bool mirror = tilt.degrees != 0.0 && (tilt.axis == TiltAxis::X ? mirrors.y : mirrors.x);
        std::size_t partner = i;  // an earlier tilt by −θ about the same axis
        for (std::size_t j = 0; mirror && j < i && partner == i; ++j) {
            if (tilts[j].axis == tilt.axis && tilts[j].degrees == -tilt.degrees) partner = j;
        }
        if (partner < i) {
            // E.g. tilts {10°, −10°} about x on a stone with the y mirror trace only the first and
            // copy its figures.
            rows.push_back(rows[partner]);
            continue;
        }
        request.tilt = tilt;
        rows.push_back(TraceLight(solid, request).figures);
    }
    return rows;
}

}  // namespace cutting::host::optics
