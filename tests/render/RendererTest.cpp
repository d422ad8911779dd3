#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "RenderSupport.h"
#include "SkyRenderSupport.h"
#include "astro/BrightnessCalculator.h"
#include "astro/Location.h"
#include "astro/OrbitCodable.h"
#include "catalog/Cursor.h"
#include "catalog/StarDatabase.h"
#include "foundation/Logger.h"
#include "foundation/Mat.h"
#include "gpu/CommandBuffer.h"
#include "gpu/RenderTarget.h"
#include "render/ClutterPrevention.h"
#include "render/MetalTextures.h"
#include "render/Renderer.h"
#include "render/SkyReadAhead.h"
#include "render/models/MakeMetalModel.h"
#include "sky/Constellation.h"
#include "sky/ObjectScreens.h"
#include "sky/SkyViewState.h"
#include "sky/Star.h"

using namespace orvella;
using nlohmann::json;

namespace {

class FixedMagnitude : public BrightnessCalculator {
public:
    explicit FixedMagnitude(double m) : m_(m) {}
    double magnitude(const AstroObject&, const Vec3d&, double) override { return m_; }

private:
    double m_;
};

Renderer& renderer() {
    test::renderDevice();
    test::ensureGuiApplication();
    // A black sky and a plain white ground.
    test::primeTexture("milkyWay", test::solidTexture(0, 0, 0));
    test::primeTexture("horizon", test::solidTexture(255, 255, 255));
    static Renderer* r = new Renderer(gpu::PixelFormat::rgba8Unorm, gpu::PixelFormat::depth32Float);
    setCurrentColorPixelFormat(gpu::PixelFormat::rgba8Unorm);
    return *r;
}

// The steps one frame ran, and its picture.
struct Frame {
    std::vector<std::string> steps;
    gpu::Image image;
    bool ran(const std::string& name) const {
        return std::find(steps.begin(), steps.end(), name) != steps.end();
    }
};

Frame drawFrame(Renderer& r, const Camera& camera) {
    Frame frame;
    r.stepObserver = [&](const std::string& name) { frame.steps.push_back(name); };
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, int(camera.screenWidth), int(camera.screenHeight));
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    r.draw(*encoder, camera);
    commands->commit();
    r.stepObserver = nullptr;
    frame.image = target.readPixels();
    return frame;
}

Camera cameraLookingAt(const Vec3d& target, double size = 128, double fov = 1) {
    Camera c;
    c.screenWidth = c.screenHeight = size;
    c.fieldOfView = fov;
    c.lookAtWithUp(target, Vec3d(0, 0, 1));
    return c;
}

// A plain white cube map in the texture cache.
void storeWhiteCube(const std::string& name) {
    auto& device = test::renderDevice();
    auto texture =
        device.makeTexture(gpu::TextureDescriptor::textureCube(gpu::PixelFormat::rgba8Unorm, 4, false));
    std::vector<std::uint8_t> white(4 * 4 * 4, 255);
    for (int slice = 0; slice < texture->sliceCount(); ++slice)
        texture->replaceRegion(0, 0, 4, 4, 0, slice, white.data());
    textureCache().objectForKey(name, [&] { return texture; });
}

// A body with a white spheroid model of the radius (km) at a place, of fixed magnitude.
MovingObjectPtr body(const std::string& name, const Vec3d& position, double radiusKm, double magnitude) {
    storeWhiteCube("testWhiteCube");
    auto o = std::make_shared<MovingObject>();
    o->names = std::map<std::string, std::string>{{"default", name}};
    o->id = name;
    o->_position = position;
    const double r = radiusKm * MovingObject::kLightYearsPerKm;
    o->_radii = Vec3d(r, r, r);
    o->metalModel = makeMetalModel(MetalModelCodable::decode(json::parse(
        R"({"type":"spheroid","radii":[)" + std::to_string(radiusKm) + "," + std::to_string(radiusKm) + "," +
        std::to_string(radiusKm) + R"(],"baseMap":"testWhiteCube"})")));
    o->_brightnessCalculator = std::make_shared<FixedMagnitude>(magnitude);
    return o;
}

long redAround(const gpu::Image& image, double x, double y, int h) {
    long sum = 0;
    int cx = int(std::floor(x)), cy = image.height - 1 - int(std::floor(y));
    for (int j = cy - h; j <= cy + h; ++j)
        for (int i = cx - h; i <= cx + h; ++i)
            if (i >= 0 && j >= 0 && i < image.width && j < image.height) sum += image.pixel(i, j)[0];
    return sum;
}

StarPtr namedStar(const std::string& word) {
    auto c =
        starDatabase()->db()->execute("select object_id from search_index where word like ?", {word + "%"});
    auto row = c->next();
    return row ? Star::getObject(*row->int64AtColumn(0)) : nullptr;
}

// Empties the star renderer's queues; answers how many points were queued.
std::size_t clearStarQueues(Renderer& r) {
    const std::size_t n = r.starRenderer->pointVertices.size();
    r.starRenderer->pointVertices.clear();
    r.starRenderer->balls.clear();
    r.starRenderer->flares.clear();
    for (auto& q : r.starRenderer->bursts)
        q.clear();
    return n;
}

} // namespace

TEST(Renderer, NewRendererHasTheDefaultOptionsAndDrawsTheDefaultPassesInOrder) {
    Renderer& r = renderer();
    const RendererOptions o;
    EXPECT_EQ(o.deepSkyObjectLimitingMagnitude, 9.0);
    EXPECT_TRUE(o.deepSkyLabels && o.deepSkyRealisticImages && !o.deepSkySymbols);
    EXPECT_TRUE(o.equatorialGrid && o.ecliptic && !o.eclipticGrid && !o.galacticGrid && !o.altazimuthalGrid);
    EXPECT_TRUE(o.horizon && o.meteorShowers && o.starLabels);
    EXPECT_EQ(o.starLimitingMagnitude, 5.0);
    EXPECT_TRUE(o.constellationArt && !o.constellationBoundaries && o.constellationLabels &&
                o.constellationLines);
    EXPECT_EQ(o.t, 0);
    EXPECT_FALSE(o.selectedObject || o.redModeFlag);
    EXPECT_TRUE(o.timeout && o.planetLabelsFlag && o.compassLabelsFlag && !o.shouldRenderTelrad);
    EXPECT_EQ(r.movingObjectRenderer.starRenderer, r.starRenderer);

    r.options = RendererOptions();
    const Frame f = drawFrame(r, cameraLookingAt(Vec3d(1, 0, 0)));
    std::vector<std::string> expected = {"milkyWay",      "equatorialGrid",     "ecliptic",
                                         "stars",         "constellationLines", "constellationLabels",
                                         "meteorShowers", "starBatch"};
    if (Constellation::haveTextures()) expected.push_back("constellationArt");
    for (const char* s : {"deepSky", "movingObjects", "labels", "ground", "compassLabels", "selection"})
        expected.push_back(s);
    EXPECT_EQ(f.steps, expected);
}

TEST(Renderer, OptionsSwitchTheirPassesOnAndOff) {
    Renderer& r = renderer();
    r.options = RendererOptions();
    r.options.equatorialGrid = r.options.ecliptic = r.options.horizon = r.options.compassLabelsFlag = false;
    r.options.constellationLines = r.options.constellationLabels = r.options.meteorShowers = false;
    r.options.constellationArt = false;
    r.options.eclipticGrid = r.options.galacticGrid = r.options.altazimuthalGrid = true;
    r.options.constellationBoundaries = r.options.shouldRenderTelrad = true;
    const Frame f = drawFrame(r, cameraLookingAt(Vec3d(1, 0, 0)));
    const std::vector<std::string> expected = {
        "milkyWay",  "eclipticGrid", "galacticGrid",  "altazimuthalGrid", "stars",  "constellationBoundaries",
        "starBatch", "deepSky",      "movingObjects", "labels",           "telrad", "selection"};
    EXPECT_EQ(f.steps, expected);
    // The reticle is red at its inner ring (0.5 degree across at 1 rad over 128 pixels: about 0.56 px).
    EXPECT_GT(redAround(f.image, 64, 64, 8), 0);
}

TEST(Renderer, RedModeRebuildsTheSharedPipelinesOnce) {
    Renderer& r = renderer();
    r.options = RendererOptions();
    r.options.redModeFlag = false;
    drawFrame(r, cameraLookingAt(Vec3d(1, 0, 0)));
    const auto lines = r.linesPipelineState, textured = r.texturePipelineState;
    const auto points = r.starRenderer->pointsPipelineState;
    const auto skybox = r.skyboxRenderer->pipelineState;
    r.options.redModeFlag = true;
    drawFrame(r, cameraLookingAt(Vec3d(1, 0, 0)));
    EXPECT_TRUE(r.redModeFlag && r.starRenderer->redModeFlag);
    EXPECT_NE(r.linesPipelineState, lines);
    EXPECT_NE(r.texturePipelineState, textured);
    EXPECT_NE(r.starRenderer->pointsPipelineState, points);
    EXPECT_NE(r.skyboxRenderer->pipelineState, skybox);
    const auto redLines = r.linesPipelineState, redPoints = r.starRenderer->pointsPipelineState;
    drawFrame(r, cameraLookingAt(Vec3d(1, 0, 0)));
    EXPECT_EQ(r.linesPipelineState, redLines);
    EXPECT_EQ(r.starRenderer->pointsPipelineState, redPoints);
    r.options.redModeFlag = false;
    drawFrame(r, cameraLookingAt(Vec3d(1, 0, 0)));
}

TEST(Renderer, GroundFadesBelowTheHorizon) {
    const Vec3d zenith(0, 0, 1);
    const double deg = std::numbers::pi / 180;
    struct Case {
        double altitude, alpha;
    };
    for (Case c :
         {Case{0, 1}, Case{30, 1}, Case{-30, 0.25}, Case{-10, 1 - 2 * std::sin(10 * deg)}, Case{-90, 0.25}}) {
        const Vec3d forward(std::cos(c.altitude * deg), 0, std::sin(c.altitude * deg));
        EXPECT_NEAR(Renderer::groundAlpha(forward, zenith), c.alpha, 1e-12) << c.altitude;
    }
    // The inverse horizon matrix's third column is the observer's zenith.
    auto location = Location::current();
    const Mat3d inverse = Renderer::inverseHorizonMatrix(location.get(), kJ2000);
    const Vec3d z = inverse.column(2), expected = location->zenithAtTime(kJ2000);
    EXPECT_NEAR((z - expected).length(), 0, 1e-12);
}

// The ground box over a dark sky: opaque at and above the horizon, a quarter 30 degrees below it.
TEST(Renderer, GroundIsDrawnWithItsFade) {
    Renderer& r = renderer();
    r.options = RendererOptions();
    r.options.t = kJ2000;
    r.options.equatorialGrid = r.options.ecliptic = r.options.compassLabelsFlag = false;
    r.options.constellationLines = r.options.constellationLabels = r.options.meteorShowers = false;
    r.options.starLimitingMagnitude = -10;
    r.options.observer = Location::current();
    const Mat3d frame = Renderer::inverseHorizonMatrix(r.options.observer.get(), kJ2000);
    const Vec3d north = frame.column(0), zenith = frame.column(2);
    const double deg = std::numbers::pi / 180;
    struct Case {
        double altitude;
        int red;
    };
    for (Case c : {Case{0, 255}, Case{-30, 64}, Case{45, 255}}) {
        const Vec3d forward = north * std::cos(c.altitude * deg) + zenith * std::sin(c.altitude * deg);
        Camera camera = cameraLookingAt(forward, 64);
        camera.lookAtWithUp(forward, zenith);
        const Frame f = drawFrame(r, camera);
        EXPECT_NEAR(f.image.pixel(32, 32)[0], c.red, 2) << c.altitude;
    }
}

TEST(Renderer, SelectedObjectIsMarked) {
    Renderer& r = renderer();
    r.options = RendererOptions();
    r.options.t = kJ2000;
    r.options.horizon = r.options.compassLabelsFlag = r.options.equatorialGrid = r.options.ecliptic = false;
    r.options.starLimitingMagnitude = -10;
    const Camera camera = cameraLookingAt(Vec3d(0, 1, 0));
    const int plain = test::litCount(drawFrame(r, camera).image, 0, 20);
    r.options.selectedObject = body("picked", Vec3d(0, 1e-3, 0), 1, 30);
    const int marked = test::litCount(drawFrame(r, camera).image, 0, 20);
    r.options.selectedObject = nullptr;
    EXPECT_EQ(plain, 0);
    EXPECT_GT(marked, 0);
}

TEST(Renderer, MovingObjectSelection) {
    const Camera c = cameraLookingAt(Vec3d(0, 1, 0));
    const auto normals = c.frustumPlaneNormals();
    auto nan = body("nan", Vec3d(std::nan(""), 1, 0), 1000, -5);
    auto visible =
        body("visible", Vec3d(0, 1e-9, 0), 1000, 20); // a disc of several pixels: faintness does not matter
    auto behind = body("behind", Vec3d(0, -1e-5, 0), 1000, -5);
    // Without radii and fainter than the limit once its bonus is added.
    auto faintComet = body("faint", Vec3d(0, 1, 0), 1, 4);
    faintComet->_radii.reset();
    faintComet->modelRenderingMagnitudeBonus = 1.5;
    auto brightComet = body("bright", Vec3d(0, 1, 0), 1, 4);
    brightComet->_radii.reset();
    // The camera within 1.01 model radii of a small-looking body.
    auto around = body("around", Vec3d(0, 0, 1.005 * 1000 * MovingObject::kLightYearsPerKm), 1000, -5);
    around->_radii = Vec3d(0, 0, 0);

    auto names = [](const std::vector<MovingObjectPtr>& list) {
        std::vector<std::string> out;
        for (const auto& o : list)
            out.push_back(o->id);
        return out;
    };
    const auto selected = Renderer::visibleMovingObjects(
        {nan, visible, behind, faintComet, brightComet, around}, normals, c, c.position, kJ2000, 5.0f);
    EXPECT_EQ(names(selected), (std::vector<std::string>{"visible", "bright"}));
}

TEST(Renderer, MovingObjectsAreDrawnFarthestFirstAndEqualDepthsInListOrder) {
    Renderer& r = renderer();
    MovingObject::resetAll();
    auto near = body("p-near", Vec3d(0, 1e-6, 0), 1000, 0);
    auto far = body("a-far", Vec3d(0, 2e-6, 0), 1000, 0);
    auto planet = body("p-tie", Vec3d(1e-7, 1.5e-6, 0), 1000, 0);
    auto moon = body("m-tie", Vec3d(-1e-7, 1.5e-6, 0), 1000, 0);
    auto comet = body("c-tie", Vec3d(0, 1.5e-6, 1e-7), 1000, 0);
    MovingObject::planets() = {near, planet};
    MovingObject::moons() = {moon};
    MovingObject::asteroids() = {far};
    MovingObject::comets() = {comet};
    r.options = RendererOptions();
    std::vector<std::string> order;
    for (const auto& o : r.sortedMovingObjects(Renderer::passCamera(cameraLookingAt(Vec3d(0, 1, 0)))))
        order.push_back(o->id);
    EXPECT_EQ(order, (std::vector<std::string>{"a-far", "p-tie", "m-tie", "c-tie", "p-near"}));
    MovingObject::resetAll();
}

TEST(Renderer, ConstellationNamesAreUpperCaseOneWordPerLine) {
    Renderer& r = renderer();
    ClutterPrevention::clear();
    auto saved = Constellation::constellations();
    auto c = std::make_shared<Constellation>();
    c->commonName = "Ursa Major";
    c->names = {{"default", "Great Bear"}};
    c->_position = Vec3d(1, 0, 0);
    c->magnitude = 0;
    auto hidden = std::make_shared<Constellation>();
    hidden->names = {{"default", "Behind"}};
    hidden->_position = Vec3d(-1, 0, 0);
    Constellation::constellations() = {c, hidden};
    r.renderConstellationLabels(cameraLookingAt(Vec3d(1, 0, 0)));
    Constellation::constellations() = saved;
    ASSERT_EQ(ClutterPrevention::labels().size(), 1u);
    const auto& label = ClutterPrevention::labels()[0];
    ASSERT_TRUE(label.str);
    EXPECT_EQ(label.str->text, "GREAT\nBEAR");
    EXPECT_FLOAT_EQ(label.priority, 100);
    EXPECT_NEAR(label.rect.x + label.rect.width / 2, 64, 1e-9);
    EXPECT_NEAR(label.rect.y + label.rect.height / 2, 64, 1e-9);
    // Two lines are taller than they are wide per line.
    EXPECT_GT(label.rect.height, 2 * ClutterPrevention::labelSize(attributedText("GREAT", {})).y() - 8);
    ClutterPrevention::clear();
}

TEST(Renderer, OffScreenImageIsTheCameraSizeTimesItsScale) {
    Renderer& r = renderer();
    r.options = RendererOptions();
    MovingObjectRenderer::setImageOptions(r.options, kJ2000);
    Camera c = cameraLookingAt(Vec3d(1, 0, 0), 96);
    c.scaleFactor = 2;
    auto image = r.renderImage(c);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 192);
    EXPECT_EQ(image->height, 192);
    c.screenWidth = std::nan("");
    EXPECT_FALSE(r.renderImage(c));
}

// A body's picture as the object model asks the installed renderer for it: the body in the middle.
TEST(Renderer, PictureOfOneBodyHasItCentred) {
    renderer();
    // The body alone: no stars behind it.
    Star::unloadStars();
    MovingObject::resetAll();
    auto b = body("solo", Vec3d(0.5e-5, 1e-5, 0.2e-5), 3000, -2);
    MovingObject::planets() = {b};
    installPictureRenderer();
    auto picture = b->renderImage(true, Vec2d(64, 64), Vec3d(0, 0, 0), Vec3d(0, 0, 1), kJ2000);
    ObjectScreens::reset();
    MovingObject::resetAll();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 64);
    auto red = [&](int x, int y) { return picture->rgba[std::size_t(y * 64 + x) * 4]; };
    // The lit (ambient) disc: its extent is symmetric about the centre.
    int minX = 64, maxX = -1, minY = 64, maxY = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (red(x, y) > 8) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, 31.5, 1.0);
    EXPECT_NEAR((minY + maxY) / 2.0, 31.5, 1.0);
    EXPECT_LT(red(0, 0), 8);
}

// The camera of a body's picture as the object model asks the installed renderer for it: ten bounding
// radii from the body on the viewpoint's side, 0.24 rad across the picture's shorter side; a model of
// radius 0 is warned about and pictured with 10 degrees from 10,000 km.
TEST(Renderer, PictureFramesTheBodyFromTenRadii) {
    renderer();
    MovingObject::resetAll();
    installPictureRenderer();
    auto installed = ObjectScreens::pictureRenderer();
    std::vector<Camera> cameras;
    ObjectScreens::setPictureRenderer([&](const RenderRequest& request) {
        cameras.push_back(pictureCamera(request));
        return installed(request);
    });
    const Vec3d place(0, 1e-5, 0);
    auto b = body("framed", place, 3000, -2);
    auto flat = body("flat", place, 0, -2);
    MovingObject::planets() = {b};
    const double R = b->metalModel->boundingRadius(b.get(), kJ2000);
    ASSERT_GT(R, 0);
    b->renderImage(true, Vec2d(200, 100), Vec3d(0, -5, 0), Vec3d(0, 0, 1), kJ2000);
    std::ostringstream out;
    Logger::shared().setOutput(&out);
    flat->renderImage(true, Vec2d(100, 100), Vec3d(0, -5, 0), Vec3d(0, 0, 1), kJ2000);
    Logger::shared().setOutput(&std::cerr);
    ObjectScreens::reset();
    MovingObject::resetAll();

    ASSERT_EQ(cameras.size(), 2u);
    const Camera& c = cameras[0];
    EXPECT_NEAR((c.position - place).length(), 10 * R, 1e-18);
    EXPECT_NEAR(c.forward[1], 1, 1e-12);
    EXPECT_NEAR(c.fieldOfView, 0.24 * 2, 1e-12); // 0.24 rad across the shorter side
    EXPECT_EQ(c.zNear, 1);
    EXPECT_EQ(c.zFar, 1e4);

    const Camera& fallback = cameras[1];
    EXPECT_NE(out.str().find("viewRadius of 0: the picture shows"), std::string::npos) << out.str();
    EXPECT_NEAR((fallback.position - place).length(), 1.0570008340246156e-9, 1e-18);
    EXPECT_NEAR(fallback.fieldOfView, 0.17453292519943295, 1e-15);
}

// Pictures the object model asks for come from the shared renderer, the object in the middle.
TEST(Renderer, InstalledPictureRendererAnswersTheObjectModel) {
    renderer();
    MovingObject::resetAll();
    auto b = body("thumb", Vec3d(0.5e-5, 1e-5, 0.2e-5), 3000, -2);
    MovingObject::planets() = {b};
    installPictureRenderer();
    auto picture = b->renderImage(true, Vec2d(48, 32), Vec3d(0, 0, 0), Vec3d(0, 0, 1), kJ2000);
    ObjectScreens::reset();
    MovingObject::resetAll();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 48);
    ASSERT_EQ(picture->height, 32);
    auto red = [&](int x, int y) { return picture->rgba[std::size_t(y * 48 + x) * 4]; };
    // The disc in the middle, only the glow of its point image in the corners, alike on both sides.
    EXPECT_GT(red(24, 16), 4 * red(0, 0));
    EXPECT_NEAR(red(0, 0), red(47, 31), 1);
}

// The sky view shows one date; a picture of the Moon asked for a date years away shows it where it is
// then and as large as its distance then makes it, not where or how large it is on the sky view's date.
TEST(Renderer, PictureOfTheMoonAtAnotherDateIsSizedForThatDate) {
    class SkyAt : public SkyViewState {
    public:
        explicit SkyAt(double jd) : jd_(jd) {}
        double julianDate() const override { return jd_; }
        Vec3d cameraPosition() const override { return Vec3d(); }
        MapMode mapMode() const override { return MapMode::planetarium; }
        bool isAboveHorizon(const Vec3d&) const override { return true; }

    private:
        double jd_;
    };
    renderer();
    MovingObject::resetAll();
    const double skyDate = kJ2000, pictureDate = kJ2000 + 3652.3;
    auto sky = std::make_shared<SkyAt>(skyDate);
    SkyViewState::setShared(sky);
    auto earth = body("earth", Vec3d(0.8e-5, 0.6e-5, 0.1e-5), 6378, 99);
    auto moon = body("moon", Vec3d(), 1737.4, -3);
    moon->parent = earth;
    // Far more eccentric than the real orbit, so that the two dates find it at very different distances.
    moon->orbit = makeOrbit(OrbitCodable::decode(
        json::parse(R"({"className":"OrbitKepler","periapsisEpoch":2451545,"periapsisDistance":0.0012,)"
                    R"("k":8.887692445125634e-10,"eccentricity":0.5,"inclination":0.3})")));
    MovingObject::moons() = {moon};
    MovingObject::updateAllToTime(skyDate); // the sky view's frame
    const Vec3d skyPlace = moon->position();

    const Vec3d eye = earth->position();
    const Vec3d target = moon->positionAtTime(pictureDate);
    const double distance = (target - eye).length(), skyDistance = (skyPlace - eye).length();
    ASSERT_GT(std::max(distance, skyDistance) / std::min(distance, skyDistance), 1.5);
    // Lit from behind the viewer: a full disc.
    auto sun = body("sun", eye - (target - eye).normalized() * 1.58e-5, 696000, 99);
    moon->_illuminator = sun;

    installPictureRenderer();
    RenderRequest request;
    request.sizeInPoints = Vec2d(96, 96);
    request.viewpoint = eye;
    request.target = target;
    request.up = Vec3d(0, 0, 1);
    const double radius = 1737.4 * MovingObject::kLightYearsPerKm;
    request.fieldOfView = 2 * std::atan(radius / distance) * 96 / 40; // a disc 40 pixels across
    request.julianDate = pictureDate;
    request.starLimitingMagnitude = 2;
    auto picture = ObjectScreens::renderPicture(request);
    ObjectScreens::reset();
    const Vec3d afterwards = moon->position();
    SkyViewState::setShared(nullptr);
    MovingObject::resetAll();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 96);

    // The lit disc across the middle row and down the middle column.
    auto red = [&](int x, int y) { return picture->rgba[std::size_t(y * 96 + x) * 4]; };
    int across = 0, down = 0;
    for (int i = 0; i < 96; ++i) {
        across += red(i, 48) > 40 ? 1 : 0;
        down += red(48, i) > 40 ? 1 : 0;
    }
    EXPECT_NEAR(across, 40, 3);
    EXPECT_NEAR(down, 40, 3);
    // The picture leaves the Moon where the sky view placed it.
    EXPECT_EQ(afterwards, skyPlace);
}

// A whole frame from the Earth's neighbourhood: the catalogue's stars where the camera projects them, a
// body drawn over the star behind it, the star walk stopping at its budget and resuming next frame.
TEST(Renderer, WholeFrameDrawsStarsAndBodiesWhereTheCameraProjectsThem) {
    Renderer& r = renderer();
    Star::loadStars();
    ASSERT_TRUE(starDatabase());
    auto betelgeuse = namedStar("betelgeuse"), bellatrix = namedStar("bellatrix");
    ASSERT_TRUE(betelgeuse && bellatrix);
    MovingObject::resetAll();

    Camera camera = cameraLookingAt(betelgeuse->position(), 256, 0.5);
    r.options = RendererOptions();
    r.options.t = kJ2000;
    r.options.timeout = false;
    r.options.horizon = r.options.compassLabelsFlag = false;
    r.options.equatorialGrid = r.options.ecliptic = false;
    r.options.starLabels = r.options.planetLabelsFlag = false;
    const Frame plain = drawFrame(r, camera);
    const Vec2d pb = camera.project(betelgeuse->position()), pl = camera.project(bellatrix->position());
    EXPECT_NEAR(pb[0], 128, 1e-6);
    EXPECT_GT(redAround(plain.image, pb[0], pb[1], 1), 600);
    EXPECT_GT(redAround(plain.image, pl[0], pl[1], 2), 100);
    EXPECT_GT(redAround(plain.image, pb[0], pb[1], 3), redAround(plain.image, pl[0], pl[1], 3));

    // A dim body between the eye and Betelgeuse covers the star; Bellatrix still shines.
    const Vec3d ahead = camera.forward * (20000 * MovingObject::kLightYearsPerKm);
    auto cover = body("cover", camera.position + ahead, 1000, -2);
    cover->color = Vec3f(0.0f, 0.0f, 0.0f);
    MovingObject::planets() = {cover};
    const Frame covered = drawFrame(r, camera);
    MovingObject::resetAll();
    EXPECT_LT(redAround(covered.image, pb[0], pb[1], 1), redAround(plain.image, pb[0], pb[1], 1) / 4);
    EXPECT_GT(redAround(covered.image, pl[0], pl[1], 2), redAround(plain.image, pl[0], pl[1], 2) * 9 / 10);

    // Star labels: Betelgeuse's name is placed below its point.
    r.options.starLabels = true;
    ClutterPrevention::clear();
    r.renderStars(Renderer::passCamera(camera), true, r.options.starLimitingMagnitude);
    bool labelled = false;
    for (const auto& l : ClutterPrevention::labels())
        labelled |= l.str && l.str->text == "Betelgeuse" &&
                    std::abs(l.rect.x + l.rect.width / 2 - 128) < 1e-6 &&
                    std::abs(l.rect.maxY() - (pb[1] - 16)) < 1e-6;
    EXPECT_TRUE(labelled);
    ClutterPrevention::clear();
    clearStarQueues(r);
    Star::unloadStars();
}

TEST(Renderer, StarWalkStopsAtItsBudgetAndResumesInLaterFrames) {
    Renderer& r = renderer();
    Star::loadStars();
    auto db = starDatabase();
    ASSERT_TRUE(db);
    // Every reading of the clock advances it by 10 ms: the budget of 1/45 s is spent after a few loads.
    double now = 100;
    db->setClock([&] { return now += 0.01; });
    r.options = RendererOptions();
    r.options.timeout = true;
    const Camera camera = cameraLookingAt(Vec3d(0, 1, 0), 128, 2);
    auto queued = [&] {
        r.renderStars(camera, false, 6);
        return clearStarQueues(r);
    };
    std::vector<std::size_t> counts;
    std::size_t previous = 0;
    for (int frame = 0; frame < 2000; ++frame) {
        const std::size_t loaded = db->nodesWithObjectsCount() + db->loadedNodeCount();
        counts.push_back(queued());
        if (frame > 0 && db->nodesWithObjectsCount() + db->loadedNodeCount() == loaded &&
            counts.back() == previous)
            break;
        previous = counts.back();
    }
    ASSERT_GE(counts.size(), 3u);
    EXPECT_LT(counts.front(), counts.back()); // the first frame stopped early
    for (std::size_t i = 1; i < counts.size(); ++i)
        EXPECT_GE(counts[i], counts[i - 1]); // each later frame keeps what was loaded and adds more

    // Without the budget the whole view comes at once: the same stars as the settled frames.
    r.options.timeout = false;
    EXPECT_EQ(queued(), counts.back());
    db->setClock(nullptr);
    Star::unloadStars();
}

// Jupiter's thumbnail as the object model asks the installed renderer for it, seen from the Earth: the
// body is framed from ten bounding radii, 0.24 rad across the picture's shorter side (0.36 rad across
// the longer one for 3:2), so its equator spans 2 x 60 x tan(asin(0.1)) / tan(0.18) = 66.3 of the 120
// pixels of the middle row. The picture's options: stars to magnitude 2, no labels, the time budget on.
TEST(Renderer, JupiterThumbnailIsFramedByItsBoundingRadius) {
    renderer();
    MovingObject::resetAll();
    installMetalModelFactory();
    MovingObject::loadPlanets();
    MovingObjectPtr jupiter;
    for (const auto& planet : MovingObject::planets())
        if (planet->name() == "Jupiter") jupiter = planet;
    ASSERT_TRUE(jupiter && jupiter->metalModel && MovingObject::homePlanet());
    const Vec3d earth = MovingObject::homePlanet()->positionAtTime(kJ2000);
    installPictureRenderer();
    auto picture = jupiter->renderImage(true, Vec2d(120, 80), earth, eclipticPole(), kJ2000);
    ObjectScreens::reset();
    const RendererOptions options = Renderer::shared().options; // the renderer pictures are made with
    MovingObject::resetAll();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 120);
    ASSERT_EQ(picture->height, 80);
    EXPECT_EQ(options.starLimitingMagnitude, 2);
    EXPECT_FALSE(options.planetLabelsFlag);
    EXPECT_TRUE(options.timeout);

    // The run of lit pixels through the centre of the middle row.
    auto lit = [&](int x, int y) {
        const unsigned char* p = &picture->rgba[std::size_t(y * 120 + x) * 4];
        return p[0] + p[1] + p[2] > 3 * 12;
    };
    ASSERT_TRUE(lit(60, 40));
    int left = 60, right = 60;
    while (left > 0 && lit(left - 1, 40))
        --left;
    while (right < 119 && lit(right + 1, 40))
        ++right;
    const double expected = 2 * 60 * std::tan(std::asin(0.1)) / std::tan(0.18);
    EXPECT_NEAR(right - left + 1, expected, 2.5);
    EXPECT_NEAR((left + right) / 2.0, 59.5, 1.5);
}

// The star catalogue for one test: pictures drawn by later tests show no stars of this one.
struct LoadedStars {
    LoadedStars() { Star::loadStars(); }
    ~LoadedStars() { Star::unloadStars(); }
    LoadedStars(const LoadedStars&) = delete;
    LoadedStars& operator=(const LoadedStars&) = delete;
};

// Pictures of objects whose size is unknown get a finite camera: a body without a model and a model of
// radius 0 are framed with 10 degrees from 10,000 km; a catalogue star without a radius with 2 degrees
// from the viewpoint.
TEST(Renderer, PicturesOfObjectsWithoutARadiusHaveFiniteCameras) {
    renderer();
    const LoadedStars loaded; // the catalogue goes again after the test, whatever it asserted
    ASSERT_TRUE(starDatabase());
    MovingObject::resetAll();
    installPictureRenderer();
    auto installed = ObjectScreens::pictureRenderer();
    std::vector<RenderRequest> requests;
    ObjectScreens::setPictureRenderer([&](const RenderRequest& request) {
        requests.push_back(request);
        return installed(request);
    });
    auto finite = [](const Vec3d& v) {
        return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
    };

    auto star = namedStar("bellatrix");
    ASSERT_TRUE(star);
    const float radius = star->radius_;
    star->radius_ = 0;
    auto starPicture = star->renderImage(true, Vec2d(64, 64), Vec3d(), Vec3d(0, 0, 1), kJ2000);
    star->radius_ = radius;

    auto bare = std::make_shared<MovingObject>();
    bare->names = std::map<std::string, std::string>{{"default", "bare"}};
    bare->_position = Vec3d(1e-5, 0, 0);
    auto barePicture = bare->renderImage(true, Vec2d(64, 64), Vec3d(), Vec3d(0, 0, 1), kJ2000);

    auto flat = body("flat", Vec3d(0, 1e-5, 0), 0, -2);
    MovingObject::planets() = {flat};
    auto flatPicture = flat->renderImage(true, Vec2d(64, 64), flat->position(), Vec3d(0, 0, 1), kJ2000);
    ObjectScreens::reset();
    MovingObject::resetAll();

    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_TRUE(finite(request.viewpoint) && finite(request.target) && finite(request.up));
        EXPECT_TRUE(std::isfinite(request.starLimitingMagnitude));
    }
    // The star from the viewpoint in a field of 2 degrees, its own sprite as in a thumbnail.
    EXPECT_EQ(requests[0].viewpoint, Vec3d());
    EXPECT_DOUBLE_EQ(requests[0].fieldOfView, 0.03490658503988659);
    EXPECT_EQ(requests[0].subjectStar, star->starIndex());
    EXPECT_EQ(requests[0].subjectScale, 1);
    for (std::size_t i : {1, 2}) {
        EXPECT_DOUBLE_EQ(requests[i].fieldOfView, 0.17453292519943295);
        EXPECT_EQ(requests[i].subjectStar, -1);
    }
    for (std::size_t i : {1, 2})
        EXPECT_NEAR((requests[i].viewpoint - requests[i].target).length(), 1.0570008340246156e-9, 1e-13);
    for (const auto& picture : {starPicture, barePicture, flatPicture}) {
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 64);
        EXPECT_EQ(picture->rgba.size(), 64u * 64u * 4u);
    }
    // The star itself in the middle of its picture.
    auto red = [&](int x, int y) { return starPicture->rgba[std::size_t(y * 64 + x) * 4]; };
    EXPECT_GT(red(32, 32) + red(31, 31), red(0, 0));
}

// Catalogue stars without a radius, pictured as the lists and the details screen picture them (from the
// Earth, moved closer): the star's sprite at its own magnitude in the middle of a dark sky, not a field
// of white. mu Sgr (V 3.84), P Cyg (4.77) and theta1 Ori (4.98).
TEST(Renderer, PicturesOfStarsWithoutARadiusShowTheStarInADarkSky) {
    renderer();
    const LoadedStars loaded; // the catalogue goes again after the test, whatever it asserted
    ASSERT_TRUE(starDatabase());
    MovingObject::resetAll();
    installPictureRenderer();
    auto starOf = [](const std::string& bayer, const std::string& constellation) -> StarPtr {
        auto c = starDatabase()->db()->execute(
            "select object_id from bayer_flamsteed where bayer = ? and constellation = ? order by object_id",
            {bayer, constellation});
        auto row = c->next();
        return row ? Star::getObject(*row->int64AtColumn(0)) : nullptr;
    };
    // The Earth's place at J2000.0 (1 AU from the Sun towards the Sun's longitude 280 degrees + 180).
    const Vec3d earth(-0.1771 * 1.581250740982066e-5, 0.8873 * 1.581250740982066e-5,
                      0.3848 * 1.581250740982066e-5);
    const std::pair<const char*, const char*> stars[] = {
        {"μ", "Sagittarii"}, {"P", "Cygni"}, {"θ1", "Orionis"}};
    for (const auto& [bayer, constellation] : stars) {
        SCOPED_TRACE(std::string(bayer) + " " + constellation);
        StarPtr star = starOf(bayer, constellation);
        ASSERT_TRUE(star);
        ASSERT_FALSE(star->_radius() > 0 && star->_radius() < std::numeric_limits<float>::max());
        for (double size : {96.0, 640.0}) {
            auto picture = star->renderImage(true, Vec2d(size, size), earth, Vec3d(0, 0, 1), kJ2000);
            ASSERT_TRUE(picture);
            const int w = picture->width, h = picture->height;
            ASSERT_GT(w, 0);
            auto luminance = [&](int x, int y) {
                const std::uint8_t* p =
                    &picture->rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
                return (int(p[0]) + int(p[1]) + int(p[2])) / 3;
            };
            int centre = 0;
            for (int y = h / 2 - 2; y <= h / 2 + 1; ++y)
                for (int x = w / 2 - 2; x <= w / 2 + 1; ++x)
                    centre = std::max(centre, luminance(x, y));
            double sum = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    sum += luminance(x, y);
            const double mean = sum / (double(w) * h);
            EXPECT_GT(centre, 150) << size;
            EXPECT_LT(mean, 20) << size;
        }
    }
    ObjectScreens::reset();
    MovingObject::resetAll();
}

TEST(Renderer, StarsReadAheadForAViewLeaveNothingForItsFirstTimedWalk) {
    Renderer& r = renderer();
    Star::loadStars();
    auto db = starDatabase();
    ASSERT_TRUE(db);
    r.options = RendererOptions();
    r.options.timeout = true;
    const Camera camera = cameraLookingAt(Vec3d(0, 1, 0), 128, 2);
    auto queued = [&](const Camera& c) {
        r.renderStars(c, false, 6);
        return clearStarQueues(r);
    };
    SkyReadAhead::start(camera, 6, 6);
    SkyReadAhead::wait();
    const std::size_t loaded = db->loadedNodeCount();
    EXPECT_GT(loaded, 1u);

    // A clock that spends the whole budget at the first load: the timed walk of the first frame still
    // draws the whole view, because it has nothing left to load.
    double now = 100;
    db->setClock([&] { return now += 1.0; });
    const std::size_t timed = queued(camera);
    EXPECT_FALSE(db->leftNodesForLater());
    EXPECT_EQ(db->loadedNodeCount(), loaded);
    EXPECT_GT(timed, 0u);
    r.options.timeout = false;
    EXPECT_EQ(queued(camera), timed);

    // A view the read-ahead did not cover is left to later frames under the same clock.
    r.options.timeout = true;
    queued(cameraLookingAt(Vec3d(0, -1, 0), 128, 2));
    EXPECT_TRUE(db->leftNodesForLater());
    db->setClock(nullptr);
    Star::unloadStars();
}

// The area two discs share: apart, one inside the other, and two equal discs each through the other's
// centre (R^2 (2 pi / 3 - sqrt(3) / 2)).
TEST(Renderer, DiscOverlap) {
    struct Case {
        double R, r, s, area;
    } const cases[] = {
        {1, 1, 2.5, 0},
        {1, 0.5, 0.2, std::numbers::pi * 0.25},
        {0.5, 1, 0.2, std::numbers::pi * 0.25},
        {1, 1, 1, 2 * std::numbers::pi / 3 - std::sqrt(3.0) / 2},
        {1, 1, 0, std::numbers::pi},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Renderer::discOverlap(c.R, c.r, c.s), c.area, 1e-12) << c.R << " " << c.r << " " << c.s;
}

// A disc's drawn radius is the one the camera's perspective gives it, at the centre of a wide view and
// off it: the projection of a point on its edge across the line from the centre.
TEST(Renderer, ProjectedDiscRadiusFollowsThePerspective) {
    Camera camera = cameraLookingAt(Vec3d(0, 1, 0), 800, 1.5);
    camera.scaleFactor = 2;
    camera.updateMatrices();
    const double angle = 0.01;
    for (double off : {0.0, 0.4}) {
        const Vec3d towards(std::sin(off), std::cos(off), 0);
        const Vec3d edge = Vec3d(towards[0], towards[1], std::tan(angle));
        const double projected =
            (camera.project(edge) - camera.project(towards)).length() / camera.scaleFactor;
        EXPECT_NEAR(Renderer::projectedRadius(angle, towards, camera), projected, 0.01 * projected) << off;
    }
}
