// The total solar eclipse of 2027 August 2 from Luxor as the sky view draws it: the Sun's disc and the
// Moon's at the places and sizes the frame gives them agree with the eclipse search's contacts, and a
// frame zoomed on the Sun shows its uncovered part before totality.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "AppTestSupport.h"
#include "GuiApplication.h"
#include "TestSupport.h"
#include "astro/ObserverPosition.h"
#include "events/SolarEclipseScheduler.h"
#include "gpu/HeadlessContext.h"
#include "platform/Settings.h"
#include "render/GpuGlobals.h"
#include "render/MetalTextures.h"
#include "render/MovingObjectRenderer.h"
#include "render/RenderContext.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "render/models/MakeMetalModel.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr double kSecond = 1.0 / 86400;
// 2027 August 2, 0h UT.
constexpr double kAugust2 = 2461619.5;

std::shared_ptr<gpu::Texture> blackTexture() {
    auto texture = metalDevice().makeTexture(
        gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba8Unorm, 8, 8, false));
    std::vector<std::uint8_t> bytes(8 * 8 * 4, 0);
    texture->replaceRegion(0, 0, 8, 8, 0, 0, bytes.data());
    return texture;
}

// The built-in stars, planets with their models and moons, and a black sky and ground in place of the
// bundle's pictures; all of it gone again afterwards.
class LuxorEclipse : public ::testing::Test {
protected:
    void SetUp() override {
        gpu::HeadlessContext::shared();
        setCurrentColorPixelFormat(gpu::PixelFormat::rgba8Unorm);
        ensureGuiApplication();
        // Whatever an earlier test or frame left under these names gives way (the cache loads the
        // bundle's pictures again when asked).
        for (const char* key : {"milkyWay", "horizon"}) {
            textureCache().removeObjectForKey(key);
            textureCache().objectForKey(key, [] { return blackTexture(); });
            primed.push_back(key);
        }
        hadModelFactory = MetalModel::hasFactory();
        installMetalModelFactory();
        Star::loadStars();
        MovingObject::resetAll();
        MovingObject::loadPlanets();
        MovingObject::loadMoons();
        luxor = std::make_shared<Location>(25.6872 * kDeg, 32.6396 * kDeg, MovingObject::homePlanet());
        luxor->useLocationManager = false;
        Location::setCurrent(luxor);
    }
    void TearDown() override {
        Star::unloadStars();
        MovingObject::resetAll();
        if (!hadModelFactory) MetalModel::setFactory(nullptr);
        for (const auto& key : primed)
            textureCache().removeObjectForKey(key);
    }

    // The sky view at t, looking at the Sun with a field of `fov` radians.
    void viewSunAt(double t, double fov) {
        f.sky->setNowFlag(false);
        f.sky->setJulianDate(t);
        f.sky->trackingFlag = false;
        f.sky->starLabelsFlag = f.sky->constellationLabelsFlag = f.sky->planetLabelsFlag = false;
        const Vec3d toSun = Star::getSun()->position() - observerPositionAtTime(*luxor, t);
        const Vec2d sun = luxor->horizontalCoordinates(toSun, t);
        f.sky->azimuth = sun[0];
        f.sky->altitude = sun[1];
        f.sky->camera.fieldOfView = fov;
    }

    TempHome home;
    ControllerFixture f;
    std::shared_ptr<Location> luxor;
    std::vector<std::string> primed;
    bool hadModelFactory = false;
};

// The discs as the frame draws them (radians): the Sun's disc and centre, the Moon at the place the
// frame draws it with its model's radius, seen from the sky view's camera.
struct DrawnDiscs {
    double separation, sun, moon;
    bool sunCovered() const { return separation + sun <= moon; }
};

DrawnDiscs drawnAt(SkyViewController& sky, double t) {
    sky.setJulianDate(t);
    sky.update();
    const Camera camera = sky.drawingCamera();
    const StarPtr sun = Star::getSun();
    MovingObject& moon = *MovingObject::moon();
    const Vec3d toSun = sun->position() - camera.position;
    const Vec3d toMoon = MovingObjectRenderer::drawnPosition(moon, camera.position, t) - camera.position;
    DrawnDiscs d;
    d.separation = std::acos(std::clamp(toSun.normalized().dot(toMoon.normalized()), -1.0, 1.0));
    d.sun = Renderer::starDiscRadius(*sun, camera.position);
    d.moon = std::asin(moon.metalModel->boundingRadius(&moon, t) / toMoon.length());
    return d;
}

} // namespace

// Totality from second to third contact as the search gives them, and the Sun's edge in view a few
// seconds outside them.
TEST_F(LuxorEclipse, DrawnDiscsCoverTheSunBetweenTheSearchedContacts) {
    const auto newMoon = SolarEclipseScheduler::newMoonFrom(kAugust2);
    ASSERT_TRUE(newMoon);
    const auto eclipse = SolarEclipseScheduler::localCircumstances(*luxor, *newMoon);
    ASSERT_TRUE(eclipse);
    ASSERT_EQ(eclipse->type, SolarEclipse::Class::total);
    // Totality lasts some 6 min 20 s at Luxor, around 10:05 UT.
    EXPECT_NEAR(eclipse->tMax, kAugust2 + 10.1 / 24, 10.0 / 1440);
    EXPECT_NEAR((eclipse->t3 - eclipse->t2) / kSecond, 382, 15);

    f.sky->setNowFlag(false);
    f.sky->trackingFlag = false;
    ASSERT_TRUE(MovingObject::moon()->metalModel);
    struct Moment {
        double t;
        bool covered;
        const char* what;
    };
    const Moment moments[] = {
        {eclipse->t2 - 68 * kSecond, false, "68 s before second contact"},
        {eclipse->t2 - 3 * kSecond, false, "3 s before second contact"},
        {eclipse->t2 + 3 * kSecond, true, "3 s after second contact"},
        {eclipse->tMax, true, "greatest eclipse"},
        {eclipse->t3 - 3 * kSecond, true, "3 s before third contact"},
        {eclipse->t3 + 3 * kSecond, false, "3 s after third contact"},
    };
    for (const Moment& m : moments) {
        const DrawnDiscs d = drawnAt(*f.sky, m.t);
        EXPECT_EQ(d.sunCovered(), m.covered)
            << m.what << ": separation " << d.separation / kDeg * 3600 << "\", Sun " << d.sun / kDeg * 3600
            << "\", Moon " << d.moon / kDeg * 3600 << "\"";
        // The Sun as large as the search has it (695,700 km), the Moon where the search sees it.
        const SolarEclipseScheduler::Discs searched = SolarEclipseScheduler::sunMoonDiscs(*luxor, m.t);
        EXPECT_NEAR(d.sun, searched.sunRadius, 1e-9) << m.what;
        EXPECT_NEAR(d.separation, searched.separation, 0.05 / 3600 * kDeg) << m.what;
    }
}

// A quarter of an hour before second contact a frame 1.5 degrees wide shows the uncovered crescent of
// the Sun beside the Moon's dark disc, in the Sun's glare; at greatest eclipse the Moon's disc holds the
// Sun's and the glare is gone.
TEST_F(LuxorEclipse, FrameZoomedOnTheSunShowsItsCrescentBeforeTotality) {
    const auto newMoon = SolarEclipseScheduler::newMoonFrom(kAugust2);
    ASSERT_TRUE(newMoon);
    const auto eclipse = SolarEclipseScheduler::localCircumstances(*luxor, *newMoon);
    ASSERT_TRUE(eclipse);

    OffscreenView view;
    view.boundsSize = Vec2d(240, 240);
    view.contentScaleFactor = 1;
    f.sky->metalView = &view;
    f.sky->loadSettings();
    f.sky->setupMetal();
    f.sky->startAnimation();
    // Every star of the view in the first frame, the Sun's node included, as a snapshot has them.
    struct ScreenshotMode {
        bool saved = screenshotMode;
        ScreenshotMode() { screenshotMode = true; }
        ~ScreenshotMode() { screenshotMode = saved; }
    } wholeWalk;

    // The pixels of the Sun's disc outside the Moon's (both as the frame places them, a pixel and a half
    // in from either edge), how many of them are bright, and the glare round the Moon.
    struct Crescent {
        int pixels = 0, bright = 0;
        // The mean grey level (the least of the three channels) beyond the Moon's edge, out to three Sun
        // radii: the Sun's glare.
        double glare = 0;
    };
    auto crescentAt = [&](double t) {
        viewSunAt(t, 1.5 * kDeg);
        f.sky->drawInMTKView(view);
        const Camera camera = f.sky->drawingCamera();
        const double pixel = camera.fieldOfView / std::max(camera.screenWidth, camera.screenHeight);
        const StarPtr sun = Star::getSun();
        MovingObject& moon = *MovingObject::moon();
        const Vec3d moonAt = MovingObjectRenderer::drawnPosition(moon, camera.position, t);
        const Vec2d sunCentre = camera.project(sun->position()), moonCentre = camera.project(moonAt);
        const double sunRadius = Renderer::starDiscRadius(*sun, camera.position) / pixel;
        const double moonRadius =
            std::asin(moon.metalModel->boundingRadius(&moon, t) / (moonAt - camera.position).length()) /
            pixel;
        Crescent c;
        int around = 0;
        for (int y = 0; y < view.image.height; ++y)
            for (int x = 0; x < view.image.width; ++x) {
                const Vec2d at(x + 0.5, view.image.height - 1 - y + 0.5);
                const std::uint8_t* p = view.image.pixel(x, y);
                const bool bright = std::min({p[0], p[1], p[2]}) > 200;
                if ((at - moonCentre).length() > moonRadius + 2 &&
                    (at - sunCentre).length() < 3 * sunRadius) {
                    c.glare += std::min({p[0], p[1], p[2]});
                    ++around;
                }
                if ((at - sunCentre).length() > sunRadius - 1.5 ||
                    (at - moonCentre).length() < moonRadius + 1.5)
                    continue;
                ++c.pixels;
                if (bright) ++c.bright;
            }
        c.glare /= std::max(around, 1);
        return c;
    };
    // The crescent is some 350 arcseconds (15 pixels) wide at its middle, and the Sun's disc shows all of
    // it, not only the rays of its glow.
    const Crescent before = crescentAt(eclipse->t2 - 900 * kSecond);
    EXPECT_GT(before.pixels, 300);
    EXPECT_EQ(before.bright, before.pixels);
    EXPECT_GT(before.glare, 90);
    // In totality nothing of the Sun shows: neither its disc nor its glare round the Moon.
    const Crescent total = crescentAt(eclipse->tMax);
    EXPECT_EQ(total.pixels, 0);
    EXPECT_LT(total.glare, 60);
}
