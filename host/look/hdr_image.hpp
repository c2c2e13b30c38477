// Linear pictures: reading a lighting image (a Radiance .hdr file, or a PNG
// taken as sRGB) as linear RGB floats, and writing linear RGB as a Radiance
// .hdr file (RGBE pixels, flat scanlines).
#pragma once

#include <string>
#include <vector>

namespace cutting::host::look {

struct LinearImage {
    int width = 0;
    int height = 0;
    std::vector<float> rgb;  // row-major, row 0 at the top
};

// Throws std::invalid_argument with a one-line message naming the file.
LinearImage ReadLinearImage(const std::string& path);

// The .hdr file's bytes.
std::string EncodeRadianceHdr(const LinearImage& image);

}  // namespace cutting::host::look
