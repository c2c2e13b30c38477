/*
 * Serializes worker requests and replies into flat byte frames and reads them back. Writer appends
 * each fixed-size field as its in-memory bytes and each variable part as a 32-bit byte count
 * followed by those bytes; Reader consumes the same sequence and throws once a field would run
 * past the end. Each Decode must read fields in exactly the order and types its Encode writes
 * them; bytes left after the last field are ignored.
 */
#include "worker/worker_protocol.hpp"

#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace cutting::host::worker {

namespace {

class Writer {
public:
    template <class T>
    void Put(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        // Copies the object representation, so a field's width on the wire is sizeof(T): one byte
        // for Operation, eight for a double.
        const auto* bytes = reinterpret_cast<const std::byte*>(&value);
        out_.insert(out_.end(), bytes, bytes + sizeof value);
    }
    void PutBytes(std::span<const std::byte> bytes) {
        // The count is in bytes, not items: three ParameterIds go out as 3 × sizeof(ParameterId).
        Put(static_cast<std::uint32_t>(bytes.size()));
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    std::vector<std::byte> Take() { return std::move(out_); }

private:
    std::vector<std::byte> out_;
};

class Reader {
public:
    explicit Reader(std::span<const std::byte> in) : in_(in) {}
    template <class T>
    T Get() {
        T value;
        std::memcpy(&value, Take(sizeof value).data(), sizeof value);
        return value;
    }
    std::span<const std::byte> GetBytes() { return Take(Get<std::uint32_t>()); }

private:
    std::span<const std::byte> Take(std::size_t count) {
        // Checked before any copy, so a short frame throws rather than reading past its end.
        if (count > in_.size()) throw std::runtime_error("a plug-in worker's message is cut short");
        const auto taken = in_.first(count);
        in_ = in_.subspan(count);
        return taken;
    }
    std::span<const std::byte> in_;
};

template <class T>
std::vector<T> Items(std::span<const std::byte> bytes) {
    // Whole items only: 20 bytes read as doubles give 2 items and the last 4 bytes are dropped; an
    // empty span gives an empty vector and no memcpy.
    std::vector<T> items(bytes.size() / sizeof(T));
    if (!items.empty()) std::memcpy(items.data(), bytes.data(), items.size() * sizeof(T));
    return items;
}

}  // namespace

std::string_view EntryPointName(Operation operation) {
    switch (operation) {
        case Operation::Describe: return "GetCuttingInfo";
        case Operation::InitDiamond: return "InitDiamond";
        case Operation::InitVertex: return "InitVertex";
        case Operation::IsCorrect: return "IsCorrect";
        case Operation::GetParameter: return "GetParameter";
        case Operation::SetParameter: return "SetParameter";
        // GetEach calls GetParameter once per id, so messages name that entry point.
        case Operation::GetEach: return "GetParameter";
    }
    // Reached for a value outside the enumerators, such as one decoded from a garbled frame.
    return "an entry point";
}

std::vector<std::byte> Encode(const WorkerRequest& request) {
    Writer writer;
    writer.Put(request.operation);
    writer.Put(request.cutting);
    writer.Put(request.parameter);
    writer.Put(request.value);
    writer.Put(request.vertexCount);
    writer.PutBytes(request.block);
    writer.PutBytes(std::as_bytes(std::span(request.parameters)));
    return writer.Take();
}

std::vector<std::byte> Encode(const WorkerReply& reply) {
    Writer writer;
    // The verdict travels as one byte, 0 or 1; DecodeReply takes any nonzero byte as true.
    writer.Put(static_cast<std::uint8_t>(reply.result ? 1 : 0));
    writer.Put(reply.value);
    writer.PutBytes(reply.block);
    writer.PutBytes(std::as_bytes(std::span(reply.vertices)));
    writer.PutBytes(std::as_bytes(std::span(reply.values)));
    writer.PutBytes(std::as_bytes(std::span(reply.served)));
    // Text goes as raw chars with a byte count; an empty string is a zero count.
    writer.PutBytes(std::as_bytes(std::span(reply.text.data(), reply.text.size())));
    return writer.Take();
}

WorkerRequest DecodeRequest(std::span<const std::byte> frame) {
    Reader reader(frame);
    WorkerRequest request;
    request.operation = reader.Get<Operation>();
    request.cutting = reader.Get<CuttingId>();
    request.parameter = reader.Get<ParameterId>();
    request.value = reader.Get<double>();
    request.vertexCount = reader.Get<std::uint32_t>();
    const auto block = reader.GetBytes();
    request.block.assign(block.begin(), block.end());
    request.parameters = Items<ParameterId>(reader.GetBytes());
    return request;
}

WorkerReply DecodeReply(std::span<const std::byte> frame) {
    Reader reader(frame);
    WorkerReply reply;
    reply.result = reader.Get<std::uint8_t>() != 0;
    reply.value = reader.Get<double>();
    const auto block = reader.GetBytes();
    reply.block.assign(block.begin(), block.end());
    reply.vertices = Items<double>(reader.GetBytes());
    reply.values = Items<double>(reader.GetBytes());
    reply.served = Items<std::uint8_t>(reader.GetBytes());
    const auto text = reader.GetBytes();
    reply.text.assign(reinterpret_cast<const char*>(text.data()), text.size());
    return reply;
}

}  // namespace cutting::host::worker
