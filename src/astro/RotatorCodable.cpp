#include "astro/RotatorCodable.h"

#include <nlohmann/json.hpp>

#include "foundation/DecodingError.h"
#include "foundation/Mat.h"
#include "foundation/Value.h"

namespace orvella {

using json = nlohmann::json;

namespace {

const char* kKeys[] = {"rotationalPeriod", "rotationZeroDate", "rotationPeriod", "axis",
                       "eclipticPole",     "poleRA",           "poleDec",        "polePM",
                       "nutPrecRA",        "nutPrecDec",       "nutPrecPM",      "nutPrecAngles"};

std::optional<double> number(const json& j, const char* key) {
    if (!j.contains(key)) return std::nullopt;
    const json& v = j[key];
    if (!v.is_number()) throw DecodingError(std::string("Expected a number for \"") + key + "\"");
    return v.get<double>();
}

std::vector<double> numbers(const json& v, const char* key) {
    if (!v.is_array()) throw DecodingError(std::string("Expected an array of numbers for \"") + key + "\"");
    std::vector<double> out;
    for (const json& e : v) {
        if (!e.is_number())
            throw DecodingError(std::string("Expected an array of numbers for \"") + key + "\"");
        out.push_back(e.get<double>());
    }
    return out;
}

std::optional<std::vector<double>> list(const json& j, const char* key) {
    if (!j.contains(key)) return std::nullopt;
    return numbers(j[key], key);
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
    if (!j.is_object()) throw DecodingError("Expected a rotator record");
    if (!j.contains("className") || !j["className"].is_string())
        throw DecodingError("Rotator record lacks \"className\"");
    RotatorCodable r;
    std::string name = j["className"];
    if (name == "RotatorDE404")
        r.className = ClassName::de404;
    else if (name == "RotatorFixedAxis")
        r.className = ClassName::fixedAxis;
    else if (name == "RotatorSpice")
        r.className = ClassName::spice;
    else
        throw DecodingError("Unknown rotator class \"" + name + "\"");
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
    if (j.contains("nutPrecAngles")) {
        const json& a = j["nutPrecAngles"];
        if (!a.is_array()) throw DecodingError("Expected an array of arrays for \"nutPrecAngles\"");
        std::vector<std::vector<double>> angles;
        for (const json& e : a)
            angles.push_back(numbers(e, "nutPrecAngles"));
        r.nutPrecAngles = std::move(angles);
    }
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
