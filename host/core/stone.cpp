/*
 * Holds a stone's parameter block and vertex buffer inside the Stone and sends every per-stone
 * operation through the plug-in's StoneCalls, handing over byte views of that storage cut to the
 * cutting's blockSize. Get and Set deal with one parameter at a time. GetAll asks for every listed
 * parameter in a single GetEach call. Vertices has InitVertex fill the flat buffer, then unpacks
 * it into Vertex records.
 */
#include "core/stone.hpp"

#include <utility>

namespace cutting::host {

// block_ is rounded up to whole doubles, so blockSize 20 gives (20 + 7) / 8 = 3 doubles, which is
// 24 bytes; vertices_ holds three doubles per vertex.
Stone::Stone(std::shared_ptr<const Plugin> plugin, Cutting cutting)
    : plugin_(std::move(plugin)),
      cutting_(std::move(cutting)),
      block_((static_cast<size_t>(cutting_.blockSize) + sizeof(double) - 1) / sizeof(double), 0.0),
      vertices_(static_cast<size_t>(cutting_.VertexCount()) * 3, 0.0) {}

bool Stone::Init() { return plugin_->Calls().InitDiamond(MutableBlock(), cutting_.id); }

std::optional<double> Stone::Get(ParameterId id) const {
    double value = 0.0;
    if (!plugin_->Calls().GetParameter(Block(), id, value, cutting_.id)) return std::nullopt;
    return value;
}

std::vector<std::optional<double>> Stone::GetAll() const {
    std::vector<ParameterId> ids;
    ids.reserve(cutting_.parameters.size());
    for (const ParameterInfo& parameter : cutting_.parameters) ids.push_back(parameter.id);
    // The ids are collected in the cutting's list order, so each result slot lines up with
    // parameters[i].
    return plugin_->Calls().GetEach(Block(), ids, cutting_.id);
}

bool Stone::Set(ParameterId id, double value) { return plugin_->Calls().SetParameter(MutableBlock(), id, value, cutting_.id); }

bool Stone::IsCorrect() const { return plugin_->Calls().IsCorrect(Block(), cutting_.id); }

std::optional<std::vector<Vertex>> Stone::Vertices() {
    // InitVertex reads the block and writes into vertices_, which is why this method is not const.
    if (!plugin_->Calls().InitVertex(Block(), vertices_, cutting_.id)) return std::nullopt;
    std::vector<Vertex> result(static_cast<size_t>(cutting_.VertexCount()));
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = Vertex{vertices_[3 * i], vertices_[3 * i + 1], vertices_[3 * i + 2]};
    return result;
}

std::span<const std::byte> Stone::Block() const {
    // first(blockSize) drops the padding added by rounding up, so the plug-in sees exactly
    // blockSize bytes.
    return std::as_bytes(std::span<const double>(block_)).first(static_cast<size_t>(cutting_.blockSize));
}

std::span<std::byte> Stone::MutableBlock() {
    return std::as_writable_bytes(std::span<double>(block_)).first(static_cast<size_t>(cutting_.blockSize));
}

}  // namespace cutting::host
