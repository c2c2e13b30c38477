/*
 * Reads design bytes through the shared design reader and derives the library's record and
 * thumbnail from the built solid. SummariseDesign copies the design's header data and measures its
 * proportions at density 1.0, using only ratios, angles and Vol/W³. The shape class combines the
 * length-to-width ratio, how much of the bounding rectangle the face-up outline fills, the
 * symmetry and the mirror flag. ThumbnailPng traces the solid face-up on one thread and renders
 * the light view, turning any std::exception into an empty string.
 */
#include "design_reading.hpp"

#include "optics/light_trace.hpp"
#include "render/face_up_views.hpp"
#include "render/png_file.hpp"
#include "solid/proportions.hpp"
#include "solid/solid.hpp"

#include <cmath>
#include <filesystem>

namespace cutting::host::library {

namespace {

// The area of the stone's outline seen face-up, mm²: the faces turned up
// cover it once in a convex solid.
double OutlineArea(const solid::Solid& solid) {
    // Projecting each face that points up onto the xy plane scales its area by its normal's z. A
    // table facing straight up counts in full; faces facing down or sideways add nothing.
    double area = 0.0;
    for (const solid::Face& face : solid.faces) {
        if (face.normal.z > 0.0) area += face.area * face.normal.z;
    }
    return area;
}

// A shape class from the outline: how long it is, how much of its bounding
// rectangle it fills (an ellipse π/4, a rectangle 1, a triangle 1/2) and
// the design's symmetry.
std::string ShapeClass(double lengthToWidth, double fill, int symmetry, bool mirror) {
    // The triangle checks come first, so a threefold design is a triangle whatever its length.
    // Example: a round outline fills about 0.785 of its square box with ratio 1, giving "round";
    // an elongated outline filling 0.70 gives "marquise".
    if (!(fill > 0.0)) return "other";
    if (symmetry == 3 || fill < 0.56) return "triangle";
    if (symmetry == 1 && lengthToWidth > 1.05) return mirror ? "pear" : "other";
    const bool squareish = fill > 0.86;
    if (lengthToWidth < 1.05) return squareish ? "square" : "round";
    if (squareish) return "rectangle";
    return fill < 0.72 ? "marquise" : "oval";
}

}  // namespace

designs::OpenedDesign ReadDesignBytes(std::string_view bytes, const std::string& source) {
    return designs::OpenDesignBytes(bytes, source, std::filesystem::path(source).stem().string());
}

DesignSummary SummariseDesign(const designs::OpenedDesign& opened) {
    const designs::Design& design = opened.design;
    DesignSummary summary;
    summary.title = opened.title;
    for (std::size_t i = 1; i < design.titles.size(); ++i) summary.designers.push_back(design.titles[i]);
    summary.gear = design.gear;
    summary.symmetry = design.symmetry;
    summary.mirror = design.mirror;
    summary.refractiveIndex = design.refractiveIndex;
    summary.facets = static_cast<int>(opened.facets);
    summary.tiers = static_cast<int>(design.facets.size());

    const solid::Solid& solid = opened.built.solid;
    const solid::Proportions p = solid::MeasureProportions(solid, 1.0);
    summary.lengthToWidth = p.lengthToWidth;
    summary.depthPct = p.totalDepthPct;
    summary.tablePct = p.tablePct;
    summary.crownDeg = p.crownAngleDeg;
    summary.pavilionDeg = p.pavilionAngleDeg;
    // Dividing by the width cubed makes the volume independent of scale; a zero width gives 0.
    summary.volumePerWidthCubed = p.widthMm > 0.0 ? p.volumeMm3 / (p.widthMm * p.widthMm * p.widthMm) : 0.0;
    const double box = p.lengthMm * p.widthMm;
    // A zero-area box gives a fill of 0, which ShapeClass turns into "other".
    summary.shape = ShapeClass(p.lengthToWidth, box > 0.0 ? OutlineArea(solid) / box : 0.0, design.symmetry,
                               design.mirror);
    return summary;
}

std::string ThumbnailPng(const designs::OpenedDesign& design, int size) {
    optics::LightRequest request;
    // Only a finite index above 1 is used; otherwise request.index keeps its default.
    if (design.design.refractiveIndex > 1.0 && std::isfinite(design.design.refractiveIndex)) {
        request.index = solid::ConstantIndex(design.design.refractiveIndex);
    }
    request.size = size;
    request.fire = false;
    request.threads = 1;
    try {
        const optics::LightResult light = optics::TraceLight(design.built.solid, request);
        return render::EncodePng(render::RenderView(light, render::View::Light, optics::SkyModel::Iso));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace cutting::host::library
