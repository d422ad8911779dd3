#pragma once
// An ellipsoidal body drawn from cube-map textures, with optional specular, dark-side and normal maps.

#include <memory>
#include <optional>
#include <string>

#include "foundation/Mat.h"
#include "render/GeneralShader.h"
#include "render/Mesh.h"
#include "render/models/MetalModelDrawArguments.h"
#include "sky/MetalModel.h"
#include "sky/MetalModelCodable.h"

namespace orvella {

class MetalSpheroid : public MetalModel {
public:
    double radius = 0; // largest semi-axis, light-years
    Mat4d shapeMatrix; // diag(semi-axes in light-years, 1)
    float reflectanceMultiplier = 1;
    std::optional<std::string> baseMapName;
    std::optional<std::string> specularMapName;
    std::optional<std::string> darkMapName;
    std::optional<std::string> normalMapName;
    std::optional<GeneralShader> program; // made on the first draw

    double boundingRadius(const CelestialObject*, double) const override { return radius; }
    // Nothing without a base map that loads.
    void draw(const MetalModelDrawArguments& arguments) override;

    // The parameters of this spheroid's pipeline: a flag for each map named, cube maps, alpha blending.
    GeneralShader::PipelineParameters pipelineParameters(bool redMode = false) const;
    // "    MetalSpheroid" and one line per field indented by six blanks; absent names print "nil".
    std::string description() const;

    // The unit sphere with tangents on the default device.
    static const std::shared_ptr<Mesh>& sharedMesh();
};

// Semi-axes from "radii" (km; zero when absent), "reflectanceMultiplier" (1 when absent) and the four
// map names.
std::shared_ptr<MetalSpheroid> makeMetalSpheroid(const MetalModelCodable& record);

} // namespace orvella
