/*
 * Fills the one-byte picture planes from per-pixel light. DomeViewSink writes the dome planes;
 * SpotSink writes a spotlight plane, keeps floats for a later comparison and sums per-row
 * differences, which MeanDifference totals into fire.
 */
#include "light_views.hpp"

#include <algorithm>
#include <cmath>

namespace cutting::host::optics {

std::uint8_t GammaLevel(double value) {
    const double v = std::clamp(value, 0.0, 1.0);
    // E.g. 0.5 gives 255·0.5^(1/2.2) ≈ 186.
    return static_cast<std::uint8_t>(std::lround(255.0 * std::pow(v, 1.0 / 2.2)));
}

LightViews::LightViews(int imageSize) : size(imageSize) {
    const std::size_t n = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    // Every dome plane starts at 0, so a pixel never taken reads as uncovered and dark; red, green
    // and blue are sized by SpotSink instead.
    for (std::vector<std::uint8_t>* plane : {&covered, &iso, &cos, &sc2, &low, &mid, &highHead, &leak}) {
        plane->assign(n, 0);
    }
}

void DomeViewSink::Take(int column, int row, const PixelLight& p) {
    const std::size_t i = views_.Index(column, row);
    views_.covered[i] = 1;
    views_.iso[i] = GammaLevel(p.iso);
    views_.cos[i] = GammaLevel(p.cos);
    views_.sc2[i] = GammaLevel(p.sc2);
    views_.low[i] = GammaLevel(p.low);
    views_.mid[i] = GammaLevel(p.mid);
    // High and head weights share one plane; GammaLevel clamps their sum to 1.
    views_.highHead[i] = GammaLevel(p.high + p.head);
    // Leakage uses a square root, not the gamma: e.g. 0.25 maps to 128.
    views_.leak[i] = static_cast<std::uint8_t>(std::lround(255.0 * std::sqrt(std::clamp(p.leak, 0.0, 1.0))));
}

SpotSink::SpotSink(int size, std::vector<std::uint8_t>* levels, std::vector<float>* keep,
                   const std::vector<float>* against)
    : size_(size),
      levels_(levels),
      keep_(keep),
      against_(against),
      rowDifference_(static_cast<std::size_t>(size)),
      rowCount_(static_cast<std::size_t>(size)) {
    const std::size_t n = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    if (levels_) levels_->assign(n, 0);
    // A kept plane starts at zero everywhere, so pixels never taken compare as 0.
    if (keep_) keep_->assign(n, 0.0f);
}

void SpotSink::Take(int column, int row, const PixelLight& light) {
    const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(size_) + static_cast<std::size_t>(column);
    if (levels_) (*levels_)[i] = GammaLevel(light.spot);
    if (keep_) (*keep_)[i] = static_cast<float>(light.spot);
    if (against_) {
        // Differences are summed per row and totalled only in MeanDifference.
        rowDifference_[static_cast<std::size_t>(row)] += std::abs(light.spot - static_cast<double>((*against_)[i]));
        ++rowCount_[static_cast<std::size_t>(row)];
    }
}

double SpotSink::MeanDifference() const {
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t row = 0; row < rowDifference_.size(); ++row) {
        sum += rowDifference_[row];
        count += rowCount_[row];
    }
    return count == 0 ? 0.0 : 100.0 * sum / static_cast<double>(count);
}

}  // namespace cutting::host::optics
