/*
 * Loads a cutting plug-in library, resolves its seven entry points by name, and turns its answers
 * to the info requests into host types. Load locates the file, gathers every missing symbol into
 * one LoadError, and builds a Plugin that calls the resolved table directly. Elsewhere builds one
 * with no library, whose query methods throw through RequireLibrary. Describe chains GeneralInfo,
 * ParameterIds and DisplayName for each parameter, checking sizes and counts against fixed limits
 * before using them.
 */
#include "core/plugin.hpp"

#include "core/errors.hpp"
#include "core/parameter_catalogue.hpp"
#include "core/plugin_locator.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace cutting::host {

namespace {

// Marks entries of the host's arrays that the plug-in did not write.
constexpr CuttingId kNotWritten = std::numeric_limits<int32_t>::min();
// The cutting list has a fixed room of 64 entries; its length is where the plug-in stopped
// writing.
constexpr int32_t kCuttingListCapacity = 64;
constexpr int32_t kMaxBlockSize = 1 << 20;
constexpr int32_t kMaxParameterCount = 1 << 16;
constexpr size_t kMaxNameLength = 1024;

template <class Fn>
Fn Resolve(const DynamicLibrary& library, const char* name, std::string& missing) {
    void* symbol = library.Symbol(name);
    if (symbol == nullptr) {
        if (!missing.empty()) missing += ", ";
        missing += name;
    }
    return reinterpret_cast<Fn>(symbol);
}

// A NUL-terminated string from the plug-in's constant data, read no further
// than kMaxNameLength characters.
std::string BoundedString(const char* text) {
    // Stops at kMaxNameLength when no NUL comes earlier, so longer names are cut to 1024
    // characters.
    size_t length = 0;
    while (length < kMaxNameLength && text[length] != '\0') ++length;
    return std::string(text, length);
}

}  // namespace

const ParameterInfo* Cutting::FindParameter(ParameterId parameterId) const {
    for (const ParameterInfo& parameter : parameters) {
        if (parameter.id == parameterId) return &parameter;
    }
    return nullptr;
}

Plugin::Plugin(std::filesystem::path path, std::optional<DynamicLibrary> library, EntryPoints api,
               std::shared_ptr<const StoneCalls> calls)
    : path_(std::move(path)), library_(std::move(library)), api_(api), calls_(std::move(calls)) {}

std::shared_ptr<const Plugin> Plugin::Elsewhere(std::filesystem::path path, std::shared_ptr<const StoneCalls> calls) {
    return std::shared_ptr<const Plugin>(new Plugin(std::move(path), std::nullopt, EntryPoints{}, std::move(calls)));
}

void Plugin::RequireLibrary() const {
    // Stones of a plug-in loaded in another process go through calls_. The direct queries below
    // need the library here.
    if (!library_) throw LoadError("'" + path_.string() + "' is loaded in another process, not in this one");
}

std::shared_ptr<const Plugin> Plugin::Load(const std::string& pathOrName) {
    std::filesystem::path path = LocatePlugin(pathOrName);
    DynamicLibrary library(path);
    std::string missing;
    EntryPoints api;
    api.getCuttingList = Resolve<GetCuttingListFn>(library, "GetCuttingList", missing);
    api.getCuttingInfo = Resolve<GetCuttingInfoFn>(library, "GetCuttingInfo", missing);
    api.initDiamond = Resolve<InitDiamondFn>(library, "InitDiamond", missing);
    api.initVertex = Resolve<InitVertexFn>(library, "InitVertex", missing);
    api.isCorrect = Resolve<IsCorrectFn>(library, "IsCorrect", missing);
    api.getParameter = Resolve<GetParameterFn>(library, "GetParameter", missing);
    api.setParameter = Resolve<SetParameterFn>(library, "SetParameter", missing);
    if (!missing.empty())
        throw LoadError("'" + path.string() + "' is not a cutting plug-in: it does not export " + missing);
    return std::shared_ptr<const Plugin>(new Plugin(std::move(path), std::move(library), api, DirectCalls(api)));
}

std::vector<CuttingId> Plugin::CuttingIds() const {
    RequireLibrary();
    // Every slot starts as kNotWritten, so the first untouched slot marks the list's end. If the
    // plug-in writes ids 1, 2 and 3, find stops at index 3 and three ids remain.
    std::vector<CuttingId> ids(kCuttingListCapacity, kNotWritten);
    if (api_.getCuttingList(ids.data(), kCuttingListCapacity) == 0)
        throw LoadError("'" + path_.string() + "' lists no cuttings (GetCuttingList failed)");
    const auto end = std::find(ids.begin(), ids.end(), kNotWritten);
    ids.erase(end, ids.end());
    if (ids.empty()) throw LoadError("'" + path_.string() + "' lists no cuttings");
    return ids;
}

CuttingInfo Plugin::GeneralInfo(CuttingId cutting) const {
    RequireLibrary();
    CuttingInfo info{};
    if (api_.getCuttingInfo(&info, cutting, InfoRequestGeneral) == 0)
        throw LoadError("'" + path_.string() + "' describes no cutting " + std::to_string(cutting) +
                        " (request 256 failed)");
    return info;
}

std::vector<ParameterId> Plugin::ParameterIds(CuttingId cutting) const {
    RequireLibrary();
    // Tries capacities of 64, 128 and so on, doubling each time up to 65536.
    for (int32_t capacity = 64; capacity <= kMaxParameterCount; capacity *= 2) {
        std::vector<ParameterId> ids(static_cast<size_t>(capacity), 0);
        ParameterList list{capacity, 0, 1, ids.data()};
        if (api_.getCuttingInfo(&list, cutting, InfoRequestParameterList) == 0)
            throw LoadError("'" + path_.string() + "' gives no parameter list for cutting " +
                            std::to_string(cutting) + " (request 260 failed)");
        // A count outside 0..capacity cannot be trusted to size the vector.
        if (list.count < 0 || list.count > capacity)
            throw LoadError("'" + path_.string() + "' reports " + std::to_string(list.count) +
                            " parameters for a list of capacity " + std::to_string(capacity));
        if (list.count < capacity) {
            ids.resize(static_cast<size_t>(list.count));
            return ids;
        }
        // A full list may have been cut off: ask again with more room.
    }
    throw LoadError("'" + path_.string() + "' lists more than " + std::to_string(kMaxParameterCount) +
                    " parameters");
}

std::optional<std::string> Plugin::DisplayName(CuttingId cutting, ParameterId id) const {
    RequireLibrary();
    ParameterNameQuery query{id, nullptr};
    // A failed request and a null name both mean the parameter has no display name.
    if (api_.getCuttingInfo(&query, cutting, InfoRequestParameterName) == 0 || query.name == nullptr)
        return std::nullopt;
    return BoundedString(query.name);
}

Cutting Plugin::Describe(CuttingId id) const {
    const CuttingInfo info = GeneralInfo(id);
    const std::string what = "cutting " + std::to_string(id) + " of '" + path_.string() + "'";
    // The block size must lie in 1..kMaxBlockSize bytes, that is at most 1 MiB.
    if (info.blockSize <= 0 || info.blockSize > kMaxBlockSize)
        throw LoadError(what + " reports an unusable block size of " + std::to_string(info.blockSize) + " bytes");

    Cutting cutting;
    cutting.id = id;
    cutting.name = info.name != nullptr ? BoundedString(info.name) : std::string("(unnamed)");
    std::memcpy(cutting.guid.data(), info.guid, cutting.guid.size());
    cutting.blockSize = info.blockSize;
    try {
        // A face table parse error is rethrown as a LoadError that names the cutting.
        cutting.faces = ParseFaceTable(info.faces);
    } catch (const FaceTableError& error) {
        throw LoadError(what + " has a malformed face table: " + error.what());
    }
    for (ParameterId parameter : ParameterIds(id))
        cutting.parameters.push_back(DescribeParameter(parameter, DisplayName(id, parameter)));
    return cutting;
}

// For a standard parameter with a catalogue entry, the name is the catalogue's. Otherwise the
// plug-in's display name is used, then the catalogue's, then "Parameter <id>": id 7 with neither
// becomes "Parameter 7". The short name and unit come only from the catalogue.
ParameterInfo DescribeParameter(ParameterId id, std::optional<std::string> displayName) {
    ParameterInfo info;
    info.id = id;
    const CatalogueEntry* entry =
        FindCatalogueEntry(id, displayName ? std::optional<std::string_view>(*displayName) : std::nullopt);
    if (entry != nullptr && IsStandardParameter(id)) {
        info.name = std::string(entry->hostName);  // the host names standard parameters itself
    } else if (displayName) {
        info.name = *displayName;
    } else if (entry != nullptr) {
        info.name = std::string(entry->hostName);
    } else {
        info.name = "Parameter " + std::to_string(id);
    }
    if (entry != nullptr) {
        info.shortName = std::string(entry->shortName);
        info.unit = entry->unit;
    }
    // Moved last, because the lookup and naming above still read displayName.
    info.displayName = std::move(displayName);
    return info;
}

}  // namespace cutting::host
