#include "render/Renderer.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "astro/Astronomy.h"
#include "astro/Location.h"
#include "catalog/FixedObjectDatabase.h"
#include "catalog/StarDatabase.h"
#include "foundation/Fatal.h"
#include "gpu/RenderTarget.h"
#include "platform/Settings.h"
#include "platform/Styles.h"
#include "render/ClutterPrevention.h"
#include "render/ConstellationBoundariesRenderer.h"
#include "render/ConstellationLinesRenderer.h"
#include "render/DeepSkyObjectRenderer.h"
#include "render/GpuGlobals.h"
#include "render/GridRenderer.h"
#include "render/MetalTextures.h"
#include "render/MeteorShowerRenderer.h"
#include "render/RenderContext.h"
#include "render/SelectedObjectRenderer.h"
#include "render/SkyReadAhead.h"
#include "sky/Constellation.h"
#include "sky/ObjectScreens.h"
#include "sky/Star.h"

namespace orvella {

namespace {

// The share of a star's ball (its width in points) that is its clear core (the ball sprite is opaque to
// half its radius).
constexpr double kLabelFreeCoreShare = 0.5;

// The 3 x 3 frame widened to 4 x 4 with (0, 0, 0, 1) as last column and row.
Float4x4 widened(const Mat3d& m) {
    Float4x4 f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            f.setElement(r, c, float(m(r, c)));
    return f;
}

Mat4d widenedMat4(const Mat3d& m) {
    Mat4d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[std::size_t(j * 4 + i)] = m(i, j);
    return r;
}

Mat3d upperLeft(const Mat4d& m) {
    Mat3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = m.m[std::size_t(j * 4 + i)];
    return r;
}

double pixelAngle(const Camera& camera) {
    return camera.fieldOfView * camera.scaleFactor / std::max(camera.screenWidth, camera.screenHeight);
}

// The text form of a star label: its whole text in the style of its first run.
AttributedText labelText(const AttributedString& label) {
    TextAttributes style;
    if (!label.runs.empty()) style = label.runs.front().attributes;
    return attributedText(label.string(), style);
}

} // namespace

Renderer::Renderer(gpu::PixelFormat color, gpu::PixelFormat depth)
    : movingObjectRenderer(nullptr), colorPixelFormat(color), depthStencilPixelFormat(depth) {
    commandQueue = metalDevice().makeCommandQueue();
    if (!commandQueue) fatal("No command queue");
    setCurrentColorPixelFormat(color);
    starRenderer = std::make_shared<StarRenderer>();
    skyboxRenderer = std::make_unique<SkyboxRenderer>();
    movingObjectRenderer.starRenderer = starRenderer;
    linesPipelineState = makeLinesPipelineState(redModeFlag);
    texturePipelineState = makeTexturedPipelineState(redModeFlag);
}

Renderer& Renderer::shared() {
    static Renderer* renderer = new Renderer(gpu::PixelFormat::bgra8Unorm, gpu::PixelFormat::depth32Float);
    return *renderer;
}

void Renderer::step(const std::string& name) {
    if (stepObserver) stepObserver(name);
}

const std::shared_ptr<gpu::RenderPipelineState>& Renderer::linesPipeline() const {
    if (!linesPipelineState) fatal("No lines pipeline");
    return linesPipelineState;
}

const std::shared_ptr<gpu::RenderPipelineState>& Renderer::texturePipeline() const {
    if (!texturePipelineState) fatal("No textured pipeline");
    return texturePipelineState;
}

void Renderer::updateRedMode() {
    if (options.redModeFlag != redModeFlag) {
        redModeFlag = options.redModeFlag;
        linesPipelineState = makeLinesPipelineState(redModeFlag);
        texturePipelineState = makeTexturedPipelineState(redModeFlag);
    }
    if (starRenderer->redModeFlag != options.redModeFlag) {
        starRenderer->redModeFlag = options.redModeFlag;
        starRenderer->makePipelines();
    }
    if (skyboxRenderer->redModeFlag != options.redModeFlag) {
        skyboxRenderer->redModeFlag = options.redModeFlag;
        skyboxRenderer->makePipeline();
    }
}

void Renderer::drawGrid(gpu::RenderCommandEncoder& encoder, const Camera& camera, bool singleCircle,
                        const Mat3d& frame) {
    GridRenderer::draw(linesPipeline(), encoder, camera, singleCircle, widened(frame));
}

Mat3d Renderer::inverseHorizonMatrix(const Location* observer, double t) {
    return observer ? observer->horizonMatrixAtTime(t).inverse() : Mat3d();
}

double Renderer::groundAlpha(const Vec3d& forward, const Vec3d& zenith) {
    double alpha = 2 * forward.dot(zenith) + 1;
    if (alpha <= 0.25) alpha = 0.25;
    if (alpha > 1) alpha = 1;
    return alpha;
}

Camera Renderer::passCamera(const Camera& camera) {
    Camera copy = camera;
    copy.zNear = kPassNear;
    copy.zFar = kPassFar;
    copy.needsUpdate = true;
    return copy;
}

void Renderer::draw(gpu::RenderCommandEncoder& encoder, const Camera& camera) {
    updateRedMode();
    frame_ = {};
    // The first frame's deep-sky walk comes late in the frame and stops at its time budget: what it will
    // see is read meanwhile, beside the passes before it.
    if (options.timeout) startCatalogueReadAhead(camera);

    if (const auto& milkyWay = milkyWayTexture()) {
        step("milkyWay");
        skyboxRenderer->draw(milkyWay, encoder, camera, galacticMatrix(), 1.0);
    }
    if (options.equatorialGrid) {
        step("equatorialGrid");
        drawGrid(encoder, camera, false, Mat3d());
    }
    if (options.eclipticGrid) {
        step("eclipticGrid");
        drawGrid(encoder, camera, false, eclipticToEquatorial());
    }
    if (options.galacticGrid) {
        step("galacticGrid");
        drawGrid(encoder, camera, false, upperLeft(galacticMatrix()));
    }
    const Mat3d horizonFrame = inverseHorizonMatrix(options.observer.get(), options.t);
    if (options.altazimuthalGrid) {
        step("altazimuthalGrid");
        drawGrid(encoder, camera, false, horizonFrame);
    }
    if (options.ecliptic) {
        step("ecliptic");
        drawGrid(encoder, camera, true, eclipticToEquatorial());
    }

    // The background is drawn while the star walk (CPU only) runs. What start-up reads ahead for the
    // first view is in the catalogues before the walks.
    encoder.flush();
    SkyReadAhead::wait();
    // A frame at another moment than the bodies' last placing (a picture of another date) places them
    // all at its own, before the stars: the Sun's light is dimmed by the bodies in front of it.
    if (MovingObject::placedTime() != options.t) MovingObject::updateAllToTime(options.t);
    step("stars");
    renderStars(camera, options.starLabels, options.starLimitingMagnitude);
    if (options.constellationLines) {
        step("constellationLines");
        ConstellationLinesRenderer::draw(linesPipeline(), encoder, camera);
    }
    if (options.constellationBoundaries) {
        step("constellationBoundaries");
        ConstellationBoundariesRenderer::draw(linesPipeline(), encoder, camera);
    }
    if (options.constellationLabels) {
        step("constellationLabels");
        renderConstellationLabels(camera);
    }
    if (options.meteorShowers) {
        step("meteorShowers");
        MeteorShowerRenderer::draw(texturePipeline(), encoder, camera, options.t);
    }

    const Camera pass = passCamera(camera);
    step("starBatch");
    starRenderer->draw(encoder, pass);
    if (options.constellationArt && Constellation::haveTextures()) {
        step("constellationArt");
        frame_.art = constellationImageRenderer.draw(texturePipeline(), encoder, pass);
        if (constellationImageRenderer.fading() &&
            ConstellationImageRenderer::fieldOfViewFade(pass.fieldOfView) > 0)
            frame_.pending = true;
    }
    step("deepSky");
    DeepSkyObjectRenderer::Options deepSky;
    deepSky.deepSkyObjectLimitingMagnitude = options.deepSkyObjectLimitingMagnitude;
    deepSky.deepSkyLabels = options.deepSkyLabels;
    deepSky.deepSkyRealisticImages = options.deepSkyRealisticImages;
    deepSky.deepSkySymbols = options.deepSkySymbols;
    deepSky.redModeFlag = options.redModeFlag;
    deepSky.timeout = options.timeout;
    if (DeepSkyObjectRenderer::draw(encoder, pass, deepSky)) frame_.pending = true;

    step("movingObjects");
    if (!movingObjectRenderer.starRenderer) fatal("No star renderer for moving objects");
    for (const MovingObjectPtr& object : sortedMovingObjects(pass))
        MovingObjectRenderer::render(*object, encoder, *movingObjectRenderer.starRenderer, pass, options,
                                     true);

    step("labels");
    frame_.labels = labelRenderer.drawLabels(texturePipeline(), encoder, pass);

    if (options.horizon && horizonTexture()) {
        step("ground");
        skyboxRenderer->draw(horizonTexture(), encoder, pass, widenedMat4(horizonFrame),
                             groundAlpha(pass.forward, horizonFrame.column(2)));
    }
    if (options.compassLabelsFlag) {
        step("compassLabels");
        labelRenderer.drawCompassLabels(texturePipeline(), encoder, pass, widened(horizonFrame));
    }
    if (options.shouldRenderTelrad) {
        step("telrad");
        renderTelrad(encoder, pass);
    }
    step("selection");
    if (options.selectedObject) {
        // A body is marked where it is drawn.
        CelestialObject* selected = options.selectedObject.get();
        const auto* body = dynamic_cast<const MovingObject*>(selected);
        const Vec3d at = body ? MovingObjectRenderer::drawnPosition(*body, pass.position, options.t)
                              : selected->position();
        SelectedObjectRenderer::draw(encoder, pass, selected, at, FixedObjectDatabase::mediaTime(),
                                     options.redModeFlag);
    }
    encoder.endEncoding();
    lastFrame_ = frame_;
}

void Renderer::startCatalogueReadAhead(const Camera& camera) {
    if (catalogueReadAhead_.valid()) return;
    const double deepSkyLimit = options.deepSkyObjectLimitingMagnitude;
    catalogueReadAhead_ = std::async(std::launch::async, [pass = passCamera(camera), deepSkyLimit] {
        DeepSkyObjectRenderer::readAhead(pass, deepSkyLimit);
    });
}

Renderer::~Renderer() {
    if (catalogueReadAhead_.valid()) catalogueReadAhead_.wait();
}

void Renderer::renderStars(const Camera& camera, bool labels, double m) {
    Camera copy = camera;
    copy.zNear = 0.1;
    copy.zFar = 100000;
    copy.needsUpdate = true;
    const auto normals = copy.frustumPlaneNormals();
    const double b = std::pow(10.0, -m / 2.5);
    const double p = pixelAngle(copy);
    if (screenshotMode) options.timeout = false;

    // The catalogue opens during start-up; a frame drawn before that shows no stars.
    auto database = starDatabase();
    if (!database) return;
    database->blockTimeStart = 0;
    database->forgetNodesLeft();
    NodePtr root = database->getNode(1, options.timeout);
    if (!root) return;
    const float labelScale = float(200 * b);
    database->visitVisibleStars(normals, options.timeout, *root, copy.position, b,
                                [&](const ObjectPtr& object) {
                                    ++frame_.stars;
                                    addStar(object, copy, labels, m, p, labelScale);
                                });
    if (database->leftNodesForLater()) frame_.pending = true;
}

void Renderer::addStar(const ObjectPtr& object, const Camera& camera, bool labels, double m, double p,
                       float labelScale) {
    auto* star = dynamic_cast<Star*>(object.get());
    if (!star) return;
    const Vec3d r = star->position() - camera.position;
    const double d2 = r.dot(r);
    const float v = float(2.5 * std::log10(star->luminosityAt1LightYear() / d2) + m);
    // A star with a disc shines with the part of it that the bodies in front leave uncovered: the Sun's
    // glare fades as the Moon covers it and is gone in totality.
    const double discAngle = starDiscRadius(*star, camera.position);
    float shining = v;
    if (discAngle > kLeastShadedDiscAngle) {
        const double share = uncoveredShare(*star, discAngle, camera.position, options.t);
        shining = share > 0 ? v + float(2.5 * std::log10(share)) : -1.0f;
    }
    const Vec4f position{float(r[0]), float(r[1]), float(r[2]), 1.0f};
    const Vec4f color{star->color[0], star->color[1], star->color[2], 1.0f};
    float s = std::max(float(double(star->_radius()) / std::sqrt(d2) / p * 0.125), 1.0f);
    if (options.pictureSubjectStar >= 0 && star->starIndex() == options.pictureSubjectStar)
        s *= float(options.pictureSubjectScale);
    starRenderer->addStar(position, color, shining, s);
    // The Sun (or a star seen up close) shows its true disc, which the Moon's covers as the eclipse
    // searches have it.
    const double disc = discAngle > 0 ? projectedRadius(discAngle, r, camera) : 0;
    if (v >= 0 && disc > kLeastDiscRadius) starRenderer->addDisc(position, color, float(2 * disc));
    if (!labels || !(v > 4)) return;
    const Vec2d point = camera.project(star->position()) / camera.scaleFactor;
    // A star bright enough to be named keeps the core of its sprite clear of every label.
    const double core = kLabelFreeCoreShare * std::min(double(v) * v / 4, 7.5) * s;
    ClutterPrevention::addClearRectWithRect({point[0] - core / 2, point[1] - core / 2, core, core},
                                            std::numeric_limits<float>::max());
    if (auto label = star->cachedLabel())
        ClutterPrevention::addBelowCenter(point, labelText(*label),
                                          float(star->apparentLuminosity() / labelScale));
}

double Renderer::uncoveredShare(const Star& star, double discRadius, const Vec3d& eye, double t) {
    const Vec3d toStar = star.position() - eye;
    const double distance = toStar.length();
    double covered = 0;
    for (const MovingObjectList* list : {&MovingObject::planets(), &MovingObject::moons()})
        for (const MovingObjectPtr& body : *list) {
            const auto radii = body->radii();
            if (!radii) continue;
            const double radius = ((*radii)[0] + (*radii)[2]) / 2;
            const Vec3d roughly = body->position() - eye;
            const double near = roughly.length();
            // The body the eye stands on (within the frame's inside limit) is left to the ground.
            if (!(radius > 0) || !(near > 1.01 * radius) || !(near < distance)) continue;
            // Far from the disc at its present place: no need for where it is seen.
            if (std::acos(std::clamp(roughly.dot(toStar) / (near * distance), -1.0, 1.0)) >
                discRadius + std::asin(radius / near) + 1e-3)
                continue;
            const Vec3d seen = MovingObjectRenderer::drawnPosition(*body, eye, t) - eye;
            const double r = std::asin(radius / seen.length());
            const double s = std::acos(std::clamp(seen.dot(toStar) / (seen.length() * distance), -1.0, 1.0));
            covered += discOverlap(discRadius, r, s);
        }
    const double area = std::numbers::pi * discRadius * discRadius;
    return std::clamp(1 - covered / area, 0.0, 1.0);
}

double Renderer::discOverlap(double R, double r, double s) {
    if (s >= R + r) return 0;
    if (s <= std::abs(R - r)) return std::numbers::pi * std::min(R, r) * std::min(R, r);
    const double a = std::acos(std::clamp((s * s + R * R - r * r) / (2 * s * R), -1.0, 1.0));
    const double b = std::acos(std::clamp((s * s + r * r - R * R) / (2 * s * r), -1.0, 1.0));
    const double k = 0.5 * std::sqrt(std::max((-s + R + r) * (s + R - r) * (s - R + r) * (s + R + r), 0.0));
    return R * R * a + r * r * b - k;
}

double Renderer::projectedRadius(double angle, const Vec3d& direction, const Camera& camera) {
    // Points per unit of tangent along the longer side, as the perspective projection has it, grown
    // by the secant of the angle off the axis (across the radius from the centre).
    const double perTangent = std::max(camera.screenWidth, camera.screenHeight) / 2 /
                              std::tan(camera.fieldOfView / 2) / camera.scaleFactor;
    const double off = direction.normalized().dot(camera.forward);
    if (!(off > 0)) return 0;
    return perTangent * std::tan(angle) / off;
}

double Renderer::starDiscRadius(const Star& star, const Vec3d& eye) {
    const double r = double(star._radius());
    const double d = (star.position() - eye).length();
    if (!std::isfinite(r) || !(r > 0) || r >= double(std::numeric_limits<float>::max()) || !(d > r)) return 0;
    return std::asin(r / d);
}

void Renderer::renderConstellationLabels(const Camera& camera) {
    Camera copy = camera;
    copy.zNear = 0.01;
    copy.zFar = 100000;
    copy.needsUpdate = true;
    copy.updateMatrices();
    const TextAttributes style = Styles::constellationLabelStyle();
    const QLocale locale;
    for (const ConstellationPtr& constellation : Constellation::constellations()) {
        const Vec3d position = constellation->position();
        if (!copy.isVisible(position)) continue;
        std::string name = constellation->name();
        if (name.empty()) name = "?";
        std::replace(name.begin(), name.end(), ' ', '\n');
        name = locale.toUpper(QString::fromStdString(name)).toStdString();
        const AttributedText text = attributedText(name, style);
        const Vec2d point = copy.project(position) / copy.scaleFactor;
        const float priority = float(100 * std::pow(10.0, -constellation->magnitude / 2.5));
        const Vec2d measured =
            measureText(text, ClutterPrevention::boundingBox()[0], ClutterPrevention::boundingBox()[1]);
        const double w = measured[0] + 4, h = measured[1] + 4;
        ClutterPrevention::addWithRect({point[0] - w / 2, point[1] - h / 2, w, h}, text, priority);
    }
}

std::vector<MovingObjectPtr> Renderer::visibleMovingObjects(const MovingObjectList& list,
                                                            const std::array<Vec3d, 4>& normals,
                                                            const Camera& camera, const Vec3d& e, double t,
                                                            float L) {
    std::vector<MovingObjectPtr> selected;
    const double pixel = pixelAngle(camera);
    for (const MovingObjectPtr& object : list) {
        Vec3d r = object->position() - e;
        if (!std::isfinite(r[0])) continue;
        const auto& model = object->metalModel;
        const double R = model ? model->boundingRadius(object.get(), t) : 0;
        bool outside = false;
        for (const Vec3d& n : normals)
            if (n.dot(r) < (model ? -R : 0)) {
                outside = true;
                break;
            }
        if (outside) continue;

        const auto radii = object->radii();
        const double a = radii ? ((*radii)[0] + (*radii)[2]) / 2 : 0;
        if (a / r.dot(camera.forward) > pixel) {
            selected.push_back(object);
            continue;
        }
        if (object->parent.lock() && object->orbit) {
            auto parent = object->parent.lock();
            object->_position =
                parent->position() + object->orbit->positionAtTime(t) * MovingObject::kLightYearsPerAU;
            r = object->position() - e;
            // An orbit without a position for the date (a failed solve) is not drawn.
            if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2])) continue;
        }
        double M;
        if ((!radii || std::max({(*radii)[0], (*radii)[1], (*radii)[2]}) == 0) && object->eclipserAtTime(t))
            M = 99;
        else if (const auto& calculator = object->brightnessCalculator())
            M = calculator->magnitude(*object, e, t);
        else
            M = 99;
        if (float(M) + float(object->modelRenderingMagnitudeBonus) > L) continue;
        if (model && r.length() < 1.01 * model->boundingRadius(object.get(), t)) continue;
        selected.push_back(object);
    }
    return selected;
}

double Renderer::viewDepth(MovingObject& object, const Camera& camera) {
    return (object.position() - camera.position).dot(camera.forward);
}

std::vector<MovingObjectPtr> Renderer::sortedMovingObjects(const Camera& camera) const {
    const auto normals = camera.frustumPlaneNormals();
    const float L = float(options.starLimitingMagnitude);
    std::vector<MovingObjectPtr> all;
    for (const MovingObjectList* list :
         {&MovingObject::planets(), &MovingObject::moons(), &MovingObject::satellites(),
          &MovingObject::asteroids(), &MovingObject::comets()}) {
        auto visible = visibleMovingObjects(*list, normals, camera, camera.position, options.t, L);
        all.insert(all.end(), visible.begin(), visible.end());
    }
    std::vector<std::pair<double, MovingObjectPtr>> keyed;
    keyed.reserve(all.size());
    for (auto& object : all)
        keyed.emplace_back(viewDepth(*object, camera), object);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<MovingObjectPtr> sorted;
    sorted.reserve(keyed.size());
    for (auto& [depth, object] : keyed)
        sorted.push_back(std::move(object));
    return sorted;
}

std::optional<gpu::Image> Renderer::renderImage(const Camera& camera) {
    const double w = camera.screenWidth * camera.scaleFactor, h = camera.screenHeight * camera.scaleFactor;
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w > 16384 || h > 16384)
        return std::nullopt;
    std::unique_ptr<gpu::RenderTarget> target;
    try {
        target = std::make_unique<gpu::RenderTarget>(metalDevice(), int(w), int(h), colorPixelFormat, true);
    } catch (const gpu::GpuError&) {
        return std::nullopt;
    }
    auto commands = commandQueue->makeCommandBuffer();
    if (!commands) return std::nullopt;
    auto encoder = commands->makeRenderCommandEncoder(target->passDescriptor({0, 0, 0, 1}));
    if (!encoder) return std::nullopt;
    // A picture leaves the bodies where the sky had them.
    const double placed = MovingObject::placedTime();
    draw(*encoder, camera);
    commands->commit();
    commands->waitUntilCompleted();
    if (!std::isnan(placed) && placed != MovingObject::placedTime()) MovingObject::updateAllToTime(placed);
    return imageFromTexture(*target->colorTexture());
}

Camera pictureCamera(const RenderRequest& request) {
    const double scale = mainScreenScale();
    Camera camera;
    camera.zNear = request.zNear;
    camera.zFar = request.zFar;
    camera.scaleFactor = scale;
    camera.screenWidth = request.sizeInPoints[0] * scale;
    camera.screenHeight = request.sizeInPoints[1] * scale;
    camera.position = request.viewpoint;
    camera.lookAtWithUp(request.target, request.up);
    camera.fieldOfView = request.fieldOfView;
    return camera;
}

void installPictureRenderer() {
    ObjectScreens::setPictureRenderer([](const RenderRequest& request) -> PicturePtr {
        Renderer& renderer = Renderer::shared();
        const Camera camera = pictureCamera(request);
        MovingObjectRenderer::setImageOptions(renderer.options, request.julianDate);
        renderer.options.starLimitingMagnitude = request.starLimitingMagnitude;
        renderer.options.timeout = request.timeout;
        renderer.options.planetLabelsFlag = request.planetLabels;
        renderer.options.pictureSubjectStar = request.subjectStar;
        renderer.options.pictureSubjectScale = request.subjectScale;
        auto image = renderer.renderImage(camera);
        if (!image) return nullptr;
        auto picture = std::make_shared<Picture>();
        picture->name = "rendered";
        picture->width = image->width;
        picture->height = image->height;
        picture->rgba = std::move(image->rgba);
        return picture;
    });
}

} // namespace orvella
