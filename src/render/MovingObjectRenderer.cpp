#include "render/MovingObjectRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "astro/ObserverPosition.h"
#include "foundation/Logger.h"
#include "platform/Styles.h"
#include "render/ClutterPrevention.h"
#include "render/GpuGlobals.h"
#include "render/LabelRenderer.h"
#include "render/MetalTextures.h"
#include "render/RenderContext.h"
#include "render/Renderer.h"
#include "render/models/MetalModelDrawArguments.h"
#include "sky/MovingObject.h"

namespace orvella {

namespace {

Vec4f float4(const Vec3d& v, float w) {
    return Vec4f(float(v[0]), float(v[1]), float(v[2]), w);
}

// Culling below 3 pixels of angular radius, fading the model over 5 magnitudes.
constexpr double kCullPixels = 3;
constexpr double kModelFadeMagnitudes = 5;
constexpr double kInsideLimit = 1.01;
constexpr double kPointAlphaNumerator = 3.7;
constexpr double kPointSizeDivisor = 6;
constexpr double kDepthMargin = 1.5;

} // namespace

Vec3d MovingObjectRenderer::drawnPosition(const MovingObject& object, const Vec3d& eye, double t) {
    return lightTimePositionAtTime(object, object.position(), eye, t);
}

double MovingObjectRenderer::labelRadiusAtTime(MovingObject& object, double t) {
    if (object.hasKeyword("comet")) return kCometLabelRadius;
    return object.metalModel ? object.metalModel->boundingRadius(&object, t) : 0;
}

void MovingObjectRenderer::render(MovingObject& object, gpu::RenderCommandEncoder& encoder,
                                  StarRenderer& stars, const Camera& camera, const RendererOptions& options,
                                  bool reserveDisc) {
    const double t = options.t, lim = options.starLimitingMagnitude;
    const Vec3d cp = camera.position;
    const double fov = camera.fieldOfView, s = camera.scaleFactor;
    const double longer = std::max(camera.screenWidth, camera.screenHeight);

    object.updateToTime(t);
    const Vec3d p = drawnPosition(object, cp, t);
    // No position for the date (an orbit whose solve failed): nothing to draw, no label.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return;
    const Vec3d rel = p - cp;
    const double d = rel.length();
    const double R = object.metalModel ? object.metalModel->boundingRadius(&object, t) : 0;
    const double a = std::asin(R / d);
    const double aL = std::asin(labelRadiusAtTime(object, t) / d);
    const double m = object.apparentMagnitudeAtTime(cp, t) + object.modelRenderingMagnitudeBonus;

    if ((a < kCullPixels * fov / longer && lim < m) || d < kInsideLimit * R) return;

    const double e = fov * s / longer;
    const double D = 2 * a / e;
    const Vec2d screen = camera.project(p) / s;

    if (object.metalModel && D > 1) {
        if (reserveDisc && object.metalModel->occludesLabels())
            ClutterPrevention::addClearRectWithRect({screen[0] - D / 2, screen[1] - D / 2, D, D},
                                                    std::numeric_limits<float>::max());
        const float alpha = std::clamp(float((lim - m) / kModelFadeMagnitudes), 0.0f, 1.0f);
        renderModel(object, encoder, camera, t, alpha, options.redModeFlag);
    }

    const float brightness = float(lim - m);
    if (brightness < 0) return;

    const Vec3f& c = object.color;
    stars.addStar(float4(rel, 1.0f), Vec4f(c[0], c[1], c[2], float(std::min(kPointAlphaNumerator / D, 1.0))),
                  brightness, float(std::max(D / kPointSizeDivisor, 1.0)));
    stars.draw(encoder, camera);

    if (!options.planetLabelsFlag) return;
    const double n = m + object.labelRenderingMagnitudeBonus - lim;
    if (!(n < 0)) return;
    const std::string name = object.name();
    ClutterPrevention::addBelowCenter(
        Vec2d(screen[0], screen[1] - aL / e),
        attributedText(name.empty() ? std::string(1, '?') : name, Styles::planetLabelStyle()),
        float(std::pow(10.0, n / -2.5)));
}

void MovingObjectRenderer::renderModel(MovingObject& object, gpu::RenderCommandEncoder& encoder,
                                       const Camera& camera, double t, float alpha, bool redMode) {
    if (!object.metalModel) return;
    // The body as its light left it, lit and shadowed as it was then.
    const double seen = t - lightTimeDays(object.position(), camera.position);
    const Vec3d p = object.positionAtTime(seen);

    std::vector<Light> lights(1);
    lights[0].type = LightType::ambient;
    lights[0].color = Vec4f(0.1f, 0.1f, 0.1f, 0.0f);
    if (auto illuminator = object.illuminator()) {
        Light sun;
        sun.type = LightType::body;
        sun.color = Vec4f(1.0f, 1.0f, 1.0f, 0.0f);
        sun.use_incidence_angle = true;
        if (auto body = std::dynamic_pointer_cast<const CelestialObject>(illuminator)) {
            sun.position = float4(body->position() - camera.position, 0.0f);
            sun.radius = float(body->meanRadius());
        } else {
            sun.position = float4(illuminator->positionAtTime(t) - camera.position, 0.0f);
        }
        lights.push_back(sun);
    }

    std::vector<Eclipser> eclipsers;
    for (const std::string& id : object.eclipserIds()) {
        auto body = std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId(id));
        if (!body) continue;
        Eclipser eclipser;
        eclipser.position = float4(body->positionAtTime(seen) - camera.position, 0.0f);
        const auto radii = body->radii();
        eclipser.radius = radii ? float(((*radii)[0] + (*radii)[2]) / 2) : 0.0f;
        eclipsers.push_back(eclipser);
    }

    clearDepth(&encoder);
    const double z = camera.forward.dot(p - camera.position);
    const double r = object.metalModel->boundingRadius(&object, t);
    encoder.setDepthStencilState(depthStencilStateLess());

    MetalModelDrawArguments arguments;
    arguments.encoder = &encoder;
    arguments.camera = camera;
    arguments.camera.zNear = std::max(z - kDepthMargin * r, kMinimumDepth);
    arguments.camera.zFar = std::max(z + kDepthMargin * r, kMinimumDepth);
    arguments.camera.position = Vec3d(0, 0, 0);
    arguments.camera.needsUpdate = true;
    arguments.modelMatrix = object.modelMatrix;
    arguments.lights = std::move(lights);
    arguments.eclipsers = std::move(eclipsers);
    arguments.object = &object;
    arguments.position = p - camera.position;
    arguments.alpha = alpha;
    arguments.t = t;
    arguments.redModeFlag = redMode;
    object.metalModel->draw(arguments);

    encoder.setDepthStencilState(depthStencilStateAlways());
}

void MovingObjectRenderer::setImageOptions(RendererOptions& o, double t) {
    o.deepSkyObjectLimitingMagnitude = -99;
    o.deepSkyLabels = o.deepSkyRealisticImages = o.deepSkySymbols = false;
    o.equatorialGrid = o.ecliptic = o.eclipticGrid = o.galacticGrid = o.altazimuthalGrid = false;
    o.horizon = o.meteorShowers = o.starLabels = false;
    o.starLimitingMagnitude = 2;
    o.constellationArt = o.constellationBoundaries = o.constellationLabels = o.constellationLines = false;
    o.t = t;
    o.observer = nullptr;
    o.selectedObject = nullptr;
    o.redModeFlag = false;
    o.timeout = true;
    o.planetLabelsFlag = o.compassLabelsFlag = o.shouldRenderTelrad = false;
    o.pictureSubjectStar = -1;
    o.pictureSubjectScale = 1;
}

} // namespace orvella
