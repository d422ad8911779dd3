#pragma once
// A flat ring system around its body, drawn on the unit disc with a radial texture and shadowed by
// the body itself.

#include <memory>
#include <string>

#include "foundation/Mat.h"
#include "render/GeneralShader.h"
#include "render/Mesh.h"
#include "render/models/MetalModelDrawArguments.h"
#include "sky/MetalModel.h"
#include "sky/MetalModelCodable.h"

namespace orvella {

class MetalRings : public MetalModel {
public:
    // "baseMap" (empty when absent), "radius" (km; 0 when absent) and the ring-plane normal "axis"
    // ((0, 0, 1) when absent): the disc's plane z = 0 becomes the plane perpendicular to the axis.
    explicit MetalRings(const MetalModelCodable& record);

    std::string baseMap;
    Mat4d shapeMatrix; // ring-plane rotation times the radius
    double radius = 0; // light-years

    double boundingRadius(const CelestialObject*, double) const override { return radius; }
    // Lights lose their incidence angle; the object, when given, is appended as an eclipser of its
    // own mean radius. Nothing without a base map that loads.
    void draw(const MetalModelDrawArguments& arguments) override;

    static const std::shared_ptr<Mesh>& sharedMesh();
    // The program for the normal or the red (night vision) look.
    static const GeneralShader& sharedProgram(bool redMode = false);
};

} // namespace orvella
