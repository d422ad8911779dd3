// The built-in planet and moon models, comet sprites, deep-sky symbols and sky backgrounds, drawn by
// the real renderer through the headless context from the files in resources/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SkyRenderSupport.h"
#include "astro/Astronomy.h"
#include "astro/Location.h"
#include "foundation/Bundle.h"
#include "foundation/FileUtil.h"
#include "foundation/Logger.h"
#include "render/MovingObjectRenderer.h"
#include "render/Renderer.h"
#include "render/SkyboxRenderer.h"
#include "render/models/MakeMetalModel.h"
#include "render/models/MetalModelDrawArguments.h"
#include "render/models/MetalModelGroup.h"
#include "sky/DeepSkyObject.h"
#include "sky/MovingObject.h"
#include "sky/SkyViewState.h"
#include "sky/Star.h"

using namespace orvella;
using nlohmann::json;

namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr double kKm = MovingObject::kLightYearsPerKm;
constexpr double kAU = 1.581250740982066e-5; // light-years

class FixedSkyView : public SkyViewState {
public:
    explicit FixedSkyView(double jd) : jd_(jd) {}
    double julianDate() const override { return jd_; }
    Vec3d cameraPosition() const override { return Vec3d(); }
    MapMode mapMode() const override { return MapMode::threeD; }
    bool isAboveHorizon(const Vec3d&) const override { return true; }

private:
    double jd_;
};

// The Sun (star 0), the planets and the moons of resources/, loaded once.
void loadSolarSystem() {
    static const bool loaded = [] {
        test::renderDevice();
        test::ensureGuiApplication();
        installMetalModelFactory();
        Star::loadStars();
        MovingObject::loadPlanets();
        MovingObject::moons() = MovingObject::loadMovingObjectsWithUrl(*bundleResource("moons", "json"));
        return true;
    }();
    ASSERT_TRUE(loaded);
}

MovingObjectPtr body(const MovingObjectList& list, const std::string& id) {
    for (const auto& o : list)
        if (o->id == id) return o;
    return nullptr;
}

// A camera at `eye` aimed at `target`, square, `size` pixels, `fov` radians across.
Camera cameraAt(const Vec3d& eye, const Vec3d& target, double fov, double size = 256,
                const Vec3d& upHint = Vec3d(0, 0, 1)) {
    Camera c;
    c.screenWidth = c.screenHeight = size;
    c.fieldOfView = fov;
    c.position = eye;
    c.lookAtWithUp(target, upHint);
    return c;
}

gpu::Image drawModel(MovingObject& object, const Camera& camera, double t) {
    return test::renderSky(
        camera, [&](auto& encoder) { MovingObjectRenderer::renderModel(object, encoder, camera, t, 1.0f); });
}

double luminance(const gpu::Image& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

// Pixels (counted from the bottom-left) whose luminance exceeds the threshold.
std::vector<Vec2d> litPixels(const gpu::Image& image, double threshold) {
    std::vector<Vec2d> out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (luminance(image, x, y) > threshold) out.push_back(Vec2d(x + 0.5, image.height - y - 0.5));
    return out;
}

// A picture compared with its committed reference under tests/artwork/reference/: the mean difference
// per channel at most 4 levels and at most 2% of the pixels off by more than 48. With
// ORVELLA_UPDATE_SNAPSHOTS set the reference is written instead. The picture is kept in the build
// folder for a look either way.
void expectMatchesSnapshot(const gpu::Image& image, const std::string& name) {
    const std::filesystem::path reference = std::filesystem::path(ORVELLA_SNAPSHOT_DIR) / (name + ".png");
    const std::filesystem::path actual = std::filesystem::path(ORVELLA_TEST_BINARY_DIR) / (name + ".png");
    image.writePng(actual);
    if (std::getenv("ORVELLA_UPDATE_SNAPSHOTS")) {
        image.writePng(reference);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(reference)) << "no reference picture " << reference;
    const gpu::Image expected = gpu::Image::read(reference);
    ASSERT_EQ(expected.width, image.width);
    ASSERT_EQ(expected.height, image.height);
    double total = 0;
    long far = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(int(image.pixel(x, y)[c]) - int(expected.pixel(x, y)[c]));
                total += d;
                far += d > 48 ? 1 : 0;
            }
    const double pixels = double(image.width) * image.height;
    EXPECT_LE(total / (3 * pixels), 4.0) << name << ": see " << actual;
    EXPECT_LE(double(far) / pixels, 0.02) << name << ": see " << actual;
}

// A white spheroid of the radius (km) in place of the body's own model.
std::shared_ptr<MetalModel> whiteSpheroid(double radiusKm) {
    auto texture = test::renderDevice().makeTexture(
        gpu::TextureDescriptor::textureCube(gpu::PixelFormat::rgba8Unorm, 4, false));
    std::vector<std::uint8_t> white(4 * 4 * 4, 255);
    for (int slice = 0; slice < 6; ++slice)
        texture->replaceRegion(0, 0, 4, 4, 0, slice, white.data());
    test::primeTexture("artworkTestWhiteCube", texture);
    const std::string r = std::to_string(radiusKm);
    return makeMetalModel(
        MetalModelCodable::decode(json::parse(R"({"type":"spheroid","radii":[)" + r + "," + r + "," + r +
                                              R"(],"baseMap":"artworkTestWhiteCube"})")));
}

TEST(Artwork, EveryModelTextureOfThePlanetsAndMoonsLoads) {
    loadSolarSystem();
    ASSERT_EQ(MovingObject::planets().size(), 9u);
    ASSERT_GE(MovingObject::moons().size(), 20u);
    std::vector<json> records;
    for (const char* file : {"planets", "moons"}) {
        const json j = json::parse(*readFile(*bundleResource(file, "json")));
        for (const auto& o : j["objects"])
            records.push_back(o.at("metalModel"));
    }
    std::set<std::string> cubes, flat;
    for (const json& m : records) {
        const json parts = m["type"] == "group" ? m["submodels"] : json::array({m});
        for (const json& p : parts) {
            if (p["type"] == "spheroid") {
                cubes.insert(p["baseMap"].get<std::string>());
                if (p.contains("darkMap")) cubes.insert(p["darkMap"].get<std::string>());
            } else {
                flat.insert(p["baseMap"].get<std::string>());
            }
        }
    }
    for (const auto& name : cubes) {
        auto texture = cachedCubeTexture(name);
        ASSERT_TRUE(texture) << name;
        EXPECT_EQ(texture->textureType(), gpu::TextureType::typeCube) << name;
    }
    for (const auto& name : flat)
        EXPECT_TRUE(cachedTexture(name)) << name;
    EXPECT_TRUE(flat.count("saturnRings"));
    EXPECT_TRUE(flat.count("earthAtmosphere"));
}

// A texture name from data that reaches out of the bundle is reduced to a file name first (unreduced,
// "../resources/moonCube" would find the Moon's map), so no map is found: the body stays undrawn, with
// one log line however often it is asked for.
TEST(Artwork, MissingOrUnsafeMapNamesAreSkippedWithOneLogLine) {
    loadSolarSystem();
    auto moon = body(MovingObject::moons(), "m301");
    auto earth = body(MovingObject::planets(), "p3");
    const double t = 2460007.5;
    earth->updateToTime(t);
    moon->updateToTime(t);
    const auto own = moon->metalModel;
    moon->metalModel = makeMetalModel(MetalModelCodable::decode(json::parse(
        R"({"type":"spheroid","radii":[1737.4,1737.4,1737.4],"baseMap":"../resources/moonCube"})")));
    std::ostringstream log;
    Logger::shared().setOutput(&log);
    const Camera camera = cameraAt(earth->position(), moon->position(), 1.2 * kDeg);
    const gpu::Image first = drawModel(*moon, camera, t);
    const gpu::Image second = drawModel(*moon, camera, t);
    Logger::shared().setOutput(&std::cerr);
    moon->metalModel = own;
    EXPECT_EQ(litPixels(first, 5).size(), 0u);
    EXPECT_EQ(litPixels(second, 5).size(), 0u);
    const std::string text = log.str();
    EXPECT_NE(text.find("cannot find ../resources/moonCube"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

// The lit share of the Moon's disc, seen from the Earth's centre, is the illuminated fraction.
TEST(Artwork, MoonDiscIsLitByItsIlluminatedFraction) {
    loadSolarSystem();
    auto moon = body(MovingObject::moons(), "m301");
    auto earth = body(MovingObject::planets(), "p3");
    ASSERT_TRUE(moon && earth);
    const auto own = moon->metalModel;
    moon->metalModel = whiteSpheroid(1737.4);
    // 2023-02-24 (crescent), 2023-02-27 (near first quarter), 2023-03-03 (gibbous), 2023-03-11 (waning).
    for (double t : {2460000.5, 2460003.5, 2460007.5, 2460015.5}) {
        earth->updateToTime(t);
        moon->updateToTime(t);
        const Vec3d eye = earth->position();
        const double k = moon->illuminatedFractionFrom(eye, t);
        const double fov = 1.2 * kDeg;
        const Camera camera = cameraAt(eye, moon->position(), fov);
        const gpu::Image image = drawModel(*moon, camera, t);
        const double d = (moon->position() - eye).length();
        const double radiusPx = std::tan(std::asin(1737.4 * kKm / d)) / std::tan(fov / 2) * 128;
        const double disc = std::numbers::pi * radiusPx * radiusPx;
        const double lit = double(litPixels(image, 30).size());
        EXPECT_NEAR(lit / disc, k, 0.05) << "t " << t;
    }
    moon->metalModel = own;
}

// The rings' outline is an ellipse whose axis ratio is the sine of the Earth's elevation above the
// ring plane; on 2017-10-16 the rings were open by about 27 degrees.
TEST(Artwork, SaturnRingsAreDrawnWithTheTiltOfTheDate) {
    loadSolarSystem();
    auto saturn = body(MovingObject::planets(), "p6");
    auto earth = body(MovingObject::planets(), "p3");
    auto group = std::dynamic_pointer_cast<MetalModelGroup>(saturn->metalModel);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->submodels.size(), 2u);
    const double t = 2458042.5;
    earth->updateToTime(t);
    saturn->updateToTime(t);
    const Vec3d rel = saturn->position() - earth->position();
    const Vec3d pole =
        Vec3d(saturn->modelMatrix.at(0, 2), saturn->modelMatrix.at(1, 2), saturn->modelMatrix.at(2, 2))
            .normalized();
    const double elevation = std::asin(std::abs(pole.dot(rel.normalized())));
    EXPECT_NEAR(elevation / kDeg, 26.8, 0.7);

    const double reach = 140390 * kKm;
    Camera camera = cameraAt(Vec3d(), rel, 2.6 * reach / rel.length());
    camera.zNear = rel.length() - 1.5 * reach;
    camera.zFar = rel.length() + 1.5 * reach;
    camera.needsUpdate = true;
    MetalModelDrawArguments a;
    a.camera = camera;
    a.modelMatrix = saturn->modelMatrix;
    Light light;
    light.type = LightType::ambient;
    light.color = Vec4f(1, 1, 1, 0);
    a.lights = {light};
    a.position = rel;
    a.alpha = 1;
    const gpu::Image image = test::renderSky(camera, [&](auto& encoder) {
        encoder.setDepthStencilState(depthStencilStateLess());
        a.encoder = &encoder;
        group->submodels[1]->draw(a);
    });
    const auto pixels = litPixels(image, 20);
    ASSERT_GT(pixels.size(), 1000u);
    // Second moments of the ring's pixels: their eigenvalues are in the ratio of the squared axes.
    Vec2d mean(0, 0);
    for (const auto& p : pixels)
        mean = mean + p;
    mean = mean / double(pixels.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (const auto& p : pixels) {
        const Vec2d q = p - mean;
        sxx += q[0] * q[0];
        syy += q[1] * q[1];
        sxy += q[0] * q[1];
    }
    const double tr = sxx + syy, det = sxx * syy - sxy * sxy;
    const double l1 = tr / 2 + std::sqrt(tr * tr / 4 - det), l2 = tr / 2 - std::sqrt(tr * tr / 4 - det);
    EXPECT_NEAR(std::sqrt(l2 / l1), std::sin(elevation), 0.03);
    // The long axis lies along the ring plane's trace on the sky.
    const Vec3d alongRings = pole.cross(rel).normalized();
    const Vec2d onScreen = camera.project(rel + alongRings * reach) - camera.project(rel);
    const double axisAngle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const double expected = std::atan2(onScreen[1], onScreen[0]);
    EXPECT_LT(std::abs(std::sin(axisAngle - expected)), 0.05);
}

// Seen from five Earth radii, at right angles to the sunlight, the sunward half of the disc is the
// bright one.
TEST(Artwork, EarthSeenFromSpaceShowsItsDaySideTowardsTheSun) {
    loadSolarSystem();
    auto earth = body(MovingObject::planets(), "p3");
    const double t = 2460000.5;
    earth->updateToTime(t);
    const Vec3d p = earth->position();
    const Vec3d toSun = (-p).normalized();
    const Vec3d side = toSun.cross(Vec3d(0, 0, 1)).normalized();
    const Vec3d eye = p + side * (5 * 6378.0 * kKm);
    const Camera camera = cameraAt(eye, p, 0.5, 256, Vec3d(0, 0, 1));
    const gpu::Image image = drawModel(*earth, camera, t);
    const Vec2d centre = camera.project(p);
    const Vec2d sunward = (camera.project(p + toSun * (6378.0 * kKm)) - centre).normalized();
    double day = 0, night = 0;
    int dayCount = 0, nightCount = 0;
    const double radius = std::tan(std::asin(0.2)) / std::tan(0.25) * 128;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Vec2d q = Vec2d(x + 0.5, image.height - y - 0.5) - centre;
            if (q.length() > 0.9 * radius) continue;
            const double s = q.dot(sunward);
            if (s > 0.2 * radius) {
                day += luminance(image, x, y);
                ++dayCount;
            } else if (s < -0.2 * radius) {
                night += luminance(image, x, y);
                ++nightCount;
            }
        }
    ASSERT_GT(dayCount, 1000);
    ASSERT_GT(nightCount, 1000);
    EXPECT_GT(day / dayCount, 20);
    EXPECT_GT(day / dayCount, 2.5 * night / nightCount);
    // The brightly lit ground lies on the sunward side.
    double along = 0;
    const auto bright = litPixels(image, 30);
    for (const auto& q : bright)
        along += (q - centre).dot(sunward);
    ASSERT_GT(bright.size(), 500u);
    EXPECT_GT(along / double(bright.size()), 0.3 * radius);
}

// The day map sits on the globe the right way round: looking straight down on a place (under plain
// white light) shows that place's ground.
TEST(Artwork, EarthMapLiesOnTheGlobeTheRightWayRound) {
    loadSolarSystem();
    auto earth = body(MovingObject::planets(), "p3");
    auto group = std::dynamic_pointer_cast<MetalModelGroup>(earth->metalModel);
    ASSERT_TRUE(group);
    const double t = 2460000.5;
    earth->updateToTime(t);
    struct Case {
        const char* place;
        double latitude, longitude;
        bool (*looksRight)(const std::uint8_t*);
    };
    const Case cases[] = {
        {"Congo basin (forest)", 0, 20, [](const std::uint8_t* c) { return c[1] > c[2] + 5; }},
        {"Atlantic", 0, -30, [](const std::uint8_t* c) { return c[2] > c[0] + 15; }},
        {"Australian desert", -25, 132, [](const std::uint8_t* c) { return c[0] > c[2] + 30; }},
        {"Pacific, opposite Australia", -25, -132, [](const std::uint8_t* c) { return c[2] > c[0] + 15; }},
        {"Greenland ice", 75, -40, [](const std::uint8_t* c) { return c[0] > 170 && c[2] > 170; }},
    };
    Light white;
    white.type = LightType::ambient;
    white.color = Vec4f(1, 1, 1, 0);
    const double r = 6378.0 * kKm;
    for (const Case& c : cases) {
        const double la = c.latitude * kDeg, lo = c.longitude * kDeg;
        const Vec4d local(std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la), 0);
        const Vec4d w = earth->modelMatrix.transform(local);
        const Vec3d out(w[0], w[1], w[2]);
        Camera camera = cameraAt(Vec3d(), -out, 0.02, 16, Vec3d(0, 0, 1));
        camera.zNear = 2 * r;
        camera.zFar = 5 * r;
        camera.needsUpdate = true;
        MetalModelDrawArguments a;
        a.camera = camera;
        a.modelMatrix = earth->modelMatrix;
        a.lights = {white};
        a.position = -out * (3 * r); // the camera 3 radii above the place
        const gpu::Image image = test::renderSky(camera, [&](auto& encoder) {
            encoder.setDepthStencilState(depthStencilStateLess());
            a.encoder = &encoder;
            group->submodels[0]->draw(a);
        });
        const std::uint8_t* centre = image.pixel(8, 8);
        EXPECT_TRUE(c.looksRight(centre))
            << c.place << ": " << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
    }
}

// A comet with the given perihelion (AU) at date t, on a Kepler orbit in the ecliptic with its
// perihelion at ecliptic longitude `longitudeDeg`, bright (M1 = 2).
MovingObjectPtr makeComet(double t, double q, double longitudeDeg) {
    json record = json::parse(R"({"keywords":["comet"],"names":{"common":{"default":"Test comet"},)"
                              R"("uniqueId":"cTest","systematic":"C/Test"},"data":{},)"
                              R"("brightness":{"model":"comet","M1":2.0,"k1":10.0},"wikilinks":{},)"
                              R"("metalModel":{"type":"comet"}})");
    record["orbit"] = {{"className", "OrbitKepler"},
                       {"periapsisEpoch", t},
                       {"periapsisDistance", q},
                       {"k", 0.0002959122082855911},
                       {"eccentricity", 0.99},
                       {"inclination", 0.0},
                       {"argumentOfPerihelion", longitudeDeg},
                       {"longitudeOfAscendingNode", 0.0}};
    const std::string text = json{{"version", 3}, {"objects", json::array({record})}}.dump();
    auto list = MovingObject::loadMovingObjectsWithData(text);
    return list.empty() ? nullptr : list.front();
}

TEST(Artwork, CometNearTheSunHasItsTailPointingAwayFromIt) {
    loadSolarSystem();
    const double t = 2460000.5;
    SkyViewState::setShared(std::make_shared<FixedSkyView>(t));
    auto comet = makeComet(t, 0.3, 40);
    ASSERT_TRUE(comet);
    comet->updateToTime(t);
    const Vec3d p = comet->position();
    ASSERT_NEAR(p.length() / kAU, 0.3, 0.01);
    const Vec3d fromSun = p.normalized();
    // Seen from the side, 0.5 AU off the comet and at right angles to the sunlight.
    const Vec3d side = fromSun.cross(Vec3d(0, 0, 1)).normalized();
    const Vec3d eye = p + side * (0.5 * kAU);
    const Camera camera = cameraAt(eye, p, 1.2, 256);
    const gpu::Image image = drawModel(*comet, camera, t);
    const Vec2d nucleus = camera.project(p);
    const Vec2d away = (camera.project(p + fromSun * (0.01 * kAU)) - nucleus).normalized();
    double ahead = 0, behind = 0;
    for (const auto& q : litPixels(image, 12)) {
        const double s = (q - nucleus).dot(away);
        (s > 0 ? ahead : behind) += 1;
    }
    EXPECT_GT(ahead, 400);
    EXPECT_GT(ahead, 5 * behind);
    SkyViewState::setShared(nullptr);
}

// Every deep-sky type finds its symbol file, and the types' symbols differ (open clusters with
// nebula share the nebula's).
TEST(Artwork, EachDeepSkyTypeHasItsOwnSymbol) {
    test::renderDevice();
    gpu::TextureLoaderOptions options;
    options.generateMipmaps = true;
    options.originBottomLeft = true;
    std::map<std::string, std::vector<std::uint8_t>> alphaByFile;
    for (const auto& [type, file] : DeepSkyObject::symbolTextureNames()) {
        auto texture = loadTextureFromURL({}, file, options);
        ASSERT_TRUE(texture) << file;
        const auto bytes = texture->getBytes(0, 0);
        std::vector<std::uint8_t> alpha;
        for (std::size_t i = 3; i < bytes.size(); i += 4)
            alpha.push_back(bytes[i]);
        alphaByFile[file] = alpha;
    }
    EXPECT_EQ(alphaByFile.size(), 6u);
    for (auto a = alphaByFile.begin(); a != alphaByFile.end(); ++a) {
        long ink = 0;
        for (auto v : a->second)
            ink += v > 128;
        EXPECT_GT(ink, 300) << a->first;
        for (auto b = std::next(a); b != alphaByFile.end(); ++b) {
            ASSERT_EQ(a->second.size(), b->second.size());
            long differ = 0;
            for (std::size_t i = 0; i < a->second.size(); ++i)
                differ += std::abs(int(a->second[i]) - int(b->second[i])) > 128;
            EXPECT_GT(differ, 200) << a->first << " and " << b->first;
        }
    }
    EXPECT_EQ(DeepSkyObject::symbolTextureNames().at(DSOType::openClusterAndNebula),
              DeepSkyObject::symbolTextureNames().at(DSOType::nebula));
}

double meanLuminance(const gpu::Image& image) {
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            sum += luminance(image, x, y);
    return sum / (double(image.width) * image.height);
}

// The Milky Way box, turned by the galactic frame: the band runs through the galactic centre along the
// galactic equator, and the Large Magellanic Cloud shows south of it, not at its mirror place north.
TEST(Artwork, MilkyWayLiesInTheGalacticFrame) {
    test::renderDevice();
    SkyboxRenderer skybox;
    auto texture = loadNamedTexture("milkyWay");
    ASSERT_TRUE(texture);
    const Mat4d& galactic = galacticMatrix();
    auto direction = [&](double l, double b) {
        const Vec4d v =
            galactic.transform(Vec4d(std::cos(b * kDeg) * std::cos(l * kDeg),
                                     std::cos(b * kDeg) * std::sin(l * kDeg), std::sin(b * kDeg), 0));
        return Vec3d(v[0], v[1], v[2]);
    };
    const Vec3d pole = direction(0, 90);
    auto look = [&](double l, double b, double fov) {
        const Camera camera =
            test::skyCamera(direction(l, b), b > 80 ? direction(0, 0) : pole, 64, fov * kDeg);
        return meanLuminance(test::renderSky(
            camera, [&](auto& encoder) { skybox.draw(texture, encoder, camera, galactic, 1); }));
    };
    const double centre = look(0, 0, 10), northPole = look(0, 90, 10);
    EXPECT_GT(centre, 40);
    EXPECT_GT(centre, 8 * northPole);
    for (double l : {60.0, 180.0, 300.0})
        EXPECT_GT(look(l, 0, 10), 2 * look(l, 40, 10)) << "l " << l;
    EXPECT_GT(look(280.5, -32.9, 4), 2 * look(280.5, 32.9, 4));
}

// The ground box in the horizon frame: opaque dark ground under the horizon, clear sky above, and a soft
// edge at the horizon itself.
TEST(Artwork, GroundIsDarkBelowTheHorizonWithASoftEdge) {
    test::renderDevice();
    SkyboxRenderer skybox;
    auto ground = loadNamedTexture("horizon");
    ASSERT_TRUE(ground);
    auto red = test::solidTexture(255, 0, 0);
    auto at = [&](double altitude) {
        const Vec3d forward(std::cos(altitude * kDeg), 0, std::sin(altitude * kDeg));
        const Camera camera = test::skyCamera(forward, Vec3d(0, 0, 1), 64, 0.5 * kDeg);
        const gpu::Image image = test::renderSky(camera, [&](auto& encoder) {
            skybox.draw(red, encoder, camera, Mat4d(), 1);
            skybox.draw(ground, encoder, camera, Mat4d(), 1);
        });
        return std::vector<int>{test::pixelAt(image, 32, 32, 0), test::pixelAt(image, 32, 32, 1),
                                test::pixelAt(image, 32, 32, 2)};
    };
    for (double altitude : {-60.0, -10.0, -2.0}) {
        const auto c = at(altitude);
        EXPECT_LT(c[0], 30) << altitude;
        EXPECT_LT(c[1], 30) << altitude;
    }
    for (double altitude : {2.0, 10.0, 60.0})
        EXPECT_GT(at(altitude)[0], 250) << altitude;
    const int edge = at(0)[0];
    EXPECT_GT(edge, 80);
    EXPECT_LT(edge, 180);
}

// Close views of a lit body from six bounding radii, the Sun 60 degrees to the right.
gpu::Image closeUp(MovingObject& object, double t) {
    object.updateToTime(t);
    const Vec3d p = object.position();
    const double r = object.metalModel->boundingRadius(&object, t);
    const Vec3d toSun = (-p).normalized();
    const Vec3d north =
        Vec3d(object.modelMatrix.at(0, 2), object.modelMatrix.at(1, 2), object.modelMatrix.at(2, 2));
    const Vec3d across = toSun.cross(north).normalized();
    const Vec3d view = (toSun * std::cos(60 * kDeg) + across * std::sin(60 * kDeg)).normalized();
    const Camera camera = cameraAt(p + view * (6 * r), p, 0.4, 192, north);
    return drawModel(object, camera, t);
}

TEST(Artwork, CloseViewsOfTheMoonJupiterAndSaturnMatchTheirSnapshots) {
    loadSolarSystem();
    const double t = 2460000.5;
    expectMatchesSnapshot(closeUp(*body(MovingObject::moons(), "m301"), t), "moon-close");
    expectMatchesSnapshot(closeUp(*body(MovingObject::planets(), "p5"), t), "jupiter-close");
    expectMatchesSnapshot(closeUp(*body(MovingObject::planets(), "p6"), 2458042.5), "saturn-close");
}

// The whole sky from a place where a bright comet stands 35 degrees high, with the Milky Way, the
// ground, the stars and the planets: 2019-10-05, with Saturn and Jupiter in the Milky Way of Sagittarius and
// Ophiuchus and the comet placed between the Earth and Saturn.
TEST(Artwork, WholeSkyMatchesItsSnapshot) {
    loadSolarSystem();
    const double t = 2458761.5 + 0.1;
    SkyViewState::setShared(std::make_shared<FixedSkyView>(t));
    auto earth = body(MovingObject::planets(), "p3");
    auto saturn = body(MovingObject::planets(), "p6");
    earth->updateToTime(t);
    saturn->updateToTime(t);
    const Vec3d e = earth->position();
    // A point 0.7 AU from the Earth towards Saturn, in ecliptic longitude (the comet's orbit lies in
    // the ecliptic).
    const Vec3d c = e + (saturn->position() - e).normalized() * (0.7 * kAU);
    const double eps = 23.4392911 * kDeg;
    const Vec3d ecl(c.x(), c.y() * std::cos(eps) + c.z() * std::sin(eps),
                    -c.y() * std::sin(eps) + c.z() * std::cos(eps));
    auto comet = makeComet(t, std::hypot(ecl.x(), ecl.y()) / kAU, std::atan2(ecl.y(), ecl.x()) / kDeg);
    ASSERT_TRUE(comet);
    comet->updateToTime(t);
    MovingObject::comets() = {comet};
    const Vec3d d = (comet->position() - e).normalized();

    // The place (whole degrees) where the comet stands nearest 35 degrees high.
    std::shared_ptr<Location> best;
    double bestMiss = 1e9;
    for (int lat = -60; lat <= 60; lat += 5)
        for (int lon = -180; lon < 180; lon += 5) {
            auto l = std::make_shared<Location>(lat * kDeg, lon * kDeg, earth);
            const double miss = std::abs(l->horizontalCoordinates(d, t)[1] - 35 * kDeg);
            if (miss < bestMiss) bestMiss = miss, best = l;
        }
    ASSERT_LT(bestMiss, 3 * kDeg);
    const auto previous = Location::current();
    Location::setCurrent(best);
    const Vec3d zenith = best->zenithAtTime(t);
    const Vec3d level = d.projectedOntoPlane(zenith).normalized();
    const Vec3d forward = level * std::cos(12 * kDeg) + zenith * std::sin(12 * kDeg);
    Camera camera = cameraAt(e, e + forward, 100 * kDeg, 512, zenith);

    Renderer renderer(gpu::PixelFormat::rgba8Unorm, gpu::PixelFormat::depth32Float);
    renderer.options = RendererOptions();
    renderer.options.t = t;
    renderer.options.observer = best;
    renderer.options.timeout = false;
    renderer.options.starLabels = renderer.options.planetLabelsFlag = false;
    renderer.options.constellationLabels = renderer.options.compassLabelsFlag = false;
    renderer.options.deepSkyLabels = false;
    renderer.options.equatorialGrid = renderer.options.ecliptic = false;
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, int(camera.screenWidth), int(camera.screenHeight));
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    renderer.draw(*encoder, camera); // ends the encoding
    commands->commit();
    const gpu::Image image = target.readPixels();
    MovingObject::comets().clear();
    Location::setCurrent(previous);
    SkyViewState::setShared(nullptr);

    // The ground is dark, the sky above it is not empty, and the comet's head is bright.
    EXPECT_LT(luminance(image, 256, 500), 30);
    const auto lit = litPixels(image, 60);
    EXPECT_GT(lit.size(), 200u);
    const Vec2d head = camera.project(comet->position());
    EXPECT_GT(luminance(image, int(head[0]), image.height - 1 - int(head[1])), 60);
    expectMatchesSnapshot(image, "whole-sky");
}

} // namespace
