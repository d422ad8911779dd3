#pragma once
// A body's atmosphere: an additive textured disc spanning the body's limb as the camera sees it,
// never hidden by the body.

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

class MetalAtmosphere : public MetalModel {
public:
    // Semi-axes from "radii" (km; zero when absent) and "baseMap".
    explicit MetalAtmosphere(const MetalModelCodable& record);

    Mat4d shapeMatrix; // diag(semi-axes in light-years, 1)
    std::optional<std::string> baseMapName;
    double radius = 0; // largest semi-axis, light-years

    double boundingRadius(const CelestialObject*, double) const override { return radius; }
    // Nothing without a base map that loads, or with the eye inside the ellipsoid.
    void draw(const MetalModelDrawArguments& arguments) override;

    // The model matrix of the limb disc for a body placed by M0 (T(p) x Q x shape) seen through the view
    // matrix V; nothing when the eye is inside the body.
    static std::optional<Mat4d> limbDiscMatrix(const Mat4d& M0, const Mat4d& V);

    static const std::shared_ptr<Mesh>& sharedMesh();
    // The program for the normal or the red (night vision) look.
    static const GeneralShader& sharedProgram(bool redMode = false);
};

} // namespace orvella
