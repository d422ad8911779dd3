#include "sky/MetalModelCodable.h"

#include "foundation/JsonFields.h"

namespace orvella {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace jsonfields;

constexpr const char* kRecord = "3D model record";

struct TypeEntry {
    MetalModelCodable::ModelType type;
    const char* name;
};

constexpr TypeEntry kTypes[] = {{MetalModelCodable::ModelType::spheroid, "spheroid"},
                                {MetalModelCodable::ModelType::rings, "rings"},
                                {MetalModelCodable::ModelType::group, "group"},
                                {MetalModelCodable::ModelType::atmosphere, "atmosphere"},
                                {MetalModelCodable::ModelType::comet, "comet"}};

std::optional<Vec3d> firstThree(const std::optional<std::vector<double>>& list) {
    if (!list || list->size() < 3) return std::nullopt;
    return Vec3d((*list)[0], (*list)[1], (*list)[2]);
}

} // namespace

const char* MetalModelCodable::typeName(ModelType type) {
    for (const auto& e : kTypes)
        if (e.type == type) return e.name;
    return "spheroid";
}

std::optional<MetalModelCodable::ModelType> MetalModelCodable::typeNamed(const std::string& name) {
    for (const auto& e : kTypes)
        if (name == e.name) return e.type;
    return std::nullopt;
}

MetalModelCodable MetalModelCodable::decode(const json& j) {
    if (!j.is_object()) throw DecodingError(std::string(kRecord) + ": not a JSON object");
    MetalModelCodable m;
    const json& type = required(j, kRecord, "type");
    if (!type.is_string()) wrongType(kRecord, "type", "a string");
    auto kind = typeNamed(type.get<std::string>());
    if (!kind) throw DecodingError("Unknown 3D model type \"" + type.get<std::string>() + "\"");
    m.type = *kind;
    if (const json* list = present(j, "submodels")) {
        if (!list->is_array()) wrongType(kRecord, "submodels", "a list of 3D model records");
        std::vector<MetalModelCodable> members;
        members.reserve(list->size());
        for (const json& member : *list)
            members.push_back(decode(member));
        m.submodels = std::move(members);
    }
    m.radii = optionalDoubleList(j, kRecord, "radii");
    m.radius = optionalDouble(j, kRecord, "radius");
    m.baseMap = optionalString(j, kRecord, "baseMap");
    if (auto r = optionalDouble(j, kRecord, "reflectanceMultiplier")) m.reflectanceMultiplier = float(*r);
    m.darkMap = optionalString(j, kRecord, "darkMap");
    m.normalMap = optionalString(j, kRecord, "normalMap");
    m.specularMap = optionalString(j, kRecord, "specularMap");
    m.axis = optionalDoubleList(j, kRecord, "axis");
    return m;
}

ordered_json MetalModelCodable::encode() const {
    ordered_json out = ordered_json::object();
    out["type"] = typeName(type);
    if (submodels) {
        ordered_json list = ordered_json::array();
        for (const auto& member : *submodels)
            list.push_back(member.encode());
        out["submodels"] = std::move(list);
    }
    if (radii) out["radii"] = *radii;
    if (radius) out["radius"] = *radius;
    if (baseMap) out["baseMap"] = *baseMap;
    if (reflectanceMultiplier) out["reflectanceMultiplier"] = *reflectanceMultiplier;
    if (darkMap) out["darkMap"] = *darkMap;
    if (normalMap) out["normalMap"] = *normalMap;
    if (specularMap) out["specularMap"] = *specularMap;
    if (axis) out["axis"] = *axis;
    return out;
}

std::optional<Vec3d> MetalModelCodable::radiiVector() const {
    return firstThree(radii);
}

std::optional<Vec3d> MetalModelCodable::axisVector() const {
    return firstThree(axis);
}

} // namespace orvella
