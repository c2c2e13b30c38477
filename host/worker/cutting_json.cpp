/*
 * Converts a plug-in's cutting descriptions to and from the JSON text that passes between worker
 * and server. DescribePlugin asks the plug-in for each cutting and serialises it, or serialises a
 * load error in its place. ReadCuttings parses that text back into Cutting values and turns any
 * error answer, malformed JSON or wrong shape into a LoadError. The two sides must agree on the
 * key names and on null for an absent display name.
 */
#include "worker/cutting_json.hpp"

#include "core/errors.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace cutting::host::worker {

using nlohmann::json;

std::string DescribePlugin(const Plugin& plugin) {
    try {
        json cuttings = json::array();
        for (CuttingId id : plugin.CuttingIds()) {
            const Cutting cutting = plugin.Describe(id);
            json parameters = json::array();
            for (const ParameterInfo& parameter : cutting.parameters) {
                // An absent display name is written as null, which ReadCuttings maps back to
                // nullopt.
                parameters.push_back({{"id", parameter.id},
                                      {"displayName", parameter.displayName ? json(*parameter.displayName) : json()}});
            }
            cuttings.push_back({{"id", cutting.id},
                                {"name", cutting.name},
                                {"guid", cutting.guid},
                                {"blockSize", cutting.blockSize},
                                {"vertexCount", cutting.faces.vertexCount},
                                {"entryCount", cutting.faces.entryCount},
                                {"faces", cutting.faces.faces},
                                {"parameters", parameters}});
        }
        // The dump is compact and keeps non-ASCII text as-is; with the replace handler, invalid
        // UTF-8 in a name becomes U+FFFD instead of making dump throw.
        return json{{"cuttings", cuttings}}.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const LoadError& error) {
        return DescribeLoadError(error.what());
    }
}

std::string DescribeLoadError(const std::string& message) {
    return json{{"error", message}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::vector<Cutting> ReadCuttings(const std::string& text) {
    // With exceptions off, unparseable text yields a discarded value instead of throwing, so both
    // failure cases share one message.
    const json answer = json::parse(text, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) throw LoadError("its worker answered something unreadable");
    // A worker-side error is reported as it stands, before any cutting is read.
    if (answer.contains("error")) throw LoadError(answer["error"].get<std::string>());
    std::vector<Cutting> cuttings;
    try {
        // at() throws for a missing key and get() for a wrong type; both are json::exception and
        // get wrapped below.
        for (const json& item : answer.at("cuttings")) {
            Cutting cutting;
            cutting.id = item.at("id").get<CuttingId>();
            cutting.name = item.at("name").get<std::string>();
            cutting.guid = item.at("guid").get<GuidBytes>();
            cutting.blockSize = item.at("blockSize").get<int32_t>();
            cutting.faces.vertexCount = item.at("vertexCount").get<int>();
            cutting.faces.entryCount = item.at("entryCount").get<size_t>();
            cutting.faces.faces = item.at("faces").get<std::vector<Face>>();
            for (const json& parameter : item.at("parameters")) {
                const json& name = parameter.at("displayName");
                cutting.parameters.push_back(
                    DescribeParameter(parameter.at("id").get<ParameterId>(),
                                      name.is_null() ? std::nullopt : std::optional(name.get<std::string>())));
            }
            cuttings.push_back(std::move(cutting));
        }
    } catch (const json::exception& error) {
        throw LoadError(std::string("its worker answered something unreadable: ") + error.what());
    }
    return cuttings;
}

}  // namespace cutting::host::worker
