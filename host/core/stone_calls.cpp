/*
 * Implements the in-process route to a plug-in's per-stone entry points. Each call wraps the
 * host's block in a Diamond record, adding the vertex buffer only for InitVertex, passes it to the
 * stored EntryPoints, and reads any nonzero return as true. GetEach is the base-class default made
 * of one GetParameter per id, and a StoneCalls that overrides it can answer a whole list in one
 * exchange. DirectCalls hands the in-process version out as a shared const StoneCalls.
 */
#include "core/stone_calls.hpp"

#include "core/plugin.hpp"

namespace cutting::host {

namespace {

// The entry points take a Diamond also for reading; the block is not written
// by those, so casting constness away hands the plug-in what it expects.
Diamond DiamondOver(std::span<const std::byte> block, double* vertices = nullptr) {
    // Value-initialised, so any Diamond field not set below is zero, and vertices stays null
    // unless a buffer is passed.
    Diamond diamond{};
    diamond.params = const_cast<std::byte*>(block.data());
    diamond.vertices = vertices;
    return diamond;
}

class Direct final : public StoneCalls {
public:
    explicit Direct(const EntryPoints& api) : api_(api) {}

    bool InitDiamond(std::span<std::byte> block, CuttingId cutting) const override {
        Diamond diamond = DiamondOver(block);
        return api_.initDiamond(&diamond, cutting) != 0;
    }
    bool InitVertex(std::span<const std::byte> block, std::span<double> vertices, CuttingId cutting) const override {
        // The plug-in writes the vertices straight into the caller's span, which must hold three
        // doubles per vertex of the cutting.
        Diamond diamond = DiamondOver(block, vertices.data());
        return api_.initVertex(&diamond, cutting) != 0;
    }
    bool IsCorrect(std::span<const std::byte> block, CuttingId cutting) const override {
        Diamond diamond = DiamondOver(block);
        return api_.isCorrect(&diamond, cutting) != 0;
    }
    bool GetParameter(std::span<const std::byte> block, ParameterId id, double& value,
                      CuttingId cutting) const override {
        Diamond diamond = DiamondOver(block);
        // The entry point takes arrays of values and ids; here it gets the addresses of the single
        // id and value with a count of 1.
        return api_.getParameter(&value, &id, 1, &diamond, cutting) != 0;
    }
    bool SetParameter(std::span<std::byte> block, ParameterId id, double value, CuttingId cutting) const override {
        Diamond diamond = DiamondOver(block);
        return api_.setParameter(&value, &id, 1, &diamond, cutting) != 0;
    }

private:
    // Held by value, so the Direct stays usable after the caller's EntryPoints is gone.
    EntryPoints api_;
};

}  // namespace

std::vector<std::optional<double>> StoneCalls::GetEach(std::span<const std::byte> block,
                                                       std::span<const ParameterId> ids, CuttingId cutting) const {
    std::vector<std::optional<double>> values;
    values.reserve(ids.size());
    for (ParameterId id : ids) {
        double value = 0.0;
        // A refused id leaves nullopt in its slot, so the result stays aligned with `ids`: ids {3,
        // 7} with 7 refused give {value, nullopt}.
        values.push_back(GetParameter(block, id, value, cutting) ? std::optional(value) : std::nullopt);
    }
    return values;
}

std::shared_ptr<const StoneCalls> DirectCalls(const EntryPoints& api) { return std::make_shared<Direct>(api); }

}  // namespace cutting::host
