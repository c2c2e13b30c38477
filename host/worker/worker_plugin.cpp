/*
 * Adapts the stone entry points to calls on a plug-in's worker processes. WorkerCalls turns each
 * StoneCalls method into one WorkerRequest that carries a copy of the parameter block, passes it
 * to the shared PluginWorkers, and reads the WorkerReply; methods that may change the block copy
 * the reply's block over it when the sizes match. OpenInWorkers builds the pool and has it
 * Describe the plug-in before it wraps the pool in the Plugin that stones use, so an error while
 * describing returns no plugin.
 */
#include "worker/worker_plugin.hpp"

#include "worker/cutting_json.hpp"

#include <algorithm>
#include <cstring>

namespace cutting::host::worker {

namespace {

// The pool is held by shared_ptr, so it lives as long as any plugin that calls through it; a
// PluginCallError from Call passes out of each method unchanged.
class WorkerCalls final : public StoneCalls {
public:
    explicit WorkerCalls(std::shared_ptr<PluginWorkers> workers) : workers_(std::move(workers)) {}

    bool InitDiamond(std::span<std::byte> block, CuttingId cutting) const override {
        const WorkerReply reply = workers_->Call(Request(Operation::InitDiamond, block, cutting));
        // A false verdict leaves the caller's block as it was; on true, a reply block of another
        // size makes the call false and also leaves it untouched.
        return reply.result && CopyBack(reply, block);
    }
    bool InitVertex(std::span<const std::byte> block, std::span<double> vertices, CuttingId cutting) const override {
        WorkerRequest request = Request(Operation::InitVertex, block, cutting);
        // Three doubles per vertex: a span of 30 asks for 10 vertices, and the reply must hold
        // exactly 30 values or nothing is copied and the call is false.
        request.vertexCount = static_cast<std::uint32_t>(vertices.size() / 3);
        const WorkerReply reply = workers_->Call(request);
        if (!reply.result || reply.vertices.size() != vertices.size()) return false;
        std::copy(reply.vertices.begin(), reply.vertices.end(), vertices.begin());
        return true;
    }
    bool IsCorrect(std::span<const std::byte> block, CuttingId cutting) const override {
        return workers_->Call(Request(Operation::IsCorrect, block, cutting)).result;
    }
    bool GetParameter(std::span<const std::byte> block, ParameterId id, double& value,
                      CuttingId cutting) const override {
        WorkerRequest request = Request(Operation::GetParameter, block, cutting);
        request.parameter = id;
        const WorkerReply reply = workers_->Call(request);
        if (reply.result) value = reply.value;
        return reply.result;
    }
    bool SetParameter(std::span<std::byte> block, ParameterId id, double value, CuttingId cutting) const override {
        WorkerRequest request = Request(Operation::SetParameter, block, cutting);
        request.parameter = id;
        request.value = value;
        const WorkerReply reply = workers_->Call(request);
        // A refused write may have made the earlier ones: the block comes back either way.
        CopyBack(reply, block);
        return reply.result;
    }

    std::vector<std::optional<double>> GetEach(std::span<const std::byte> block, std::span<const ParameterId> ids,
                                               CuttingId cutting) const override {
        WorkerRequest request = Request(Operation::GetEach, block, cutting);
        request.parameters.assign(ids.begin(), ids.end());
        const WorkerReply reply = workers_->Call(request);
        // One slot per id asked; a slot stays empty where the worker did not serve it or its lists
        // run short, e.g. 3 ids with 2 values leave the third empty.
        std::vector<std::optional<double>> values(ids.size());
        for (std::size_t i = 0; i < values.size() && i < reply.values.size() && i < reply.served.size(); ++i) {
            if (reply.served[i] != 0) values[i] = reply.values[i];
        }
        return values;
    }

private:
    static WorkerRequest Request(Operation operation, std::span<const std::byte> block, CuttingId cutting) {
        WorkerRequest request;
        request.operation = operation;
        request.cutting = cutting;
        request.block.assign(block.begin(), block.end());
        return request;
    }
    static bool CopyBack(const WorkerReply& reply, std::span<std::byte> block) {
        if (reply.block.size() != block.size()) return false;
        std::memcpy(block.data(), reply.block.data(), block.size());
        return true;
    }

    std::shared_ptr<PluginWorkers> workers_;
};

}  // namespace

WorkerPlugin OpenInWorkers(const std::string& name, const std::filesystem::path& path, const WorkerSettings& settings) {
    auto workers = std::make_shared<PluginWorkers>(name, path, settings);
    WorkerRequest describe;
    describe.operation = Operation::Describe;
    WorkerPlugin opened;
    opened.cuttings = ReadCuttings(workers->Call(describe).text);
    opened.plugin = Plugin::Elsewhere(path, std::make_shared<WorkerCalls>(std::move(workers)));
    return opened;
}

}  // namespace cutting::host::worker
