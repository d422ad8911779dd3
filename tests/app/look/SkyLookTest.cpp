// The sky as a newcomer first sees it: whole frames of the sky view at 1920 x 1080 with the real
// catalogues, textures and labels, at the scale of a 24-inch 1080p monitor. Bright stars must read as
// bright, faint ones as points, colours must show, labels must leave the stars they name alone, and each
// scene must stay close to its committed reference picture.
//
// ORVELLA_LOOK_DIR=folder writes every drawn frame there; ORVELLA_UPDATE_LOOK_REFERENCES=1 rewrites the
// references in tests/fixtures/look/ from the frames drawn (then check them by eye).

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "AppTestSupport.h"
#include "GuiApplication.h"
#include "TestSupport.h"
#include "app/SkyViewScale.h"
#include "catalog/Cursor.h"
#include "catalog/DSOSprite.h"
#include "catalog/StarDatabase.h"
#include "gpu/HeadlessContext.h"
#include "platform/Settings.h"
#include "platform/Styles.h"
#include "render/GpuGlobals.h"
#include "render/MetalTextures.h"
#include "render/MovingObjectRenderer.h"
#include "render/RenderContext.h"
#include "render/models/MakeMetalModel.h"
#include "sky/Constellation.h"
#include "sky/DeepSkyObject.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr int kWidth = 1920, kHeight = 1080;

StarPtr namedStar(const std::string& word) {
    auto c =
        starDatabase()->db()->execute("select object_id from search_index where word like ?", {word + "%"});
    auto row = c->next();
    return row ? Star::getObject(*row->int64AtColumn(0)) : nullptr;
}

// A place, a moment and a view direction.
struct Scene {
    std::string name;
    double latitude = 0, longitude = 0; // degrees, east positive
    double julianDate = 0;
    double fieldOfView = 60; // degrees across the width
    bool labels = true;
};

// The sky view drawing one scene into an off-screen 1920 x 1080 target.
class LookFrame {
public:
    explicit LookFrame(const Scene& scene) {
        const double scale = skyViewScale(kDefaultPixelsPerInch, kDefaultDiagonalInches);
        setMainScreenScale(scale);
        view.contentScaleFactor = scale;
        view.boundsSize = Vec2d(kWidth / scale, kHeight / scale);
        f.sky->metalView = &view;
        auto location = Location::current();
        location->setWithLongitude(scene.longitude * kDeg, scene.latitude * kDeg);
        location->parent = MovingObject::homePlanet();
        f.sky->loadSettings();
        f.sky->setNowFlag(false);
        f.sky->setJulianDate(scene.julianDate);
        f.sky->trackingFlag = false;
        f.sky->starLabelsFlag = f.sky->constellationLabelsFlag = f.sky->planetLabelsFlag = scene.labels;
        f.sky->camera.fieldOfView = scene.fieldOfView * kDeg;
        name_ = scene.name;
    }
    ~LookFrame() {
        setMainScreenScale(1);
        screenshotMode = false;
    }

    // Turns the view to the direction (scene coordinates, from the observer) and draws.
    const gpu::Image& drawTowards(const Vec3d& direction) {
        const Vec2d h = Location::current()->horizontalCoordinates(direction, f.sky->julianDate());
        f.sky->azimuth = h[0];
        f.sky->altitude = h[1];
        if (!f.sky->renderer) f.sky->setupMetal();
        // Every star the frame wants, without the interactive loading budget.
        screenshotMode = true;
        f.sky->startAnimation();
        // Labels settle over a few frames.
        for (int i = 0; i < 3; ++i)
            f.sky->drawInMTKView(view);
        f.sky->stopAnimation();
        // Read-back alpha is whatever the passes blended; the picture of the sky is opaque.
        for (std::size_t i = 3; i < view.image.rgba.size(); i += 4)
            view.image.rgba[i] = 255;
        if (const char* dir = std::getenv("ORVELLA_LOOK_DIR"))
            view.image.writePng(std::filesystem::path(dir) / (name_ + ".png"));
        return view.image;
    }

    // The pixel position (x right, y down from the top-left) of a scene position.
    Vec2d pixelOf(const Vec3d& position) const {
        const Vec2d p = f.sky->drawingCamera().project(position);
        return Vec2d(p[0], kHeight - p[1]);
    }
    // The observer's scene position at the scene's moment.
    Vec3d observer() const {
        auto location = Location::current();
        const double t = f.sky->julianDate();
        return location->positionAtTime(t) + location->parent->positionAtTime(t);
    }
    double julianDate() const { return f.sky->julianDate(); }

    ControllerFixture f;
    OffscreenView view;

private:
    std::string name_;
};

int level(const gpu::Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    const std::uint8_t* p = image.pixel(x, y);
    return std::max({p[0], p[1], p[2]});
}

// The given fraction (0..1) of the sorted brightness of the pixels in the ring r0 <= r < r1 around (x, y).
int ringLevel(const gpu::Image& image, double x, double y, double r0, double r1, double fraction) {
    std::vector<int> levels;
    for (int j = int(y - r1); j <= int(y + r1); ++j)
        for (int i = int(x - r1); i <= int(x + r1); ++i) {
            const double r = std::hypot(i + 0.5 - x, j + 0.5 - y);
            if (r >= r0 && r < r1 && i >= 0 && j >= 0 && i < image.width && j < image.height)
                levels.push_back(level(image, i, j));
        }
    if (levels.empty()) return 0;
    std::sort(levels.begin(), levels.end());
    return levels[std::size_t(fraction * double(levels.size() - 1))];
}

// The mean colour of the ring r0 <= r < r1 around (x, y).
Vec3d ringColour(const gpu::Image& image, double x, double y, double r0, double r1) {
    Vec3d sum(0, 0, 0);
    int n = 0;
    for (int j = int(y - r1); j <= int(y + r1); ++j)
        for (int i = int(x - r1); i <= int(x + r1); ++i) {
            const double r = std::hypot(i + 0.5 - x, j + 0.5 - y);
            if (r < r0 || r >= r1 || i < 0 || j < 0 || i >= image.width || j >= image.height) continue;
            const std::uint8_t* p = image.pixel(i, j);
            sum = sum + Vec3d(p[0], p[1], p[2]);
            ++n;
        }
    return n ? sum * (1.0 / n) : sum;
}

// The width of the run of pixels at or above `threshold` through the brightest pixel near (x, y),
// the smaller of the horizontal and the vertical run.
int coreWidth(const gpu::Image& image, double x, double y, int threshold) {
    int bx = int(x), by = int(y), best = -1;
    for (int j = int(y) - 2; j <= int(y) + 2; ++j)
        for (int i = int(x) - 2; i <= int(x) + 2; ++i)
            if (level(image, i, j) > best) best = level(image, i, j), bx = i, by = j;
    if (best < threshold) return 0;
    auto run = [&](int dx, int dy) {
        int n = 0;
        while (level(image, bx + dx * (n + 1), by + dy * (n + 1)) >= threshold)
            ++n;
        return n;
    };
    return std::min(1 + run(1, 0) + run(-1, 0), 1 + run(0, 1) + run(0, -1));
}

// Stars brighter than the magnitude whose light falls inside the frame, with their pixel positions.
std::vector<std::pair<StarPtr, Vec2d>> starsInView(const LookFrame& frame, double brighterThan) {
    std::vector<std::pair<StarPtr, Vec2d>> result;
    auto c = starDatabase()->db()->execute("select object_id from objects where v_mag < ? and object_id != 0",
                                           {brighterThan});
    while (auto row = c->next()) {
        StarPtr star = Star::getObject(*row->int64AtColumn(0));
        if (!star) continue;
        const Vec3d r = star->position() - frame.observer();
        const Vec3d forward = frame.f.sky->drawingCamera().forward;
        if (r.dot(forward) <= 0) continue;
        const Vec2d p = frame.pixelOf(star->position());
        if (p[0] < 20 || p[1] < 20 || p[0] > kWidth - 20 || p[1] > kHeight - 20) continue;
        // Above the horizon only: the ground hides the rest.
        if (Location::current()->horizontalCoordinates(r, frame.julianDate())[1] < 2 * kDeg) continue;
        result.emplace_back(star, p);
    }
    return result;
}

// The picture averaged over blocks of n x n pixels, per channel.
std::vector<double> blocks(const gpu::Image& image, int n) {
    const int bw = image.width / n, bh = image.height / n;
    std::vector<double> out(std::size_t(bw * bh * 3), 0.0);
    for (int y = 0; y < bh * n; ++y)
        for (int x = 0; x < bw * n; ++x)
            for (int c = 0; c < 3; ++c)
                out[std::size_t(((y / n) * bw + x / n) * 3 + c)] += image.pixel(x, y)[c] / double(n * n);
    return out;
}

// Compares the frame with its reference picture in 8 x 8 blocks: the mean difference and the share of
// blocks that differ clearly must stay small, so a change that spoils the look fails while driver
// rounding does not.
void expectLooksLikeReference(const gpu::Image& image, const std::string& name) {
    const std::filesystem::path path = fixturePath("look/" + name + ".png");
    if (std::getenv("ORVELLA_UPDATE_LOOK_REFERENCES")) {
        std::filesystem::create_directories(path.parent_path());
        image.writePng(path);
    }
    const gpu::Image reference = gpu::Image::read(path);
    ASSERT_EQ(reference.width, image.width);
    ASSERT_EQ(reference.height, image.height);
    const std::vector<double> a = blocks(image, 8), b = blocks(reference, 8);
    double sum = 0;
    std::size_t clear = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = std::abs(a[i] - b[i]);
        sum += d;
        if (d > 24) ++clear;
    }
    EXPECT_LT(sum / double(a.size()), 1.0) << name;
    EXPECT_LT(double(clear) / double(a.size()), 0.002) << name;
}

class SkyLook : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gpu::HeadlessContext::shared();
        setCurrentColorPixelFormat(gpu::PixelFormat::rgba8Unorm);
        ensureGuiApplication();
        Styles::setup();
        Constellation::loadSettings();
        Constellation::loadConstellations();
        Star::loadStars();
        DeepSkyObject::loadObjects();
        DSOSprite::load_sprites();
        // Bodies carry their 3D models only when the factory is there before they are built.
        installMetalModelFactory();
        MovingObject::loadPlanets();
        MovingObject::loadMoons();
    }
    static void TearDownTestSuite() {
        Star::unloadStars();
        MovingObject::resetAll();
        Constellation::reset();
    }
    TempHome home;
};

// Orion on a January evening from 45 degrees north, the belt in the middle of a 60-degree view.
Scene orion() {
    return {"orion", 45, 0, 2460325.375, 60, true};
}

} // namespace

TEST_F(SkyLook, OrionsBrightStarsHaveCoresHalosAndTheirColours) {
    ASSERT_TRUE(starDatabase());
    LookFrame frame(orion());
    const StarPtr alnilam = namedStar("alnilam"), betelgeuse = namedStar("betelgeuse"),
                  rigel = namedStar("rigel");
    ASSERT_TRUE(alnilam && betelgeuse && rigel);
    const gpu::Image image = frame.drawTowards(alnilam->position() - frame.observer());
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);

    const auto bright = starsInView(frame, 1.0);
    ASSERT_GE(bright.size(), 2u); // Betelgeuse and Rigel
    for (const auto& [star, p] : bright) {
        const int core = coreWidth(image, p[0], p[1], 230);
        EXPECT_GE(core, 4) << star->name() << " at " << p[0] << ", " << p[1];
        // A halo: clearly lit just outside the core, fading outwards to the sky.
        const double r = core / 2.0;
        const int near = ringLevel(image, p[0], p[1], r + 1, r + 4, 0.5);
        const int sky = ringLevel(image, p[0], p[1], 60, 80, 0.2);
        EXPECT_GT(near, sky + 40) << star->name();
        EXPECT_LT(near, 250) << star->name() << ": no soft edge";
    }

    const auto visible = starsInView(frame, 4.0);
    EXPECT_GT(visible.size(), 25u);
    for (const auto& [star, p] : visible) {
        int peak = 0;
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i)
                peak = std::max(peak, level(image, int(p[0]) + i, int(p[1]) + j));
        const int around = ringLevel(image, p[0], p[1], 12, 18, 0.2);
        EXPECT_GT(peak, around + 40) << star->name() << " at " << p[0] << ", " << p[1];
    }

    // Betelgeuse is orange, Rigel blue-white: the light their halos add to the sky around them.
    auto haloColour = [&](const StarPtr& star) {
        const Vec2d p = frame.pixelOf(star->position());
        return ringColour(image, p[0], p[1], 5, 10) - ringColour(image, p[0], p[1], 30, 40);
    };
    const Vec3d b = haloColour(betelgeuse), r = haloColour(rigel);
    EXPECT_GT(b[0], 1.4 * b[2]) << "Betelgeuse " << b[0] << " " << b[1] << " " << b[2];
    EXPECT_GT(b[0], 1.15 * b[1]) << "Betelgeuse " << b[0] << " " << b[1] << " " << b[2];
    EXPECT_GT(r[2], 1.1 * r[0]) << "Rigel " << r[0] << " " << r[1] << " " << r[2];
    EXPECT_GT(r[1], 0.8 * r[2]) << "Rigel " << r[0] << " " << r[1] << " " << r[2];

    expectLooksLikeReference(image, "orion");
}

TEST_F(SkyLook, LabelsLeaveTheStarsTheyNameUncovered) {
    ASSERT_TRUE(starDatabase());
    const StarPtr alnilam = namedStar("alnilam");
    ASSERT_TRUE(alnilam);
    Scene plain = orion();
    plain.name = "orion-without-labels";
    plain.labels = false;
    gpu::Image without;
    {
        LookFrame frame(plain);
        without = frame.drawTowards(alnilam->position() - frame.observer());
    }
    LookFrame frame(orion());
    const gpu::Image with = frame.drawTowards(alnilam->position() - frame.observer());
    // Every star that can carry a label: its core and inner halo look the same with labels as without.
    int compared = 0;
    for (const auto& [star, p] : starsInView(frame, 2.5)) {
        int covered = 0;
        for (int j = -5; j <= 5; ++j)
            for (int i = -5; i <= 5; ++i) {
                const int x = int(p[0]) + i, y = int(p[1]) + j;
                if (std::abs(level(with, x, y) - level(without, x, y)) > 8) ++covered;
            }
        EXPECT_EQ(covered, 0) << star->name() << " at " << p[0] << ", " << p[1];
        ++compared;
    }
    EXPECT_GT(compared, 5);
}

TEST_F(SkyLook, TheSouthernMilkyWayFromChile) {
    // Cerro Pachon, a May night: Crux and Carina high in the south, the Milky Way across the view.
    Scene scene{"southern-milky-way", -30.24, -70.74, 2460446.625, 60, true};
    LookFrame frame(scene);
    const StarPtr acrux = namedStar("acrux");
    ASSERT_TRUE(acrux);
    const gpu::Image image = frame.drawTowards(acrux->position() - frame.observer());
    expectLooksLikeReference(image, "southern-milky-way");
}

TEST_F(SkyLook, TheMoonAndAPlanetCloseUp) {
    const MovingObjectPtr& moon = MovingObject::moon();
    ASSERT_TRUE(moon);
    // The first-quarter Moon in a March evening sky over 45 degrees north, then Jupiter low in the west.
    Scene scene{"moon", 45, 0, 2460387.29, 2.5, true};
    {
        LookFrame frame(scene);
        MovingObject::updateAllToTime(scene.julianDate);
        const gpu::Image image =
            frame.drawTowards(MovingObjectRenderer::drawnPosition(*moon, frame.observer(), scene.julianDate) -
                              frame.observer());
        expectLooksLikeReference(image, "moon");
    }
    MovingObjectPtr jupiter;
    for (const auto& p : MovingObject::planets())
        if (p->name() == "Jupiter") jupiter = p;
    ASSERT_TRUE(jupiter);
    Scene planet{"jupiter", 45, 0, 2460387.29, 0.05, true};
    LookFrame frame(planet);
    MovingObject::updateAllToTime(planet.julianDate);
    // Aimed where the frame draws it: some 10 arcseconds behind its place, as its light left it.
    const gpu::Image image =
        frame.drawTowards(MovingObjectRenderer::drawnPosition(*jupiter, frame.observer(), planet.julianDate) -
                          frame.observer());
    expectLooksLikeReference(image, "jupiter");
}
