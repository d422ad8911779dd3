#pragma once
// The brightness record of a moving object's JSON ("brightness"): which magnitude law and its
// parameters; and the factory that makes the law.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "astro/BrightnessCalculatorMallama.h"

namespace orvella {

class BrightnessCalculator;

struct BrightnessDecodable {
    // Stored in JSON as its text, matched exactly.
    enum class Model { mallama, asteroid, comet, sphere, moon, flares, saturn, uranus };
    static const char* rawValue(Model model);
    static std::optional<Model> modelFromRawValue(const std::string& text);

    Model model = Model::sphere;
    std::optional<std::string> className; // carried, not used
    std::optional<double> H;              // diffuse sphere ("sphere", "flares")
    std::optional<double> H0;             // H of the H, G system ("asteroid")
    std::optional<double> Ga;             // G of the H, G system ("asteroid")
    std::optional<double> M1;             // comet total absolute magnitude ("comet")
    std::optional<double> k1;             // comet brightness slope ("comet")
    // The reflecting surfaces of a flaring satellite ("flares"), kept as the JSON list the record holds;
    // every entry is checked to be a FlareVectorCodable record when the record is read.
    std::optional<nlohmann::json> flareVectors;
    std::optional<std::vector<BrightnessCalculatorMallama::Polynomial>> polynomials; // "mallama"

    // Reads a JSON object; absent and null keys stay absent, other keys are ignored. Throws DecodingError
    // when "model" is missing or not one of the model texts, when a value has the wrong type, when a
    // polynomial lacks "max_alpha" or has no coefficients, or when a flare vector entry is malformed.
    static BrightnessDecodable fromJson(const nlohmann::json& j);
    // "model" and every present field; absent fields are left out.
    nlohmann::json toJson() const;

    friend bool operator==(const BrightnessDecodable&, const BrightnessDecodable&) = default;
};

// The law the record names. Nothing only for a comet record without M1: the comet law needs it, and the
// object cannot be given a magnitude.
std::shared_ptr<BrightnessCalculator> makeBrightnessCalculator(const BrightnessDecodable& record);

} // namespace orvella
