#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "RenderSupport.h"
#include "astro/BrightnessCalculatorComet.h"
#include "astro/OrbitCodable.h"
#include "astro/OrbitSpline.h"
#include "foundation/Logger.h"
#include "gpu/CommandBuffer.h"
#include "gpu/RenderTarget.h"
#include "render/GeneralShader.h"
#include "render/MetalTextures.h"
#include "render/models/MakeMetalModel.h"
#include "render/models/MetalAtmosphere.h"
#include "render/models/MetalComet.h"
#include "render/models/MetalModelGroup.h"
#include "render/models/MetalRings.h"
#include "render/models/MetalSpheroid.h"
#include "sky/MovingObject.h"
#include "sky/SkyViewState.h"

using namespace orvella;
using nlohmann::json;

namespace {

constexpr double kKm = 1.0570008340246156e-13;
constexpr double R = 1e-9; // body radius in light-years (about 9,460 km)
constexpr int kSize = 96;

class CaptureLog {
public:
    CaptureLog() { Logger::shared().setOutput(&out); }
    ~CaptureLog() { Logger::shared().setOutput(&std::cerr); }
    std::string text() const { return out.str(); }
    std::ostringstream out;
};

MetalModelCodable model(const std::string& text) {
    return MetalModelCodable::decode(json::parse(text));
}

// A plain white texture (cube or 2D) stored in the texture cache under the name.
void storeWhiteTexture(const std::string& name, bool cube) {
    auto& device = test::renderDevice();
    auto d = cube ? gpu::TextureDescriptor::textureCube(gpu::PixelFormat::rgba8Unorm, 4, false)
                  : gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba8Unorm, 4, 4, false);
    auto texture = device.makeTexture(d);
    std::vector<std::uint8_t> white(4 * 4 * 4, 255);
    for (int slice = 0; slice < texture->sliceCount(); ++slice)
        texture->replaceRegion(0, 0, 4, 4, 0, slice, white.data());
    textureCache().objectForKey(name, [&] { return texture; });
}

// A camera at the origin looking along `forward`, with the clipping planes around a body at `distance`.
Camera cameraLooking(const Vec3d& forward, const Vec3d& up, double distance, double reach) {
    Camera c;
    c.forward = forward;
    c.up = up;
    c.right = forward.cross(up);
    c.fieldOfView = 1.0;
    c.screenWidth = kSize;
    c.screenHeight = kSize;
    c.zNear = distance - 1.5 * reach;
    c.zFar = distance + 1.5 * reach;
    c.needsUpdate = true;
    return c;
}

Light sunAt(const Vec3d& position) {
    Light light;
    light.type = LightType::body;
    light.position = Vec4f(float(position.x()), float(position.y()), float(position.z()), 0.0f);
    light.color = Vec4f(1.0f, 1.0f, 1.0f, 0.0f);
    light.radius = float(2 * R);
    light.use_incidence_angle = true;
    return light;
}

struct Frame {
    gpu::Image image;
    int draws = 0;
    // Red channel at screen offset (dx, dy) pixels from the centre, y up.
    int at(int dx, int dy) const { return image.pixel(kSize / 2 + dx, kSize / 2 - dy)[0]; }
};

Frame drawModel(MetalModel& m, MetalModelDrawArguments arguments) {
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, kSize, kSize);
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    encoder->setDepthStencilState(depthStencilStateLess());
    arguments.encoder = encoder.get();
    m.draw(arguments);
    const int draws = encoder->drawCount();
    encoder->endEncoding();
    commands->commit();
    return {target.readPixels(), draws};
}

// A sky view fixed at one date.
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

} // namespace

TEST(GeneralShader, EqualParametersShareOnePipelineState) {
    auto& device = test::renderDevice();
    GeneralShader::PipelineParameters a;
    a.cubeMapFlag = true;
    a.vertexDescriptor = Mesh::tangentVertexDescriptor();
    GeneralShader::PipelineParameters b = a;
    b.vertexDescriptor = Mesh::tangentVertexDescriptor(); // another object of equal value
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    GeneralShader first(&device, a);
    const auto programs = device.programCount();
    GeneralShader second(&device, b);
    EXPECT_EQ(first.pipelineState, second.pipelineState);
    EXPECT_EQ(device.programCount(), programs);
    EXPECT_EQ(GeneralShader::pipelineStateCache().name(), "pipelineStateCache");

    b.destinationRGBBlendFactor = gpu::BlendFactor::one;
    EXPECT_NE(a, b);
    GeneralShader additive(&device, b);
    EXPECT_NE(additive.pipelineState, first.pipelineState);
    EXPECT_EQ(additive.pipelineState->colorAttachment().destinationRGBBlendFactor, gpu::BlendFactor::one);
    EXPECT_EQ(additive.pipelineState->colorAttachment().sourceAlphaBlendFactor, gpu::BlendFactor::one);
    EXPECT_EQ(additive.pipelineState->depthAttachmentPixelFormat(), gpu::PixelFormat::depth32Float);
}

TEST(GeneralShader, SetMapFlagWithoutItsTextureDrawsNothing) {
    storeWhiteTexture("testWhite2D", false);
    GeneralShader::PipelineParameters p;
    p.darkMapFlag = true;
    p.vertexDescriptor = Mesh::uvVertexDescriptor();
    GeneralShader shader(nullptr, p);
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, 8, 8);
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor());
    CaptureLog log;
    shader.draw(*encoder, *Mesh::sharedQuad(), Mat4d(), Mat4d(), Mat4d(), Mat3d(), {},
                cachedTexture(std::string("testWhite2D")), Vec3d(), 1.0f, nullptr, nullptr, nullptr,
                gpu::CullMode::none, {});
    EXPECT_EQ(encoder->drawCount(), 0);
    EXPECT_NE(log.text().find("darkTexture is nil"), std::string::npos);
    encoder->endEncoding();
    commands->commit();
}

TEST(GeneralShader, DrawsWithNoLightsAndNoEclipsers) {
    storeWhiteTexture("testWhite2D", false);
    GeneralShader::PipelineParameters p;
    p.vertexDescriptor = Mesh::sharedQuad()->vertexDescriptor;
    GeneralShader shader(nullptr, p);
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, 8, 8);
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0.2, 0.2, 0.2, 1}));
    // The square fills the view (identity matrices); unlit, it is black over the grey background.
    shader.draw(*encoder, *Mesh::sharedQuad(), Mat4d(), Mat4d(), Mat4d(), Mat3d(), {},
                cachedTexture(std::string("testWhite2D")), Vec3d(), 1.0f, nullptr, nullptr, nullptr,
                gpu::CullMode::none, {});
    EXPECT_EQ(encoder->drawCount(), 1);
    encoder->endEncoding();
    commands->commit();
    EXPECT_EQ(target.readPixels().pixel(4, 4)[0], 0);
}

TEST(GeneralShader, NormalMatrixIsTheInverseTranspose) {
    const Mat4d m = Mat4d::translation(5, 6, 7) * Mat4d::scale(2, 4, 8);
    const Mat3d n = GeneralShader::normalMatrix(m);
    EXPECT_DOUBLE_EQ(n(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(n(1, 1), 0.25);
    EXPECT_DOUBLE_EQ(n(2, 2), 0.125);
    EXPECT_DOUBLE_EQ(n(0, 1), 0.0);
}

TEST(MetalSpheroid, LitSideFacesTheSun) {
    storeWhiteTexture("testWhiteCube", true);
    auto s = makeMetalSpheroid(
        model(R"({"type":"spheroid","radii":[9460.7,9460.7,9460.7],"baseMap":"testWhiteCube"})"));
    const Vec3d p(0, 4 * R, 0);
    MetalModelDrawArguments a;
    a.camera = cameraLooking(Vec3d(0, 1, 0), Vec3d(0, 0, 1), 4 * R, R);
    a.position = p;
    a.lights = {sunAt(p + Vec3d(1000 * R, 0, 0))}; // the Sun to the right (+x)
    const Frame f = drawModel(*s, a);
    EXPECT_EQ(f.draws, 1);
    // Lit towards the Sun, dark away from it, and brighter the nearer the sub-solar point.
    // The limb lies 22.7 pixels from the centre.
    EXPECT_GT(f.at(20, 0), 150);
    EXPECT_GT(f.at(20, 0), f.at(12, 0));
    EXPECT_GT(f.at(12, 0), f.at(2, 0));
    EXPECT_LT(f.at(-12, 0), 5);
    EXPECT_LT(f.at(-20, 0), 5);
    EXPECT_GT(f.at(12, 12), 100); // the day side reaches both poles
    EXPECT_GT(f.at(12, -12), 100);
    EXPECT_EQ(f.at(30, 0), 0); // beyond the limb

    // The reflectance multiplier scales the sunlight.
    s->reflectanceMultiplier = 0.5f;
    EXPECT_NEAR(drawModel(*s, a).at(20, 0), f.at(20, 0) / 2.0, 2);
    s->reflectanceMultiplier = 1.0f;

    // An eclipser between the Sun and the body darkens its day side.
    a.eclipsers = {Eclipser{Vec4f(float(p.x() + 500 * R), float(p.y()), 0.0f, 0.0f), float(50 * R)}};
    EXPECT_LT(drawModel(*s, a).at(20, 0), 5);
}

TEST(MetalSpheroid, RecordDefaultsAndFlags) {
    auto s = makeMetalSpheroid(model(R"({"type":"spheroid","radii":[6378.137,6378.137,6356.752]})"));
    EXPECT_DOUBLE_EQ(s->radius, 6378.137 * kKm);
    EXPECT_DOUBLE_EQ(s->shapeMatrix.at(2, 2), 6356.752 * kKm);
    EXPECT_EQ(s->reflectanceMultiplier, 1.0f);
    EXPECT_DOUBLE_EQ(s->boundingRadius(nullptr, 0), s->radius);
    EXPECT_TRUE(s->occludesLabels());
    MetalModelDrawArguments a;
    a.camera = cameraLooking(Vec3d(0, 1, 0), Vec3d(0, 0, 1), 4 * R, R);
    EXPECT_EQ(drawModel(*s, a).draws, 0); // no base map: nothing drawn
    EXPECT_FALSE(s->program);

    s->baseMapName = "testWhiteCube";
    const auto p = s->pipelineParameters();
    EXPECT_FALSE(p.specularMapFlag || p.darkMapFlag || p.normalMapFlag || p.redModeFlag);
    EXPECT_TRUE(p.cubeMapFlag);
    s->darkMapName = "noSuchDarkMap";
    EXPECT_TRUE(s->pipelineParameters().darkMapFlag);

    auto empty = makeMetalSpheroid(model(R"({"type":"spheroid","reflectanceMultiplier":0.5})"));
    EXPECT_EQ(empty->radius, 0);
    EXPECT_EQ(empty->reflectanceMultiplier, 0.5f);
    EXPECT_EQ(empty->description(), "    MetalSpheroid\n"
                                    "      shapeMatrix: " +
                                        empty->shapeMatrix.description() +
                                        "\n      radius: 0\n      reflectanceMultiplier: 0.5\n"
                                        "      baseMapName: nil\n      specularMapName: nil\n"
                                        "      darkMapName: nil\n      normalMapName: nil\n");
}

TEST(MetalRings, PlanetShadowsItsRings) {
    storeWhiteTexture("testRings", false);
    MetalRings rings(model(R"({"type":"rings","radius":28382.1,"baseMap":"testRings"})")); // 3 R
    EXPECT_NEAR(rings.radius, 3 * R, 1e-13);
    MovingObject planet;
    planet._radii = Vec3d(R, R, R);
    const Vec3d p(0, 0, -8 * R);
    MetalModelDrawArguments a;
    a.camera = cameraLooking(Vec3d(0, 0, -1), Vec3d(0, 1, 0), 8 * R, 3 * R);
    a.position = p;
    // The Sun in the ring plane, to the right: without the incidence angle the rings are still lit.
    a.lights = {sunAt(p + Vec3d(1000 * R, 0, 0))};
    a.object = &planet;
    const Frame f = drawModel(rings, a);
    EXPECT_EQ(f.draws, 1);
    EXPECT_GT(f.at(22, 0), 200); // sunward of the planet
    EXPECT_GT(f.at(0, 22), 200); // beside the shadow
    EXPECT_LT(f.at(-22, 0), 5);  // in the planet's shadow
    EXPECT_EQ(f.at(0, 40), 0);   // outside the rim

    a.object = nullptr; // without the body only the given eclipsers darken the rings
    EXPECT_GT(drawModel(rings, a).at(-22, 0), 200);
}

TEST(MetalRings, PlaneFromTheAxis) {
    MetalRings flat(model(R"({"type":"rings","radius":1000})"));
    // No axis: the body's x-y plane, u = (1, 0, 0).
    EXPECT_DOUBLE_EQ(flat.shapeMatrix.at(0, 0), 1000 * kKm);
    EXPECT_DOUBLE_EQ(flat.shapeMatrix.at(1, 1), 1000 * kKm);
    EXPECT_DOUBLE_EQ(flat.shapeMatrix.at(2, 2), 1000 * kKm);
    EXPECT_EQ(flat.baseMap, "");
    MetalRings tilted(model(R"({"type":"rings","radius":1,"axis":[0,-2,0]})"));
    // The disc's z axis becomes the normalised axis; its x axis stays (1, 0, 0).
    EXPECT_NEAR(tilted.shapeMatrix.at(1, 2), -kKm, 1e-25);
    EXPECT_NEAR(tilted.shapeMatrix.at(0, 0), kKm, 1e-25);
    // An axis along x still gives a ring plane: the one perpendicular to x.
    MetalRings edgeOn(model(R"({"type":"rings","radius":1,"axis":[3,0,0]})"));
    EXPECT_NEAR(edgeOn.shapeMatrix.at(0, 2), kKm, 1e-25);
    EXPECT_NEAR(edgeOn.shapeMatrix.at(0, 0), 0, 1e-25);
    EXPECT_NEAR(edgeOn.shapeMatrix.at(0, 1), 0, 1e-25);
    MetalRings shortAxis(model(R"({"type":"rings","radius":1,"axis":[1,0]})")); // counts as absent
    EXPECT_EQ(shortAxis.shapeMatrix, flat.shapeMatrix * Mat4d::scale(1 / 1000.0, 1 / 1000.0, 1 / 1000.0));
}

TEST(MetalAtmosphere, LimbDiscFromTwoRadiiAway) {
    Camera c = cameraLooking(Vec3d(0, 1, 0), Vec3d(0, 0, 1), 2, 1);
    c.position = Vec3d(0, -2, 0);
    c.updateMatrices();
    const auto M = MetalAtmosphere::limbDiscMatrix(Mat4d(), c.viewMatrix());
    ASSERT_TRUE(M);
    const Vec4d centre = M->transform(Vec4d(0, 0, 0, 1));
    EXPECT_NEAR((Vec3d(centre[0], centre[1], centre[2]) - Vec3d(0, -0.5, 0)).length(), 0, 1e-12);
    for (const Vec4d& rim : {Vec4d(1, 0, 0, 1), Vec4d(0, 1, 0, 1)}) {
        const Vec4d q = M->transform(rim);
        const Vec3d fromCentre = Vec3d(q[0], q[1], q[2]) - Vec3d(centre[0], centre[1], centre[2]);
        EXPECT_NEAR(fromCentre.length(), std::sqrt(3.0) / 2, 1e-12);
        EXPECT_NEAR(fromCentre.y(), 0, 1e-12); // the disc faces the eye
        // A rim point is where the line of sight touches the sphere.
        EXPECT_NEAR(Vec3d(q[0], q[1], q[2]).length(), 1, 1e-12);
    }
    // Looking down the body's own axis still gives a disc.
    Camera top = cameraLooking(Vec3d(0, 0, -1), Vec3d(0, 1, 0), 3, 1);
    top.position = Vec3d(0, 0, 3);
    top.updateMatrices();
    EXPECT_TRUE(MetalAtmosphere::limbDiscMatrix(Mat4d(), top.viewMatrix()));
    // With the eye inside the body there is no limb.
    c.position = Vec3d(0, -0.5, 0);
    c.needsUpdate = true;
    EXPECT_FALSE(MetalAtmosphere::limbDiscMatrix(Mat4d(), c.viewMatrix()));
}

TEST(MetalAtmosphere, GlowsAroundTheLimbAndIsNeverHidden) {
    storeWhiteTexture("testGlow", false);
    MetalAtmosphere air(
        model(R"({"type":"atmosphere","radii":[9460.7,9460.7,9460.7],"baseMap":"testGlow"})"));
    const Vec3d p(0, 4 * R, 0);
    MetalModelDrawArguments a;
    a.camera = cameraLooking(Vec3d(0, 1, 0), Vec3d(0, 0, 1), 4 * R, R);
    a.position = p;
    Light ambient;
    ambient.color = Vec4f(0.5f, 0.5f, 0.5f, 0.0f);
    a.lights = {ambient};
    const Frame f = drawModel(air, a);
    EXPECT_EQ(f.draws, 1);
    EXPECT_NEAR(f.at(0, 0), 128, 2);
    EXPECT_NEAR(f.at(18, 0), 128, 2);
    EXPECT_EQ(f.at(30, 0), 0);         // the disc ends at the limb, 22.7 pixels out
    a.position = Vec3d(0, 0.5 * R, 0); // the eye inside the atmosphere
    EXPECT_EQ(drawModel(air, a).draws, 0);
}

TEST(MetalComet, SizesAndBrightness) {
    const double au2 = MetalComet::kAUSquared;
    EXPECT_NEAR(MetalComet::tailLength(au2), 1.9997e-6, 1e-10);
    EXPECT_NEAR(MetalComet::tailLength(au2) / kKm, 18.9e6, 0.05e6);
    EXPECT_NEAR(MetalComet::comaHalfSize(au2), 4.9993e-8, 1e-12);
    EXPECT_NEAR(MetalComet::comaHalfSize(au2) / kKm, 473000, 1000);
    EXPECT_EQ(MetalComet::tailLength(1e-14), 5.285004170123078e-6);
    EXPECT_EQ(MetalComet::comaHalfSize(1e-14), 2.1140016680492312e-7);
    // M1 + 5 log10(r / AU) = 5 gives 1, = 10 gives 0, brighter stays at 1, fainter goes below 0.
    EXPECT_NEAR(MetalComet::brightnessFactor(5, au2), 1, 1e-12);
    EXPECT_NEAR(MetalComet::brightnessFactor(0, 1e4 * au2), 0, 1e-12);
    EXPECT_EQ(MetalComet::brightnessFactor(-3, au2), 1);
    EXPECT_NEAR(MetalComet::brightnessFactor(15, au2), -1, 1e-12);
    EXPECT_FALSE(MetalComet().occludesLabels());
    EXPECT_EQ(MetalComet().boundingRadius(nullptr, 2451545), 0);
}

TEST(MetalComet, TailsRunAwayFromTheSun) {
    const double au2 = MetalComet::kAUSquared;
    const double t = MetalComet::tailLength(au2), o = MetalComet::comaHalfSize(au2);
    const Vec3d p(0, 1e-5, 0), u(1, 0, 0), v(0, 0, 1);
    const auto s =
        MetalComet::spriteMatrices(p, u, v, au2, Vec3d(1, 0, 0), Vec3d(0, 0, 1), Vec3d(0, 1, 0), 0.25, 0.5);
    auto at = [](const Mat4d& m, double x, double y) {
        const Vec4d q = m.transform(Vec4d(x, y, 0, 1));
        return Vec3d(q[0], q[1], q[2]);
    };
    EXPECT_NEAR((at(s.coma, 0, 0) - p).length(), 0, 1e-20);
    EXPECT_NEAR((at(s.coma, 1, 1) - (p + Vec3d(o, 0, o))).length(), 0, 1e-20);
    // Ion tail: from 0.05 t behind the nucleus to 1.05 t beyond it, 0.5 t x W/H wide.
    EXPECT_NEAR((at(s.ionTail, 0, -1) - (p - u * (0.05 * t))).length(), 0, 1e-18);
    EXPECT_NEAR((at(s.ionTail, 0, 1) - (p + u * (1.05 * t))).length(), 0, 1e-18);
    EXPECT_NEAR((at(s.ionTail, 1, 0) - at(s.ionTail, 0, 0)).length(), 0.5 * t * 0.25, 1e-18);
    // Dust tail: bent back along the orbit, s = normalise(u - v / 2), 1.15 t beyond.
    const Vec3d dust = (u - v * 0.5).normalized();
    EXPECT_NEAR((at(s.dustTail, 0, 1) - (p + dust * (1.15 * t))).length(), 0, 1e-18);
    EXPECT_NEAR((at(s.dustTail, 0, -1) - (p - dust * (0.15 * t))).length(), 0, 1e-18);
    EXPECT_NEAR((at(s.dustTail, 1, 0) - at(s.dustTail, 0, 0)).length(), 0.5 * t * 0.5, 1e-18);
}

TEST(MetalComet, DrawsNothingWithoutAMovingObject) {
    MetalComet comet;
    MetalModelDrawArguments a;
    a.camera = cameraLooking(Vec3d(0, 1, 0), Vec3d(0, 0, 1), 4 * R, R);
    EXPECT_EQ(drawModel(comet, a).draws, 0);
    MovingObject loose; // no illuminator
    a.object = &loose;
    EXPECT_EQ(drawModel(comet, a).draws, 0);
}

TEST(MetalComet, ComaAndTailsAwayFromTheSun) {
    for (const char* name : {"coma", "ionTail", "dustTail"})
        storeWhiteTexture(name, false);
    const double au = MetalComet::kAULightYears;
    auto sun = std::make_shared<MovingObject>();
    MovingObject comet;
    comet._position = Vec3d(au, 0, 0); // the Sun at the origin, the comet 1 AU along +x
    comet._illuminator = sun;
    comet.orbit = OrbitSpline::forMovingObject(makeOrbit(OrbitCodable::decode(
        json::parse(R"({"className":"OrbitKepler","periapsisEpoch":2451545,"periapsisDistance":1,)"
                    R"("k":0.0002959122082855911,"eccentricity":0.5})"))));
    comet._brightnessCalculator = std::make_shared<BrightnessCalculatorComet>(0.0, 10.0);
    EXPECT_NEAR(MetalComet().boundingRadius(&comet, 2451545), 1.3 * 1.9997e-6, 1e-9);

    // At perihelion the comet moves along the ecliptic's y axis, away from the camera.
    SkyViewState::setShared(std::make_shared<FixedSkyView>(2451545));
    EXPECT_NEAR(comet.orbitalVelocityAtTime(2451545).normalized().y(), std::cos(eclipticObliquity), 1e-9);
    const double t = MetalComet::tailLength(MetalComet::kAUSquared);
    MetalModelDrawArguments a;
    a.camera = cameraLooking(Vec3d(0, 1, 0), Vec3d(0, 0, 1), 3 * t, t);
    a.position = Vec3d(0, 3 * t, 0);
    a.object = &comet;
    a.alpha = 0.25f;
    MetalComet model;
    const Frame f = drawModel(model, a);
    EXPECT_EQ(f.draws, 3);
    // M1 = 0 at 1 AU gives full brightness; each square adds a quarter (the fade) of white.
    EXPECT_NEAR(f.at(0, 0), 192, 2);  // coma and both tails
    EXPECT_NEAR(f.at(15, 0), 128, 2); // both tails, away from the Sun
    EXPECT_NEAR(f.at(35, 0), 64, 2);  // the dust tail reaches further (1.15 t against 1.05 t)
    EXPECT_EQ(f.at(-20, 0), 0);       // nothing sunward
    EXPECT_EQ(f.at(45, 0), 0);

    comet._brightnessCalculator.reset(); // not the comet law: drawn black
    const Frame dark = drawModel(model, a);
    EXPECT_EQ(dark.draws, 3);
    EXPECT_EQ(dark.at(15, 0), 0);
    SkyViewState::setShared(nullptr);
}

// Night vision: the red flag of the draw takes the red variant of the general shader.
TEST(NightVision, BodiesAndCometsAreDrawnInRedsOfTheirBrightness) {
    auto onlyRed = [](const gpu::Image& image, int& litPixels) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const auto p = image.pixel(x, y);
                if (p[1] * 10 > p[0] || p[2] * 10 > p[0]) return false;
                litPixels += p[0] > 20;
            }
        return true;
    };

    storeWhiteTexture("testWhiteCube", true);
    auto globe = makeMetalSpheroid(
        model(R"({"type":"spheroid","radii":[9460.7,9460.7,9460.7],"baseMap":"testWhiteCube"})"));
    const Vec3d p(0, 4 * R, 0);
    MetalModelDrawArguments a;
    a.camera = cameraLooking(Vec3d(0, 1, 0), Vec3d(0, 0, 1), 4 * R, R);
    a.position = p;
    a.lights = {sunAt(p + Vec3d(1000 * R, 0, 0))};
    const Frame normal = drawModel(*globe, a);
    a.redModeFlag = true;
    const Frame red = drawModel(*globe, a);
    int lit = 0;
    EXPECT_TRUE(onlyRed(red.image, lit));
    EXPECT_GT(lit, 200);
    // White sunlight in the normal look: as bright in red as the normal look's luminance.
    EXPECT_GT(normal.image.pixel(kSize / 2 + 20, kSize / 2)[1], 150);
    EXPECT_NEAR(red.at(20, 0), normal.at(20, 0), 2);
    // The normal look again afterwards (the model keeps no red program).
    a.redModeFlag = false;
    EXPECT_EQ(drawModel(*globe, a).image.pixel(kSize / 2 + 20, kSize / 2)[1],
              normal.image.pixel(kSize / 2 + 20, kSize / 2)[1]);

    for (const char* name : {"coma", "ionTail", "dustTail"})
        storeWhiteTexture(name, false);
    auto sun = std::make_shared<MovingObject>();
    MovingObject comet;
    comet._position = Vec3d(MetalComet::kAULightYears, 0, 0);
    comet._illuminator = sun;
    comet.orbit = OrbitSpline::forMovingObject(makeOrbit(OrbitCodable::decode(
        json::parse(R"({"className":"OrbitKepler","periapsisEpoch":2451545,"periapsisDistance":1,)"
                    R"("k":0.0002959122082855911,"eccentricity":0.5})"))));
    comet._brightnessCalculator = std::make_shared<BrightnessCalculatorComet>(0.0, 10.0);
    SkyViewState::setShared(std::make_shared<FixedSkyView>(2451545));
    const double t = MetalComet::tailLength(MetalComet::kAUSquared);
    MetalModelDrawArguments c;
    c.camera = cameraLooking(Vec3d(0, 1, 0), Vec3d(0, 0, 1), 3 * t, t);
    c.position = Vec3d(0, 3 * t, 0);
    c.object = &comet;
    c.redModeFlag = true;
    MetalComet tails;
    const Frame redComet = drawModel(tails, c);
    lit = 0;
    EXPECT_TRUE(onlyRed(redComet.image, lit));
    EXPECT_GT(lit, 100);
    SkyViewState::setShared(nullptr);
}

TEST(MakeMetalModel, KindsFromRecords) {
    EXPECT_FALSE(makeMetalModel(model(R"({"type":"group"})")));
    auto empty = std::dynamic_pointer_cast<MetalModelGroup>(
        makeMetalModel(model(R"({"type":"group","submodels":[]})")));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->submodels.empty());
    EXPECT_EQ(empty->boundingRadius(nullptr, 0), 0);
    MetalModelDrawArguments a;
    a.camera = cameraLooking(Vec3d(0, 1, 0), Vec3d(0, 0, 1), 4 * R, R);
    EXPECT_EQ(drawModel(*empty, a).draws, 0);

    EXPECT_TRUE(
        std::dynamic_pointer_cast<MetalComet>(makeMetalModel(model(R"({"type":"comet","radii":[1,2,3]})"))));
    auto earth =
        makeMetalModel(model(R"({"type":"group","submodels":[{"type":"spheroid","radii":[6378,6378,6357]},)"
                             R"({"type":"atmosphere","radii":[6478,6478,6457]},{"type":"group"}]})"));
    auto group = std::dynamic_pointer_cast<MetalModelGroup>(earth);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->submodels.size(), 2u); // the member that gives nothing is left out
    EXPECT_TRUE(std::dynamic_pointer_cast<MetalSpheroid>(group->submodels[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<MetalAtmosphere>(group->submodels[1]));
    EXPECT_DOUBLE_EQ(earth->boundingRadius(nullptr, 0), 6478 * kKm);
    EXPECT_TRUE(earth->occludesLabels());

    installMetalModelFactory();
    EXPECT_TRUE(std::dynamic_pointer_cast<MetalRings>(MetalModel::make(model(R"({"type":"rings"})"))));
    MetalModel::setFactory(nullptr);
}

TEST(MakeMetalModel, MovingObjectsCarryTheirModels) {
    installMetalModelFactory();
    const std::string orbit = R"("orbit":{"className":"OrbitKepler","periapsisEpoch":2451545,)"
                              R"("periapsisDistance":9.5,"k":0.0002959122082855911,"eccentricity":0.05},)"
                              R"("brightness":{"model":"asteroid","H0":5},"wikilinks":{})";
    auto plain = MovingObject::fromCodable(MovingObjectCodable::decode(json::parse(
        R"({"names":{"common":{"default":"E"},"uniqueId":"x1"},"data":{"radii":[6378.137,6378.137,6356.752]},)" +
        orbit + "}")));
    ASSERT_TRUE(plain);
    auto spheroid = std::dynamic_pointer_cast<MetalSpheroid>(plain->metalModel);
    ASSERT_TRUE(spheroid);
    EXPECT_EQ(spheroid->baseMapName, "mercuryBase");
    EXPECT_EQ(spheroid->normalMapName, "mercuryNormal");
    EXPECT_FALSE(spheroid->darkMapName || spheroid->specularMapName);
    EXPECT_NEAR(plain->viewRadius(), 6378.137 * kKm, 1e-24);
    {
        // Both maps are in the bundle: drawing such a body finds them.
        test::renderDevice();
        CaptureLog log;
        EXPECT_TRUE(cachedCubeTexture(spheroid->baseMapName));
        EXPECT_TRUE(cachedCubeTexture(spheroid->normalMapName));
        EXPECT_EQ(log.text(), "");
    }

    auto ringed = MovingObject::fromCodable(MovingObjectCodable::decode(json::parse(
        R"({"names":{"common":{"default":"S"},"uniqueId":"x2"},"data":{"radii":[60268,60268,54364]},)"
        R"("metalModel":{"type":"group","submodels":[{"type":"spheroid","radii":[60268,60268,54364]},)"
        R"({"type":"rings","radius":136775,"baseMap":"rings"}]},)" +
        orbit + "}")));
    EXPECT_NEAR(ringed->viewRadius(), 136775 * kKm, 1e-22);
    EXPECT_TRUE(ringed->metalModel->occludesLabels());
    MetalModel::setFactory(nullptr);
}

TEST(MakeMetalModel, BaseModelDoesNotDraw) {
    MetalModel base;
    CaptureLog log;
    MetalModelDrawArguments a;
    EXPECT_EQ(drawModel(base, a).draws, 0);
    EXPECT_NE(log.text().find("Unimplemented"), std::string::npos);
    EXPECT_EQ(base.boundingRadius(nullptr, 0), 0);
}
