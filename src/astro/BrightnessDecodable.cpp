#include "astro/BrightnessDecodable.h"

#include "astro/BrightnessCalculatorAsteroid.h"
#include "astro/BrightnessCalculatorComet.h"
#include "astro/BrightnessCalculatorDiffuseSphere.h"
#include "astro/BrightnessCalculatorDiffuseSphereWithFlares.h"
#include "astro/BrightnessCalculatorMoon.h"
#include "astro/BrightnessCalculatorSaturn.h"
#include "astro/BrightnessCalculatorUranus.h"
#include "astro/FlareVectorCodable.h"
#include "foundation/DecodingError.h"

namespace orvella {

using json = nlohmann::json;

namespace {

constexpr BrightnessDecodable::Model kModels[] = {
    BrightnessDecodable::Model::mallama, BrightnessDecodable::Model::asteroid,
    BrightnessDecodable::Model::comet,   BrightnessDecodable::Model::sphere,
    BrightnessDecodable::Model::moon,    BrightnessDecodable::Model::flares,
    BrightnessDecodable::Model::saturn,  BrightnessDecodable::Model::uranus};

const json* present(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

double numberValue(const json& v, const std::string& key) {
    if (!v.is_number()) throw DecodingError("Expected a number for \"" + key + "\"");
    return v.get<double>();
}

std::optional<double> number(const json& j, const char* key) {
    const json* v = present(j, key);
    if (!v) return std::nullopt;
    return numberValue(*v, key);
}

BrightnessCalculatorMallama::Polynomial polynomial(const json& j) {
    if (!j.is_object()) throw DecodingError("Expected a polynomial record in \"polynomials\"");
    const json* maxAlpha = present(j, "max_alpha");
    if (!maxAlpha) throw DecodingError("Polynomial lacks \"max_alpha\"");
    const json* coefficients = present(j, "coefficients");
    if (!coefficients) throw DecodingError("Polynomial lacks \"coefficients\"");
    if (!coefficients->is_array()) throw DecodingError("Expected an array of numbers for \"coefficients\"");
    BrightnessCalculatorMallama::Polynomial p;
    p.max_alpha = numberValue(*maxAlpha, "max_alpha");
    for (const json& c : *coefficients)
        p.coefficients.push_back(numberValue(c, "coefficients"));
    if (p.coefficients.empty()) throw DecodingError("Polynomial has no coefficients");
    return p;
}

} // namespace

const char* BrightnessDecodable::rawValue(Model model) {
    switch (model) {
    case Model::mallama:
        return "mallama";
    case Model::asteroid:
        return "asteroid";
    case Model::comet:
        return "comet";
    case Model::sphere:
        return "sphere";
    case Model::moon:
        return "moon";
    case Model::flares:
        return "flares";
    case Model::saturn:
        return "saturn";
    case Model::uranus:
        return "uranus";
    }
    return "";
}

std::optional<BrightnessDecodable::Model> BrightnessDecodable::modelFromRawValue(const std::string& text) {
    for (Model m : kModels)
        if (text == rawValue(m)) return m;
    return std::nullopt;
}

BrightnessDecodable BrightnessDecodable::fromJson(const json& j) {
    if (!j.is_object()) throw DecodingError("Expected a brightness record");
    const json* modelText = present(j, "model");
    if (!modelText) throw DecodingError("Brightness record lacks \"model\"");
    if (!modelText->is_string()) throw DecodingError("Expected a string for \"model\"");
    auto model = modelFromRawValue(modelText->get<std::string>());
    if (!model) throw DecodingError("Unknown brightness model \"" + modelText->get<std::string>() + "\"");

    BrightnessDecodable r;
    r.model = *model;
    if (const json* v = present(j, "className")) {
        if (!v->is_string()) throw DecodingError("Expected a string for \"className\"");
        r.className = v->get<std::string>();
    }
    r.H = number(j, "H");
    r.H0 = number(j, "H0");
    r.Ga = number(j, "Ga");
    r.M1 = number(j, "M1");
    r.k1 = number(j, "k1");
    if (const json* v = present(j, "flareVectors")) {
        FlareVectorCodable::listFromJson(*v); // each entry must be a flare vector record
        r.flareVectors = *v;
    }
    if (const json* v = present(j, "polynomials")) {
        if (!v->is_array()) throw DecodingError("Expected an array for \"polynomials\"");
        std::vector<BrightnessCalculatorMallama::Polynomial> list;
        for (const json& p : *v)
            list.push_back(polynomial(p));
        r.polynomials = std::move(list);
    }
    return r;
}

json BrightnessDecodable::toJson() const {
    json j = json::object();
    j["model"] = rawValue(model);
    auto put = [&](const char* key, const auto& field) {
        if (field) j[key] = *field;
    };
    put("className", className);
    put("H", H);
    put("H0", H0);
    put("Ga", Ga);
    put("M1", M1);
    put("k1", k1);
    put("flareVectors", flareVectors);
    if (polynomials) {
        json list = json::array();
        for (const auto& p : *polynomials)
            list.push_back(json{{"max_alpha", p.max_alpha}, {"coefficients", p.coefficients}});
        j["polynomials"] = std::move(list);
    }
    return j;
}

std::shared_ptr<BrightnessCalculator> makeBrightnessCalculator(const BrightnessDecodable& record) {
    switch (record.model) {
    case BrightnessDecodable::Model::mallama:
        return BrightnessCalculatorMallama::fromDecodable(record);
    case BrightnessDecodable::Model::asteroid:
        return std::make_shared<BrightnessCalculatorAsteroid>(record.H0.value_or(0), record.Ga.value_or(0));
    case BrightnessDecodable::Model::comet:
        return BrightnessCalculatorComet::fromDecodable(record);
    case BrightnessDecodable::Model::sphere:
        return BrightnessCalculatorDiffuseSphere::fromDecodable(record);
    case BrightnessDecodable::Model::moon:
        return std::make_shared<BrightnessCalculatorMoon>();
    case BrightnessDecodable::Model::flares:
        return BrightnessCalculatorDiffuseSphereWithFlares::fromDecodable(record);
    case BrightnessDecodable::Model::saturn:
        return std::make_shared<BrightnessCalculatorSaturn>();
    case BrightnessDecodable::Model::uranus:
        return std::make_shared<BrightnessCalculatorUranus>();
    }
    return nullptr;
}

} // namespace orvella
