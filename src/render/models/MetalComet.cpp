#include "render/models/MetalComet.h"

#include <algorithm>
#include <cmath>

#include "astro/BrightnessCalculatorComet.h"
#include "render/GpuGlobals.h"
#include "render/MetalTextures.h"
#include "sky/MovingObject.h"

namespace orvella {

namespace {

Vec3d illuminatorPosition(const AstroObject& illuminator, double t) {
    if (auto* c = dynamic_cast<const CelestialObject*>(&illuminator)) return c->position();
    return illuminator.positionAtTime(t);
}

// A square along `length` (half-length vector) and across it, seen edge-on as little as possible.
Mat4d tailMatrix(const Vec3d& centre, const Vec3d& halfLength, const Vec3d& direction, const Vec3d& forward,
                 double halfWidth, double depth) {
    const Vec3d width = direction.cross(forward).normalized() * halfWidth;
    const Vec3d third = width.cross(halfLength).normalized() * depth;
    return Mat4d::fromColumns({width, halfLength, third, centre});
}

} // namespace

double MetalComet::comaHalfSize(double r2) {
    return std::min(1.25e-17 / r2, kMaxComaHalfSize);
}

double MetalComet::tailLength(double r2) {
    return std::min(5e-16 / r2, kMaxTailLength);
}

double MetalComet::brightnessFactor(double M1, double r2) {
    return std::min((10 - (M1 + 2.5 * std::log10(r2 / kAUSquared))) / 5, 1.0);
}

double MetalComet::boundingRadius(const CelestialObject* object, double julianDate) const {
    const auto* comet = dynamic_cast<const MovingObject*>(object);
    if (!comet) return 0;
    const auto& illuminator = comet->_illuminator;
    if (!illuminator) return 0;
    const double d2 =
        (comet->positionAtTime(julianDate) - illuminator->positionAtTime(julianDate)).lengthSquared();
    return 1.3 * tailLength(d2);
}

MetalComet::Sprites MetalComet::spriteMatrices(const Vec3d& p, const Vec3d& u, const Vec3d& v, double r2,
                                               const Vec3d& right, const Vec3d& up, const Vec3d& forward,
                                               double ionAspect, double dustAspect) {
    const double o = comaHalfSize(r2);
    const double t = tailLength(r2);
    const Vec3d s = (u - v * 0.5).normalized();
    Sprites out;
    out.coma = Mat4d::fromColumns({right * o, up * o, forward * -o, p});
    out.ionTail = tailMatrix(p + u * (0.5 * t), u * (0.55 * t), u, forward, 0.5 * t * ionAspect, o);
    out.dustTail = tailMatrix(p + s * (0.5 * t), s * (0.65 * t), s, forward, 0.5 * t * dustAspect, o);
    return out;
}

const GeneralShader& MetalComet::sharedProgram(bool redMode) {
    auto make = [](bool red) {
        GeneralShader::PipelineParameters p;
        p.redModeFlag = red;
        p.vertexDescriptor = Mesh::sharedQuad()->vertexDescriptor;
        p.sourceRGBBlendFactor = gpu::BlendFactor::sourceAlpha;
        p.destinationRGBBlendFactor = gpu::BlendFactor::one;
        return GeneralShader(nullptr, p);
    };
    if (redMode) {
        static const GeneralShader red = make(true);
        return red;
    }
    static const GeneralShader normal = make(false);
    return normal;
}

void MetalComet::draw(const MetalModelDrawArguments& a) {
    auto* comet = dynamic_cast<MovingObject*>(a.object);
    if (!comet) return;
    auto illuminator = comet->illuminator();
    if (!illuminator) return;
    auto ion = cachedTexture(std::string("ionTail"));
    auto dust = cachedTexture(std::string("dustTail"));
    auto coma = cachedTexture(std::string("coma"));
    if (!ion || !dust || !coma) return;

    const double jd = a.t;
    const Vec3d fromSun = comet->position() - illuminatorPosition(*illuminator, jd);
    const double r2 = fromSun.lengthSquared();
    const Vec3d u = fromSun / std::sqrt(r2);
    // An orbit that gives no velocity leaves the dust tail along the ion tail rather than undefined.
    const Vec3d velocity = comet->orbitalVelocityAtTime(jd);
    const Vec3d v = velocity.length() > 0 ? velocity.normalized() : Vec3d(0, 0, 0);

    double c = 0;
    if (auto law = std::dynamic_pointer_cast<BrightnessCalculatorComet>(comet->brightnessCalculator()))
        c = brightnessFactor(law->M1, r2);
    const float b = float(c * a.alpha);

    Camera camera = a.camera;
    camera.zNear = 1.0570008340246156e-11; // 100 km
    camera.zFar = 0.001581250740982066;    // 100 AU
    camera.needsUpdate = true;
    camera.updateMatrices();
    const Mat4d& V = camera.viewMatrix();
    const Mat4d P = camera.metalProjectionMatrix();

    Light light;
    light.type = LightType::ambient;
    light.color = Vec4f(b, b, b, 0.0f);
    const std::vector<Light> lights = {light};

    const auto sprites =
        spriteMatrices(a.position, u, v, r2, camera.right, camera.up, camera.forward,
                       double(ion->width()) / ion->height(), double(dust->width()) / dust->height());
    a.encoder->setDepthStencilState(depthStencilStateAlways());
    const auto& quad = *Mesh::sharedQuad();
    for (const auto& [M, texture] :
         {std::pair{sprites.coma, coma}, std::pair{sprites.ionTail, ion}, std::pair{sprites.dustTail, dust}})
        sharedProgram(a.redModeFlag)
            .draw(*a.encoder, quad, M, V, P, GeneralShader::normalMatrix(M), lights, texture, camera.position,
                  1.0f, nullptr, nullptr, nullptr, gpu::CullMode::none, {});
    a.encoder->setDepthStencilState(depthStencilStateLess());
}

} // namespace orvella
