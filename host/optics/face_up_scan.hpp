// The pixels of a face-up image, traced and handed one by one to a sink.
// Rows are spread over threads. For a stone with mirror symmetry (under a
// sky that has it too) only the fundamental region is traced, and each of
// its pixels is handed over at every position its mirrors give: a quarter
// of the image for two mirrors, half for one.
#pragma once

#include "optical_stone.hpp"
#include "pixel_light.hpp"
#include "pixel_trace.hpp"
#include "sky.hpp"
#include "trace_cancel.hpp"

namespace cutting::host::optics {

struct FaceUpSettings {
    int size = 512;          // pixels along each side
    double index = 2.41726;  // refractive index of the stone
    Sky sky;
    TraceLimits limits;
    unsigned threads = 1;
    bool general = false;    // test every polygon even for a convex stone
    bool symmetry = true;    // trace the fundamental region where the stone has mirrors
    const TraceCancel* cancel = nullptr;  // raised: the rows not yet begun are skipped (trace_cancel.hpp)
};

// The centre of pixel `index` (0 … size − 1) of an image spanning
// [−halfFrame, halfFrame], mm.
double PixelCentre(int index, int size, double halfFrame);

// Receives the pixels the stone covers (those whose ray meets it).
class PixelSink {
public:
    virtual ~PixelSink() = default;
    // Called once for every covered pixel, row 0 at the top (+y), column 0
    // at the left (−x). Pixels of one row, and of a row and its mirror row,
    // come from one thread, in the same order whatever the thread count.
    virtual void Take(int column, int row, const PixelLight& light) = 0;
};

// Traces the image through each pixel's centre. A stone that is not convex
// takes the general path. Returns the internal segments traced (those of
// the fundamental region only, where mirrors fill the rest).
long long ScanFaceUp(const OpticalStone& stone, const FaceUpSettings& settings, PixelSink& sink);

}  // namespace cutting::host::optics
