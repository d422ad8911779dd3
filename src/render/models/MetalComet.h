#pragma once
// A comet drawn as three additive camera-facing squares: the coma around the nucleus, the straight ion
// tail pointing away from the Sun and the dust tail bent back along the orbit. Sizes shrink and the
// brightness fades with the distance from the Sun.

#include <memory>

#include "foundation/Vec.h"
#include "render/GeneralShader.h"
#include "render/Mesh.h"
#include "render/models/MetalModelDrawArguments.h"
#include "sky/MetalModel.h"

namespace orvella {

class MetalComet : public MetalModel {
public:
    static constexpr double kAULightYears = 1.581250740982066e-5;
    static constexpr double kAUSquared = 2.5003539058563326e-10;      // (1 AU in ly)^2
    static constexpr double kMaxComaHalfSize = 2.1140016680492312e-7; // 2,000,000 km
    static constexpr double kMaxTailLength = 5.285004170123078e-6;    // 50,000,000 km

    // 1.3 tail lengths at the object's distance from its illuminator at the date; 0 without either.
    double boundingRadius(const CelestialObject* object, double julianDate) const override;
    // A comet never hides the labels behind it.
    bool occludesLabels() const override { return false; }
    // Nothing unless the object is a moving object with an illuminator and the textures "ionTail",
    // "dustTail" and "coma" load.
    void draw(const MetalModelDrawArguments& arguments) override;

    // Coma half-size and tail length (ly) at a squared Sun distance r2 (ly^2).
    static double comaHalfSize(double r2);
    static double tailLength(double r2);
    // The brightness factor of absolute magnitude M1 at squared Sun distance r2 (ly^2): 1 at or below
    // M1 + 5 log10(r / AU) = 5, falling by 1 for every 5 magnitudes fainter, without a lower bound.
    static double brightnessFactor(double M1, double r2);

    // The squares' model matrices: coma, ion tail, dust tail. p = comet position relative to the eye,
    // u = unit vector Sun to comet, v = unit orbital velocity; right, up, forward of the camera;
    // W/H of each tail texture.
    struct Sprites {
        Mat4d coma, ionTail, dustTail;
    };
    static Sprites spriteMatrices(const Vec3d& p, const Vec3d& u, const Vec3d& v, double r2,
                                  const Vec3d& right, const Vec3d& up, const Vec3d& forward, double ionAspect,
                                  double dustAspect);

    // The program for the normal or the red (night vision) look.
    static const GeneralShader& sharedProgram(bool redMode = false);
};

} // namespace orvella
