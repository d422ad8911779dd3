#pragma once
// The JSON record of a body's 3D model (the "metalModel" key of a moving-object record): its kind and
// the sizes, textures and members each kind reads. The renderer turns it into a model tree.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/DecodingError.h"
#include "foundation/Vec.h"

namespace orvella {

struct MetalModelCodable {
    enum class ModelType { spheroid, rings, group, atmosphere, comet };

    ModelType type = ModelType::spheroid;
    std::optional<std::vector<MetalModelCodable>> submodels; // members of a group
    std::optional<std::vector<double>> radii;                // x, y, z semi-axes, km
    std::optional<double> radius;                            // outer ring radius, km
    std::optional<std::string> baseMap;
    std::optional<float> reflectanceMultiplier;
    std::optional<std::string> darkMap;
    std::optional<std::string> normalMap;
    std::optional<std::string> specularMap;
    std::optional<std::vector<double>> axis; // ring-plane normal

    // "spheroid", "rings", "group", "atmosphere", "comet".
    static const char* typeName(ModelType type);
    static std::optional<ModelType> typeNamed(const std::string& name);

    // Throws DecodingError: a missing or unknown "type", or a present key of the wrong JSON type.
    static MetalModelCodable decode(const nlohmann::json& json);
    // "type" first, then the present keys in record order.
    nlohmann::ordered_json encode() const;

    // The first three numbers of "radii" and of "axis"; nothing when absent or shorter than three.
    std::optional<Vec3d> radiiVector() const;
    std::optional<Vec3d> axisVector() const;

    friend bool operator==(const MetalModelCodable&, const MetalModelCodable&) = default;
};

} // namespace orvella
