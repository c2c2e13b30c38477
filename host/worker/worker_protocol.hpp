// What the server and a plug-in worker exchange over the worker's standard
// input and output: frames of a 32-bit little-endian length and as many bytes,
// one request, then one reply. Every request carries the parameter block, so
// any worker of a plug-in can answer any call. A worker starts by writing
// kWorkerReady once it has loaded its plug-in (or failed to).
#pragma once

#include "cutting_plugin.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cutting::host::worker {

enum class Operation : std::uint8_t {
    Describe = 1,  // every cutting the plug-in lists, as JSON (see cutting_json.hpp)
    InitDiamond,
    InitVertex,
    IsCorrect,
    GetParameter,
    SetParameter,
    GetEach,  // GetParameter for each of `parameters` on its own
};

// The entry point an operation calls, for messages: "InitVertex".
std::string_view EntryPointName(Operation operation);

struct WorkerRequest {
    Operation operation = Operation::Describe;
    CuttingId cutting = 0;
    ParameterId parameter = 0;
    double value = 0.0;
    std::uint32_t vertexCount = 0;  // InitVertex
    std::vector<std::byte> block;
    std::vector<ParameterId> parameters;  // GetEach
};

struct WorkerReply {
    bool result = false;           // the entry point's verdict
    double value = 0.0;            // GetParameter
    std::vector<std::byte> block;  // the block after the call
    std::vector<double> vertices;  // InitVertex: x, y, z per vertex
    std::vector<double> values;    // GetEach, in the order asked
    std::vector<std::uint8_t> served;  // GetEach: 1 where the value was given
    std::string text;              // Describe: JSON
};

std::vector<std::byte> Encode(const WorkerRequest& request);
std::vector<std::byte> Encode(const WorkerReply& reply);
// Both throw std::runtime_error for a frame that cannot be read.
WorkerRequest DecodeRequest(std::span<const std::byte> frame);
WorkerReply DecodeReply(std::span<const std::byte> frame);

// The 32-bit word a worker writes when it is ready for requests ("CUTR").
inline constexpr std::uint32_t kWorkerReady = 0x52545543u;

// Frames larger than this are refused as garbled.
inline constexpr std::uint32_t kMaxFrameBytes = 64u << 20;

}  // namespace cutting::host::worker
