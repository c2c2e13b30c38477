// How a stone's five per-stone entry points are reached: in this process
// through the library's own functions, or through another process that has
// the library loaded (see worker/). A Stone calls them with its parameter
// block and vertex buffer and never learns which.
#pragma once

#include "cutting_plugin.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace cutting::host {

struct EntryPoints;

class StoneCalls {
public:
    virtual ~StoneCalls() = default;

    // Each returns the entry point's verdict (true for 1). A call that cannot
    // be made at all (the other process crashed or hung) throws.
    virtual bool InitDiamond(std::span<std::byte> block, CuttingId cutting) const = 0;
    virtual bool InitVertex(std::span<const std::byte> block, std::span<double> vertices, CuttingId cutting) const = 0;
    virtual bool IsCorrect(std::span<const std::byte> block, CuttingId cutting) const = 0;
    virtual bool GetParameter(std::span<const std::byte> block, ParameterId id, double& value,
                              CuttingId cutting) const = 0;
    virtual bool SetParameter(std::span<std::byte> block, ParameterId id, double value, CuttingId cutting) const = 0;

    // GetParameter for each of `ids` on its own, nullopt for those refused:
    // one call here, so that a worker process is asked once.
    virtual std::vector<std::optional<double>> GetEach(std::span<const std::byte> block,
                                                       std::span<const ParameterId> ids, CuttingId cutting) const;
};

// Calls `api` directly. The block must be 8-byte aligned, as a Stone's is.
std::shared_ptr<const StoneCalls> DirectCalls(const EntryPoints& api);

}  // namespace cutting::host
