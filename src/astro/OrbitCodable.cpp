#include "astro/OrbitCodable.h"

#include "astro/OrbitDE404.h"
#include "astro/OrbitKepler.h"
#include "astro/OrbitSGP4.h"
#include "foundation/JsonFields.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {

constexpr const char* kRecord = "Orbit record";

template <typename Json> std::optional<double> readDouble(const Json& o, const char* key) {
    return jsonfields::optionalDouble(o, kRecord, key);
}
template <typename Json> std::optional<int> readInt(const Json& o, const char* key) {
    return jsonfields::optionalInt(o, kRecord, key);
}
template <typename Json> std::optional<std::string> readString(const Json& o, const char* key) {
    return jsonfields::optionalString(o, kRecord, key);
}

template <typename Json> OrbitCodable decodeRecord(const Json& json) {
    if (!json.is_object()) throw DecodingError("Orbit record: not a JSON object");
    auto name = readString(json, "className");
    if (!name) throw DecodingError("Orbit record: \"className\" is missing");
    auto className = OrbitCodable::classNameFromJson(*name);
    if (!className) throw DecodingError("Orbit record: unknown className \"" + *name + "\"");

    OrbitCodable r;
    r.className = *className;
    r.periapsisEpoch = readDouble(json, "periapsisEpoch");
    r.periapsisDistance = readDouble(json, "periapsisDistance");
    r.k = readDouble(json, "k");
    r.eccentricity = readDouble(json, "eccentricity");
    r.inclination = readDouble(json, "inclination");
    r.argumentOfPerihelion = readDouble(json, "argumentOfPerihelion");
    r.longitudeOfAscendingNode = readDouble(json, "longitudeOfAscendingNode");
    r.parentId = readString(json, "parentId");
    r.index = readInt(json, "index");
    r.orbitalPeriod = readDouble(json, "orbitalPeriod");
    r.line1 = readString(json, "line1");
    r.line2 = readString(json, "line2");

    if (r.className == OrbitCodable::ClassName::de404 && r.index &&
        (*r.index < 0 || *r.index > OrbitDE404::kMaxIndex))
        throw DecodingError("Orbit record: OrbitDE404 index " + std::to_string(*r.index) +
                            " is outside 0...10");
    return r;
}

} // namespace

const char* OrbitCodable::jsonString(ClassName name) {
    switch (name) {
    case ClassName::kepler:
        return "OrbitKepler";
    case ClassName::de404:
        return "OrbitDE404";
    case ClassName::sgp4:
        return "OrbitSGP4";
    }
    return "";
}

std::optional<OrbitCodable::ClassName> OrbitCodable::classNameFromJson(const std::string& text) {
    for (ClassName c : {ClassName::kepler, ClassName::de404, ClassName::sgp4})
        if (text == jsonString(c)) return c;
    return std::nullopt;
}

OrbitCodable OrbitCodable::decode(const nlohmann::json& json) {
    return decodeRecord(json);
}

OrbitCodable OrbitCodable::decode(const nlohmann::ordered_json& json) {
    return decodeRecord(json);
}

nlohmann::ordered_json OrbitCodable::encode() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["className"] = jsonString(className);
    auto put = [&j](const char* key, const auto& value) {
        if (value) j[key] = *value;
    };
    put("periapsisEpoch", periapsisEpoch);
    put("periapsisDistance", periapsisDistance);
    put("k", k);
    put("eccentricity", eccentricity);
    put("inclination", inclination);
    put("argumentOfPerihelion", argumentOfPerihelion);
    put("longitudeOfAscendingNode", longitudeOfAscendingNode);
    put("parentId", parentId);
    put("index", index);
    put("orbitalPeriod", orbitalPeriod);
    put("line1", line1);
    put("line2", line2);
    return j;
}

std::shared_ptr<Orbit> makeOrbit(const OrbitCodable& record) {
    std::string fault;
    std::shared_ptr<Orbit> orbit = makeOrbit(record, &fault);
    if (!orbit) ORV_LOG_ERROR(fault);
    return orbit;
}

std::shared_ptr<Orbit> makeOrbit(const OrbitCodable& record, std::string* fault) {
    switch (record.className) {
    case OrbitCodable::ClassName::kepler:
        return std::make_shared<OrbitKepler>(record);
    case OrbitCodable::ClassName::de404:
        return std::make_shared<OrbitDE404>(record.index.value_or(0), record.orbitalPeriod.value_or(0));
    case OrbitCodable::ClassName::sgp4:
        try {
            return std::make_shared<OrbitSGP4>(record);
        } catch (const ElementSetError& error) {
            if (fault) *fault = std::string("No satellite orbit: ") + error.what();
            return nullptr;
        }
    }
    if (fault) *fault = "The orbit's class is not known";
    return nullptr;
}

} // namespace orvella
