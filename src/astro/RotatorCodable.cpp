#include "astro/RotatorCodable.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonFields.h"
#include "foundation/Mat.h"
#include "foundation/Value.h"

namespace orvella {

using json = nlohmann::json;

namespace {

const char* kKeys[] = {"rotationalPeriod", "rotationZeroDate", "rotationPeriod", "axis",
                       "eclipticPole",     "poleRA",           "poleDec",        "polePM",
                       "nutPrecRA",        "nutPrecDec",       "nutPrecPM",      "nutPrecAngles"};

constexpr const char* kRecord = "Rotator record";

std::optional<double> number(const json& j, const char* key) {
    return jsonfields::optionalDouble(j, kRecord, key);
}
std::optional<std::vector<double>> list(const json& j, const char* key) {
    return jsonfields::optionalDoubleList(j, kRecord, key);
}

} // namespace

const char* RotatorCodable::rawValue(ClassName c) {
    switch (c) {
    case ClassName::de404:
        return "RotatorDE404";
    case ClassName::fixedAxis:
        return "RotatorFixedAxis";
    case ClassName::spice:
        return "RotatorSpice";
    }
    return "";
}

RotatorCodable RotatorCodable::fromJson(const json& j) {
    if (!j.is_object()) throw DecodingError("Rotator record: not a JSON object");
    if (!j.contains("className") || !j["className"].is_string())
        throw DecodingError("Rotator record: \"className\" is missing");
    RotatorCodable r;
    std::string name = j["className"];
    if (name == "RotatorDE404")
        r.className = ClassName::de404;
    else if (name == "RotatorFixedAxis")
        r.className = ClassName::fixedAxis;
    else if (name == "RotatorSpice")
        r.className = ClassName::spice;
    else
        throw DecodingError("Rotator record: unknown className \"" + name + "\"");
    r.rotationalPeriod = number(j, "rotationalPeriod");
    r.rotationZeroDate = number(j, "rotationZeroDate");
    r.rotationPeriod = number(j, "rotationPeriod");
    r.axis = list(j, "axis");
    r.eclipticPole = list(j, "eclipticPole");
    r.poleRA = list(j, "poleRA");
    r.poleDec = list(j, "poleDec");
    r.polePM = list(j, "polePM");
    r.nutPrecRA = list(j, "nutPrecRA");
    r.nutPrecDec = list(j, "nutPrecDec");
    r.nutPrecPM = list(j, "nutPrecPM");
    r.nutPrecAngles = jsonfields::optionalDoubleLists(j, kRecord, "nutPrecAngles");
    return r;
}

json RotatorCodable::toJson() const {
    json j = json::object();
    j["className"] = rawValue(className);
    auto put = [&](const char* key, const auto& field) {
        if (field) j[key] = *field;
    };
    put(kKeys[0], rotationalPeriod);
    put(kKeys[1], rotationZeroDate);
    put(kKeys[2], rotationPeriod);
    put(kKeys[3], axis);
    put(kKeys[4], eclipticPole);
    put(kKeys[5], poleRA);
    put(kKeys[6], poleDec);
    put(kKeys[7], polePM);
    put(kKeys[8], nutPrecRA);
    put(kKeys[9], nutPrecDec);
    put(kKeys[10], nutPrecPM);
    put(kKeys[11], nutPrecAngles);
    return j;
}

std::shared_ptr<Rotator> makeRotator(const std::optional<RotatorCodable>& record) {
    if (!record) return nullptr;
    const RotatorCodable& r = *record;
    switch (r.className) {
    case RotatorCodable::ClassName::de404:
        return std::make_shared<RotatorDE404>(r.rotationZeroDate.value_or(0), r.rotationalPeriod.value_or(0));
    case RotatorCodable::ClassName::fixedAxis: {
        Vec3d axis(0, 0, 1);
        if (r.eclipticPole && r.eclipticPole->size() >= 2) {
            constexpr double deg = 0.017453292519943295;
            double lambda = (*r.eclipticPole)[0] * deg, beta = (*r.eclipticPole)[1] * deg;
            Vec3d v(std::cos(lambda) * std::cos(beta), std::sin(lambda) * std::cos(beta), std::sin(beta));
            axis = eclipticToEquatorial() * v;
        }
        return std::make_shared<RotatorFixedAxis>(r.rotationZeroDate.value_or(2455200.5),
                                                  r.rotationPeriod.value_or(std::nan("")), axis);
    }
    case RotatorCodable::ClassName::spice: {
        auto get = [](const auto& f) { return f.value_or(std::decay_t<decltype(*f)>{}); };
        return std::make_shared<RotatorSpice>(get(r.poleRA), get(r.poleDec), get(r.polePM), get(r.nutPrecRA),
                                              get(r.nutPrecDec), get(r.nutPrecPM), get(r.nutPrecAngles));
    }
    }
    return nullptr;
}

} // namespace orvella
