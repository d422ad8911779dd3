#include "astro/FlareVectorCodable.h"

#include "astro/FlareVector.h"
#include "foundation/DecodingError.h"

namespace orvella {

using nlohmann::json;

namespace {

const json* present(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

} // namespace

FlareVectorCodable FlareVectorCodable::fromJson(const json& j) {
    if (!j.is_object()) throw DecodingError("Expected a flare vector record");
    FlareVectorCodable r;
    if (const json* v = present(j, "name")) {
        if (!v->is_string()) throw DecodingError("Expected a string for \"name\"");
        r.name = v->get<std::string>();
    }
    if (const json* v = present(j, "vector")) {
        if (!v->is_array()) throw DecodingError("Expected a list of numbers for \"vector\"");
        std::vector<double> numbers;
        for (const json& e : *v) {
            if (!e.is_number()) throw DecodingError("Expected a list of numbers for \"vector\"");
            numbers.push_back(e.get<double>());
        }
        r.vector = std::move(numbers);
    }
    return r;
}

std::vector<FlareVectorCodable> FlareVectorCodable::listFromJson(const json& list) {
    if (!list.is_array()) throw DecodingError("Expected an array for \"flareVectors\"");
    std::vector<FlareVectorCodable> out;
    out.reserve(list.size());
    for (const json& entry : list)
        out.push_back(fromJson(entry));
    return out;
}

json FlareVectorCodable::toJson() const {
    json j = json::object();
    if (name) j["name"] = *name;
    if (vector) j["vector"] = *vector;
    return j;
}

std::shared_ptr<FlareVector> FlareVectorCodable::makeFlareVector() const {
    auto v = std::make_shared<FlareVector>();
    v->name = name.value_or(std::string());
    if (vector && vector->size() >= 3) v->vector = Vec3d((*vector)[0], (*vector)[1], (*vector)[2]);
    return v;
}

} // namespace orvella
