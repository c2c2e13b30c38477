/*
 * Runs inside the worker process: it loads one plug-in, writes a ready word, then serves
 * length-prefixed request frames until the channel closes. Each frame is decoded, answered by
 * calling the plug-in's entry points on a private aligned copy of the request's block, and the
 * encoded reply is written back behind a 32-bit length. A failed load does not stop the worker:
 * Describe reports the load error, and every other operation gets a default reply.
 */
#include "worker/plugin_worker.hpp"

#include "core/errors.hpp"
#include "core/plugin.hpp"
#include "worker/cutting_json.hpp"
#include "worker/worker_process.hpp"
#include "worker/worker_protocol.hpp"

#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

namespace cutting::host::worker {

namespace {

// The block in 8-byte aligned storage, as a Stone keeps it.
struct AlignedBlock {
    std::vector<double> storage;
    std::span<std::byte> bytes;

    // The size rounds up to whole doubles, so a 13-byte block gets 2 doubles (16 bytes, zero
    // tail), and `bytes` is trimmed back to 13.
    explicit AlignedBlock(std::span<const std::byte> from)
        : storage((from.size() + sizeof(double) - 1) / sizeof(double), 0.0),
          bytes(std::as_writable_bytes(std::span(storage)).first(from.size())) {
        std::memcpy(bytes.data(), from.data(), from.size());
    }
};

WorkerReply Answer(const Plugin* plugin, const std::string& loadError, const WorkerRequest& request) {
    WorkerReply reply;
    if (request.operation == Operation::Describe) {
        // Describe is answered even without a plug-in, and result tells the server whether loading
        // succeeded.
        reply.text = plugin ? DescribePlugin(*plugin) : DescribeLoadError(loadError);
        reply.result = plugin != nullptr;
        return reply;
    }
    if (!plugin) return reply;
    const StoneCalls& calls = plugin->Calls();
    AlignedBlock block(request.block);
    switch (request.operation) {
        case Operation::InitDiamond: reply.result = calls.InitDiamond(block.bytes, request.cutting); break;
        case Operation::InitVertex:
            // The count is cast before multiplying so the product is formed in size_t; three
            // coordinates per vertex.
            reply.vertices.assign(static_cast<std::size_t>(request.vertexCount) * 3, 0.0);
            reply.result = calls.InitVertex(block.bytes, reply.vertices, request.cutting);
            break;
        case Operation::IsCorrect: reply.result = calls.IsCorrect(block.bytes, request.cutting); break;
        case Operation::GetParameter:
            reply.result = calls.GetParameter(block.bytes, request.parameter, reply.value, request.cutting);
            break;
        case Operation::SetParameter:
            reply.result = calls.SetParameter(block.bytes, request.parameter, request.value, request.cutting);
            break;
        case Operation::GetEach: {
            const auto values = calls.GetEach(block.bytes, request.parameters, request.cutting);
            for (const std::optional<double>& value : values) {
                // An unserved parameter gets 0.0 with a served flag of 0, keeping the two arrays
                // parallel to the request's parameters.
                reply.values.push_back(value.value_or(0.0));
                reply.served.push_back(value ? 1 : 0);
            }
            reply.result = true;
            break;
        }
        // Describe was answered above; the case only makes the switch cover every enumerator.
        case Operation::Describe: break;
    }
    // Only these operations change the block, so only they send it back.
    if (request.operation == Operation::InitDiamond || request.operation == Operation::SetParameter)
        reply.block.assign(block.bytes.begin(), block.bytes.end());
    return reply;
}

}  // namespace

int RunPluginWorker(const std::string& pluginPath) {
    ParentChannel channel = ParentChannel::Open();
    std::shared_ptr<const Plugin> plugin;
    std::string loadError;
    try {
        plugin = Plugin::Load(pluginPath);
    } catch (const std::exception& error) {
        loadError = error.what();
    }
    // The ready word must come first, since the server's start-up waits for it; a failed write
    // means the parent is gone, so the worker exits with 0.
    if (!channel.WriteAll(std::as_bytes(std::span(&kWorkerReady, 1)))) return 0;
    for (;;) {
        std::uint32_t length = 0;
        if (!channel.ReadExact(std::as_writable_bytes(std::span(&length, 1)))) return 0;
        // An oversized length ends the worker with code 3 before any buffer is allocated.
        if (length > kMaxFrameBytes) return 3;
        std::vector<std::byte> frame(length);
        // A short read means the input ended, which counts as a normal exit.
        if (!channel.ReadExact(frame)) return 0;
        const WorkerReply reply = Answer(plugin.get(), loadError, DecodeRequest(frame));
        const std::vector<std::byte> answer = Encode(reply);
        const auto answerLength = static_cast<std::uint32_t>(answer.size());
        if (!channel.WriteAll(std::as_bytes(std::span(&answerLength, 1))) || !channel.WriteAll(answer)) return 0;
    }
}

}  // namespace cutting::host::worker
